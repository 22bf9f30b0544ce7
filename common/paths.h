// Forming paths safely: a path that does not fit its 260-byte
// buffer is refused rather than cut (a cut path may name another folder), and
// identifiers from settings are made into plain file names.
#pragma once

#include <cstddef>

#include "platform/platform.h"

using platform::pathCapacity;

// formatText into a buffer of pathCapacity. False, with an empty output, when
// the whole text would not fit.
bool formatPath(char* output, const char* format, ...);

// Makes an identifier read from settings usable as part of one file name:
// characters a Windows name cannot hold (\ / : * ? " < > | and control
// characters) become '_', trailing dots and blanks (which Windows drops from
// a name) go, and a name of dots and blanks only becomes "XXXX".
void sanitizeIdentifier(char* identifier);

// An absolute form of path: a path with a drive and root, or a network path,
// is kept; anything else is taken relative to the current folder. False when
// that does not fit.
bool absolutePath(const char* path, char* output);

// The name after the last separator (\ or /): a path's own name.
const char* nameAfterLastSeparator(const char* path);

// Whether a folder listing's entry is "." or "..", the folder itself or its parent.
bool isDotEntry(const char* name);

// A file that is there and may be read and written, not a folder or a
// device: what the benchmark's program and its result file must be.
bool isOrdinaryFile(const char* path);

// The first of <stem><extension>, <stem>2<extension>, ... <stem>99<extension>
// that names nothing yet. False when all are taken or none fits.
bool freeNumberedName(char* path, const char* stem, const char* extension);
