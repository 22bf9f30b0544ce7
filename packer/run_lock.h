// One run at a time per Desktop: a second run must not replace or delete the
// package folders that the first is still filling or archiving.
#pragma once

enum class RunLock { taken, busy, unavailable };

// Takes the lock file in the Desktop folder, held with no sharing and removed
// when released (or, on Windows, when the process ends). busy when another run
// holds it; unavailable when there is no Desktop or the file cannot be made,
// in which case the run goes on and meets that problem where it always has.
RunLock acquireRunLock();
void releaseRunLock();

// The lock file's name in the Desktop folder.
extern const char* const runLockName;
