// A bundle as the desk receives it: the zip's directory, read by the kit's
// own zip reader (zlib), and the manifest it carries, read back. The reader
// never writes into a bundle, and never trusts what its directory claims
// further than the bytes that are there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/manifest_records.h"
#include "common/zip_directory.h"
#include "platform/platform.h"

enum class ManifestForm { readable, unreadable };

struct Bundle {
    std::string path;  // a Windows path, as the platform takes it
    platform::UniqueFile file;
    std::vector<ZipStoredEntry> entries;
    // Each entry's name as Windows-1252 text, the manifest's spelling, in
    // the order of entries; a name no character of which Windows-1252 holds
    // keeps '?' there.
    std::vector<std::string> names;
    // Where the zip's parts lie and its comment (its entries are moved to entries).
    ZipDirectory directory;
    bool hasManifest = false;
    // A manifest entry stored by a method or a cipher the reader does not
    // read is not read: the entry's own check says why.
    ManifestForm manifestForm = ManifestForm::readable;
    ManifestReading manifest;
};

// The most bytes of a manifest the reader holds. A run of 90 days with
// 100,000 files writes about 20 MB.
constexpr uint64_t bundleManifestMostBytes = 256ull << 20;

enum class BundleOpening {
    opened,              // a zip, with or without a manifest
    unreadable,          // the file cannot be opened (the last error says why)
    notZip,              // no zip directory can be read
    directoryTooLarge,   // the directory passes zipDirectoryMostBytes
    manifestUnreadable,  // it has a manifest whose data or header cannot be read
};
BundleOpening openBundle(const char* path, Bundle* bundle);

// openBundle for a command: a bundle that cannot be read says why on the
// error stream. Gives the command's status so far: whole when opened, the
// ReaderStatus to end with otherwise.
int openBundleForCommand(const char* path, Bundle* bundle);

// The index of the entry of a name (Windows-1252, "/" between folders), or -1.
int64_t findBundleEntry(const Bundle& bundle, const std::string& name);

// Whether an entry's data is stored in a form the reader reads: deflated or
// stored, without a cipher.
bool isReadableForm(const ZipStoredEntry& entry);

// Whether a name is one an archive may hold: relative, without ".." or a
// drive, so that nobody who unpacks it writes outside the folder. An empty
// part ("a//b") is one separator to every unpacker.
bool isSafeEntryName(const std::string& name);
