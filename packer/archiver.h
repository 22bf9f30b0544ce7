// Running the archiver: adding a folder or file to the run's archive, ended
// when it stops making progress, and testing the archive, within a time limit
// that grows with what it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packer/run.h"

// The seconds a ZVZIPLOG_ARCHIVER_TIMEOUT text sets (for tests): a whole
// number from 1 to 3999999, digits only. None for anything else.
std::optional<uint32_t> archiverTimeoutSetting(const char* text);

// Seconds an adding run may go without progress (neither the archive it
// writes nor its report changing size) before it is ended; what
// ZVZIPLOG_ARCHIVER_TIMEOUT sets, when it sets something.
uint32_t archiverStallSeconds();

// Seconds the archiver's test of an archive of archiveBytes may take: a
// floor, plus four seconds per MB (a slow shop disk), or what
// ZVZIPLOG_ARCHIVER_TIMEOUT sets.
uint32_t archiverTestSeconds(uint64_t archiveBytes);

// Said once, before the archiver first runs: the limits used, in the
// manifest, and on the console a ZVZIPLOG_ARCHIVER_TIMEOUT that is ignored.
void recordArchiverLimits(Manifest* manifest);

// One adding run of the archiver: what it adds (folders and files, each
// under its own name at the archive's root, in this order) and the
// arguments formed of them.
struct ArchiverCommand {
    std::vector<const char*> sources;
    std::vector<std::string> arguments;
};
// False, with archiverFailure set, when a path does not fit.
bool addCommand(ArchiveNames* archive, const std::vector<const char*>& sources,
                ArchiverCommand* command);
// The arguments as the manifest and the process start take them; valid while command is.
std::vector<const char*> argumentsOf(const ArchiverCommand& command);

// How an adding run that succeeded ended: clean (exit code 0), or warned
// (exit code 1, or a temporary file the packer put in place after a failure).
enum class ArchiverEnd { clean, warned };
struct ArchiverAdd {
    uint64_t bytes = 0;                 // what it added
    std::vector<uint64_t> sourceBytes;  // of each source, in the command's order
    ArchiverEnd end = ArchiverEnd::clean;
};

// Adds the command's sources to the archive archiveBase.zip in one run, the
// archive rewritten once. False, with archiverFailure set, when the
// archiver could not start, failed or stalled. The archiver's temporary
// file of the archive (archiveBase.zip.tmp), left by an earlier run or by
// this one's failure, is deleted and said on the console (temporaryRemoved
// then). The run and its report go into the manifest.
bool runArchiver(ArchiveNames* archive, const ArchiverCommand& command, ArchiverAdd* added,
                 Manifest* manifest);

// The archiver's test of archiveBase.zip. False, with archiverFailure set,
// when it could not start, did not finish, or found the archive unsound (an
// encrypted one too: it gets a password on its command line, never a prompt).
bool testArchive(ArchiveNames* archive, Manifest* manifest);

// After an update of the archive that failed or was ended: what became of
// the archiver's temporary file of it (archiveBase.zip.tmp). One that tests
// whole is put in place of the archive, waiting out another program's hold
// (placed: the update is done). Otherwise it is deleted when the archive it
// would have replaced is there and tests whole (removed, temporaryRemoved
// set), and kept beside under a free name (archiveBase-novo.zip and on)
// when not (keptBeside, named in archiverFailure). none: there was none.
enum class TemporaryOutcome { none, placed, removed, keptBeside };
TemporaryOutcome settleTemporary(ArchiveNames* archive, Manifest* manifest);

// archiverFailure for one of the run's own files that another program held
// past the waits.
void sayHeld(ArchiveNames* archive, const char* path, uint32_t error);

void deleteArchive(const char* archiveBase);

// What stands where the archive goes, when it is something the archiver
// cannot add to: a folder, a read-only file, or a file that is no readable zip.
enum class ArchiveObstacle { none, folder, readOnly, damaged };
ArchiveObstacle archiveObstacle(const char* archiveBase);

// The bytes of a file, or of every file below a folder (links not followed).
uint64_t bytesBelow(const char* path);
