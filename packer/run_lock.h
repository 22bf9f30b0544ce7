// One run at a time per Desktop: a second run must not replace or delete the
// package folders that the first is still filling or archiving.
#pragma once

#include <cstdint>

enum class RunLock { taken, busy, blocked, noDesktop };

// Takes the lock file in the Desktop folder, held with no sharing and removed
// when released (or, on Windows, when the process ends); a plain file left by
// a run that died is taken over. busy when another run holds it; blocked when
// it cannot be made for another reason (a read-only file or a folder of its
// name), with the Windows error in *error; in both the run must not go on.
// noDesktop when there is no Desktop folder: the run goes on and says so
// where it always has. lockPath (pathCapacity) gets the lock's path.
RunLock acquireRunLock(char* lockPath, uint32_t* error);
void releaseRunLock();

// The lock file's name in the Desktop folder.
extern const char* const runLockName;
