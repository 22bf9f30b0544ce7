// Checks an archive against what is about to be deleted: the zip's central
// directory must name every file below the folder (or the file itself) with
// its size. Read by the packer itself, not by the archiver that wrote it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry {
    std::string name;  // separators as "/"; a folder's name ends in "/"
    uint64_t size;     // uncompressed
};

// The entries of a zip file (zip64 directories included). False when it is no
// readable zip.
bool readZipDirectory(const char* archivePath, std::vector<ZipEntry>* entries);
// The same with each name as Windows-1252 text, read in the code page the
// archiver stored it in; a character that 1252 cannot hold, or a name that
// cannot be read, shows as '?'.
bool readZipDirectoryText(const char* archivePath, std::vector<ZipEntry>* entries);

// Whether the archive holds path (a folder with everything below it, or a
// file) under the entry the archiver gives it: the folder's or file's own name
// at the root. Names are compared exactly, each read in the code page the
// archiver stored it in (UTF-8 or the OEM code page).
bool archiveHolds(const char* archivePath, const char* path, bool isFolder);
