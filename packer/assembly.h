// Filling the package folders and archiving them into one zip on the Desktop.
#pragma once

#include <cstdint>

extern char archiveName[260];
extern char archiveBase[260];
// The Data folder of the component being filled: where the history files are read.
extern char currentDataDir[260];

bool assemblePackages(uint32_t components, const char* serverDir, const char* clientDir,
                      const char* tubrixDir);
bool runArchiver(const char* archiveBase, const char* path);
void deleteArchive(const char* archiveBase);
