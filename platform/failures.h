// Arming the fault points of platform/fault_points.h: for tests only, which
// link the platform build that has them (zv_add_test sees to it).
#pragma once

#include <cstdint>

#include "platform/fault_points.h"

namespace platform {

// After `after` more successful calls, the next call of `call` fails once with
// `error` as its last error, without doing its work (closeFile still releases
// the handle). clearFailedCalls disarms what has not failed yet.
void failCalls(FailingCall call, uint32_t error, uint32_t after = 0);
void clearFailedCalls();

}  // namespace platform
