// One run at a time per Desktop: a second run must not replace or delete the
// package folders that the first is still filling or archiving.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum class RunLockOutcome { taken, busy, blocked, noDesktop };

// The lock file in the Desktop folder, held with no sharing and removed when
// released: by release, when its holder goes, or (on Windows) when the
// process ends. Move-only: one holder at a time.
class RunLock {
  public:
    RunLock() = default;
    ~RunLock() { release(); }
    RunLock(RunLock&& other) noexcept : file_(other.file_) { other.file_ = platform::invalidFile; }
    RunLock& operator=(RunLock&& other) noexcept;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock; a plain file left by a run that died is taken over.
    // busy when another run holds it; blocked when it cannot be made for
    // another reason (a read-only file or a folder of its name), with the
    // Windows error in *error; in both the run must not go on. noDesktop when
    // there is no Desktop folder: the run goes on and says so where it always
    // has. lockPath (pathCapacity) gets the lock's path.
    RunLockOutcome acquire(char* lockPath, uint32_t* error);
    void release();
    bool held() const { return file_ != platform::invalidFile; }

  private:
    platform::FileHandle file_ = platform::invalidFile;
};

// The lock file's name in the Desktop folder.
extern const char* const runLockName;
