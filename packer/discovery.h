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

// The error text when a package or archive name would not fit its path.
extern const char* const namesTooLongMessage;

// Fills the package folders, names and applicationNames and creates the folders
// (namePackageFolders, then createNamedPackageFolders).
bool createPackageFolders(uint32_t components, const char* serverDir, const char* clientDir,
                          const char* tubrixDir);
// Reads the identifiers and applicationNames and forms the package folders and
// names. False, with failureMessage set and nothing created, when a folder or a
// name the packer puts inside it would not fit.
bool namePackageFolders(uint32_t components, const char* serverDir, const char* clientDir,
                        const char* tubrixDir);
// Creates the folders named above. On the Desktop a leftover of an earlier run
// is replaced; elsewhere a name that is taken ends the run with a message, and
// nothing there is deleted. On failure the folders made so far are removed.
bool createNamedPackageFolders(uint32_t components);

// A text value below HKEY_LOCAL_MACHINE into a 260-byte buffer.
bool readHklmString(const char* keyPath, const char* valueName, char* buffer);
// The current user's Desktop folder into a 260-byte buffer; false unless the
// value is absolute (drive and root, or a network path).
bool readDesktopPath(char* buffer);

// Creates the folder; a leftover of that name is deleted first (Desktop only).
bool createFreshDirectory(const char* path);
// Creates the folder where nothing may be deleted: an empty plain folder of
// that name is taken over, anything else fails with error 183.
bool createOwnDirectory(const char* path);
// Deletes a folder and all it holds. Links are removed as links, never
// entered; read-only attributes are cleared first.
void deleteTree(const char* folder);
// Clears the read-only attribute of an entry whose attributes are given.
void clearReadOnly(const char* path, uint32_t attributes);
