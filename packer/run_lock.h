// One run at a time per Desktop: a second run must not replace or delete the
// package folders that the first is still filling or archiving.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum class RunLockOutcome { taken, busy, blocked, noDesktop, noDrive };

// The lock file in the Desktop folder, held with no sharing and removed when
// released: by release, when its holder goes, or (on Windows) when the
// process ends. Move-only: one holder at a time.
class RunLock {
  public:
    // Takes the lock; a plain file left by a run that died is taken over.
    // busy when another run holds it; blocked when it cannot be made for
    // another reason (a read-only file or a folder of its name), with the
    // Windows error in *error; in both the run must not go on. noDesktop when
    // there is no Desktop folder: the run goes on and says so where it always
    // has. noDrive when the Desktop lies on a drive the machine lacks: the
    // run must not go on. lockPath (pathCapacity) gets the lock's path.
    RunLockOutcome acquire(char* lockPath, uint32_t* error);
    void release() { file_ = platform::UniqueFile(); }
    bool held() const { return file_.valid(); }

  private:
    platform::UniqueFile file_;
};

// The lock file's name in the Desktop folder.
extern const char* const runLockName;
