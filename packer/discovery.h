// Which Zelvo components are installed, where their files are, and their
// package folders on the Desktop.
#pragma once

#include <cstdint>

enum : uint32_t {
    componentServer = 1,
    componentClient = 2,
    componentTubrix = 8,
};

constexpr int applicationNameCount = 80;
constexpr int applicationNameCapacity = 14;

extern uint32_t componentSet;
extern char serverDataDir[260];
extern char clientDataDir[260];
extern char tubrixDataDir[260];
extern char serverPackageDir[260];
extern char clientPackageDir[260];
extern char tubrixPackageDir[260];
extern char serverPackageName[260];
extern char clientPackageName[260];
// Payment-network names by a history record's network index.
extern char applicationNames[applicationNameCount][applicationNameCapacity];

// Reads the registry and the current folder; fills the data directories of the
// components found and returns their flags.
uint32_t detectComponents();

// Fills the package folders, names and applicationNames and creates the folders.
bool createPackageFolders(uint32_t components, const char* serverDir, const char* clientDir,
                          const char* tubrixDir);

// A text value below HKEY_LOCAL_MACHINE into a 260-byte buffer.
bool readHklmString(const char* keyPath, const char* valueName, char* buffer);
// The current user's Desktop folder into a 260-byte buffer.
bool readDesktopPath(char* buffer);

bool createFreshDirectory(const char* path);
void deleteTree(const char* folder);
