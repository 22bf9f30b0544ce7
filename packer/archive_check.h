// Checks an archive against what is about to be deleted: the zip's central
// directory must name every file below the folder (or the file itself) with
// its size. Read by the packer itself, not by the archiver that wrote it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/zip_directory.h"
#include "packer/selection.h"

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
// The same of entries already read.
std::vector<ZipEntry> entriesAsText(const std::vector<ZipStoredEntry>& stored);

// Whether the archive holds path (a folder with everything below it, or a
// file) under the entry the archiver gives it: the folder's or file's own name
// at the root. Names are compared exactly, each read in the code page the
// archiver stored it in (UTF-8 or the OEM code page).
bool archiveHolds(const char* archivePath, const char* path, bool isFolder);

// An archive's directory read once: each entry's size by its name. Names are
// compared exactly, each read in the code page the archiver stored it in.
class ArchiveContents {
  public:
    // False when it is no readable zip.
    bool read(const char* archivePath);
    // Whether the archive holds entry (the packer's Windows-1252 text, "\\"
    // or "/" between names) with size bytes.
    bool holds(const std::string& entry, uint64_t size) const;
    // Whether it names entry at all: a folder's entry.
    bool names(const std::string& entry) const;

  private:
    std::unordered_map<std::u16string, uint64_t> sizes_;
};

// Whether contents hold the folder under its own name at the root, and every
// one of written that lies below it with the size it was written with: what
// the run put into a package, checked without listing the package again.
bool archiveHoldsWritten(const ArchiveContents& contents, const char* folder,
                         const std::vector<WrittenFile>& written);
