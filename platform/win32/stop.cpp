// Being asked to stop on Windows: a console control event only notes the
// request, which the main thread looks at between pieces of its work.
#include <atomic>

#include "platform/platform.h"
#include "platform/win32/api.h"

using win32::BOOL;
using win32::DWORD;

using ControlHandler = BOOL(ZV_WINAPI*)(DWORD event);
ZV_IMPORT BOOL ZV_WINAPI SetConsoleCtrlHandler(ControlHandler handler, BOOL add);
ZV_IMPORT void ZV_WINAPI Sleep(DWORD milliseconds);

namespace platform {

namespace {

std::atomic<bool> stopAsked{false};

// CTRL_C_EVENT, CTRL_BREAK_EVENT; the others (close, logoff, shutdown) end
// the process once the handler returns.
constexpr DWORD ctrlCEvent = 0, ctrlBreakEvent = 1;
// Windows gives a closing console's process about five seconds.
constexpr DWORD closingWait = 4500;

BOOL ZV_WINAPI noteStop(DWORD event) {
    stopAsked.store(true);
    // The handler runs in a thread of its own: while it waits, the main
    // thread tidies up and ends the process.
    if (event != ctrlCEvent && event != ctrlBreakEvent) Sleep(closingWait);
    return 1;
}

}  // namespace

void watchForStop() {
    SetConsoleCtrlHandler(noteStop, 1);
}

bool stopRequested() {
    return stopAsked.load();
}

}  // namespace platform
