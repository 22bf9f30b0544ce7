// Running the archiver: adding a folder or file to the run's archive and
// testing the archive, each with a time limit that grows with what it reads.
#pragma once

#include <cstdint>

#include "packer/run.h"

// Seconds the archiver may take before it is ended: a floor, plus a second per
// MB it must read (a slow shop disk and an old processor compressing), or the
// seconds in ZVZIPLOG_ARCHIVER_TIMEOUT when that holds a positive number.
uint32_t archiverTimeLimitSeconds(uint64_t bytesToRead);

// Adds the folder or file at path to the archive archiveBase.zip;
// *bytesAdded gets the bytes of what it adds. False, with archiverFailure
// set, when the archiver could not start, failed or did not finish in its time.
bool runArchiver(ArchiveNames* archive, const char* path, uint64_t* bytesAdded);

// The archiver's test of archiveBase.zip. False, with archiverFailure set,
// when it could not start, did not finish, or found the archive unsound (an
// encrypted one too: it gets a password on its command line, never a prompt).
bool testArchive(ArchiveNames* archive);

void deleteArchive(const char* archiveBase);

// What stands where the archive goes, when it is something the archiver
// cannot add to: a folder, a read-only file, or a file that is no readable zip.
enum class ArchiveObstacle { none, folder, readOnly, damaged };
ArchiveObstacle archiveObstacle(const char* archiveBase);

// Makes workFolder on the Desktop under a name nobody uses (ZVZipLog.tmp,
// ZVZipLog.tmp1, ...), so that nothing of the user's is written over or
// deleted. False when none could be made.
bool makeWorkFolder(ArchiveNames* archive, const char* desktop);
void removeWorkFolder(ArchiveNames* archive);

// The bytes of a file, or of every file below a folder (links not followed).
uint64_t bytesBelow(const char* path);

// Prints the finished archive's size and SHA-256, for the technician to read
// back to support (the manifest inside the archive cannot hold them).
void reportArchiveChecksum(const ArchiveNames& archive);
