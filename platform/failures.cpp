// Calls made to fail on purpose by tests; one table for both platform layers.
// Built into the tests' platform library only.
#include "platform/failures.h"

#include "platform/platform.h"

#ifndef ZV_FAULT_POINTS
#error "failures.cpp belongs to the platform build with fault points"
#endif

namespace platform {

namespace {

constexpr int callKinds = static_cast<int>(FailingCall::spawnSetup) + 1;

struct Failure {
    bool armed;
    uint32_t error;
    uint32_t successesLeft;
};

Failure failures[callKinds] = {};

}  // namespace

void failCalls(FailingCall call, uint32_t error, uint32_t after) {
    failures[static_cast<int>(call)] = {true, error, after};
}

void clearFailedCalls() {
    for (Failure& failure : failures) failure = {};
}

bool callFails(FailingCall call) {
    Failure& failure = failures[static_cast<int>(call)];
    if (!failure.armed) return false;
    if (failure.successesLeft > 0) {
        --failure.successesLeft;
        return false;
    }
    failure.armed = false;
    setLastError(failure.error);
    return true;
}

}  // namespace platform
