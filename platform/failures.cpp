// Calls made to fail on purpose by tests; one table for both platform layers.
#include "platform/platform.h"

namespace platform {

namespace {

constexpr int callKinds = static_cast<int>(FailingCall::memoryStatus) + 1;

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
