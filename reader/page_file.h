// Writing the page without ever leaving half of one, or writing over a file
// nobody asked to replace.
#pragma once

#include <cstdint>
#include <string>

#include "reader/commands.h"

enum class PageWriting {
    written,
    exists,  // the file is there and replacing it was not asked for
    failed,  // the last error says why; nothing of the page is left
};

// Without replace the page is created as a new file (never over one that
// appears meanwhile). With replace it is written beside under a name of its
// own and put in the old one's place once whole.
PageWriting writePageFile(const char* path, const std::string& bytes, ReplaceExisting replace);

// Where the page goes when no path is given: beside the bundle, its name
// without ".zip" and with ".html". False when that does not fit a path.
bool defaultPagePath(const char* bundlePath, char* page, uint32_t capacity);

// Whether an output (a page, a catalogue) would be written over a bundle
// read: the files are compared, not their names, so another spelling, a link
// or another case of the name is caught too. An output that does not exist
// yet is never the bundle.
bool outputIsTheBundle(const char* outputPath, const char* bundlePath);
