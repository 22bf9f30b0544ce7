// Arming the fault points of platform/fault_points.h: for tests only, which
// link the platform build that has them (zv_add_test sees to it).
#pragma once

#include <cstdint>

#include "platform/fault_points.h"

namespace platform {

// Calls armed to fail while the object lives; what has not failed yet is
// disarmed when it goes, so no armed failure reaches the next test. The
// fault points are the process's, so one object at a time: a second one
// alive aborts the test program.
class FailingCalls {
  public:
    FailingCalls();
    ~FailingCalls();
    FailingCalls(const FailingCalls&) = delete;
    FailingCalls& operator=(const FailingCalls&) = delete;

    // After `after` more successful calls, the next `times` calls of `call`
    // fail with `error` as their last error, without doing their work
    // (closeFile still releases the handle). Arming a call again replaces
    // what it had.
    void fail(FailingCall call, uint32_t error, uint32_t after = 0, uint32_t times = 1);
    // Every volume reports this file-system name (volumeFileSystem) while
    // the object lives; name is the caller's and must outlive it.
    void fakeFileSystem(const char* name);
};

}  // namespace platform
