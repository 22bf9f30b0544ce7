// The package folders on the Desktop (or beside a component's data): naming
// them, making them, and deleting them and what they hold.
#pragma once

#include <cstdint>

#include "packer/run.h"

class ArchiveContents;

// The error text when a package or archive name would not fit its path.
extern const char* const namesTooLongMessage;
// The error text when the Desktop cannot hold a new folder.
extern const char* const foldersNotCreatedMessage;

// Reads the identifiers and applicationNames and forms the package folders and
// names of the components found. False, with failureMessage set and nothing
// created, when a folder or a name the packer puts inside it would not fit.
bool namePackageFolders(PackerRun* run);
// Creates the folders named above. On the Desktop a leftover of an earlier run
// is replaced; elsewhere a name that is taken ends the run with a message, and
// nothing there is deleted. On failure the folders made so far are removed.
bool createNamedPackageFolders(PackerRun* run);

// Creates the folder; a leftover of that name is deleted first (Desktop only).
bool createFreshDirectory(const char* path);
// Creates the folder where nothing may be deleted: an empty plain folder of
// that name, or one an earlier run left with the kit's manifest in it, is
// taken over; anything else fails with error 183.
bool createOwnDirectory(const char* path);
// Deletes a folder and all it holds. Links are removed as links, never
// entered; read-only attributes are cleared first.
void deleteTree(const char* folder);
// deleteTree for a package folder just archived: only the files that archive
// holds under the folder's name with their size (as the deletion's own
// search gives it) go, with the folders they leave empty. Anything else
// stays, and so does every folder above it.
void deleteArchivedTree(const char* folder, const ArchiveContents& archive);
// Clears the read-only attribute of an entry whose attributes are given.
void clearReadOnly(const char* path, uint32_t attributes);
