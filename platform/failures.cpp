// Calls made to fail on purpose by tests; one table for both platform layers.
// Built into the tests' platform library only: the table is the library's,
// because callFails in the platform sources reads it; tests reach it only
// through FailingCalls.
#include "platform/failures.h"

#include <cstdio>
#include <cstdlib>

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
    uint32_t failuresLeft;
};

Failure failures[callKinds] = {};
const char* fileSystem = nullptr;

// Whether a FailingCalls lives. Checked in every build: the Windows test
// builds are release builds, where assert would be gone.
bool alive = false;

}  // namespace

FailingCalls::FailingCalls() {
    if (alive) {
        std::fputs("FailingCalls: another one is still alive\n", stderr);
        std::abort();
    }
    alive = true;
}

FailingCalls::~FailingCalls() {
    for (Failure& failure : failures) failure = {};
    fileSystem = nullptr;
    alive = false;
}

void FailingCalls::fail(FailingCall call, uint32_t error, uint32_t after, uint32_t times) {
    failures[static_cast<int>(call)] = {times > 0, error, after, times};
}

void FailingCalls::fakeFileSystem(const char* name) {
    fileSystem = name;
}

const char* fakedFileSystem() {
    return fileSystem;
}

bool callFails(FailingCall call) {
    Failure& failure = failures[static_cast<int>(call)];
    if (!failure.armed) return false;
    if (failure.successesLeft > 0) {
        --failure.successesLeft;
        return false;
    }
    failure.armed = --failure.failuresLeft > 0;
    setLastError(failure.error);
    return true;
}

}  // namespace platform
