// Being asked to stop on Linux: SIGINT, SIGTERM and SIGHUP only note the
// request, which the main thread looks at between pieces of its work.
#include <signal.h>

#include <atomic>

#include "platform/platform.h"

namespace platform {

namespace {

std::atomic<bool> stopAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch a lock-free flag");

void noteStop(int) {
    stopAsked.store(true);
}

}  // namespace

void watchForStop() {
    struct sigaction action = {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool stopRequested() {
    return stopAsked.load();
}

}  // namespace platform
