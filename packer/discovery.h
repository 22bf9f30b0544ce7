// Which Zelvo components are installed and where their files are, and what
// the packer reads of their settings.
#pragma once

#include <cstdint>

#include "packer/run.h"

// Reads the registry and the current folder; fills the data directories of the
// components found and returns their flags. A setting naming a variable the
// machine lacks goes into the manifest.
uint32_t detectComponents(ComponentFolders* found, Manifest* manifest);

// A text value below HKEY_LOCAL_MACHINE into a buffer of pathCapacity.
bool readHklmString(const char* keyPath, const char* valueName, char* buffer);
// The current user's Desktop folder into a buffer of pathCapacity; false
// unless the value is absolute (drive and root, or a network path).
bool readDesktopPath(char* buffer);

// The identifiers the package folders are named after, made into plain file
// names: the port of the client's server address, the server's CGR_Id;
// "XXXX" when there is none.
void readClientIdentifier(const char* dataDir, char* identifier);
void readServerIdentifier(char* identifier);

// The payment-network names of the server's terminal settings.
void readApplicationNames(ApplicationNames& names);
