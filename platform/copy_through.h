// The loop of copyFileThrough, the same on every system: each system gives its
// own read and write of a buffer.
#pragma once

#include <cstring>

#include "platform/fault_points.h"
#include "platform/platform.h"

namespace platform {

// read(buffer, count, &got) and write(buffer, count) return false on failure
// with the last error set; size(&bytes) gives the source's size now. A PAN or
// other unit the filter holds back at one buffer's end is read again at the
// next buffer's front.
template <typename Read, typename Write, typename Size>
bool copyThroughFilter(Read read, Write write, Size size, const CopyFilter& filter,
                       uint64_t* written) {
    static constexpr size_t capacity = 65536;
    char buffer[capacity];
    size_t held = 0;
    *written = 0;
    if (filter.mostHeld >= capacity) {
        setLastError(errorInvalidParameter);
        return false;
    }
    uint64_t startSize = 0;
    if (!size(&startSize)) return false;
    uint64_t readTotal = 0;
    for (;;) {
        size_t got = 0;
        if (callFails(FailingCall::readFile) || !read(buffer + held, capacity - held, &got))
            return false;
        if (got == 0) break;
        readTotal += got;
        size_t total = held + got;
        size_t ready = filter.pass(filter.context, buffer, total, CopyEnd::more);
        if (callFails(FailingCall::writeFile) || !write(buffer, ready)) return false;
        *written += ready;
        held = total - ready;
        // A filter that holds more than it said would leave no room to read
        // the rest: the copy would end short and look whole.
        if (held > filter.mostHeld) {
            setLastError(errorInvalidParameter);
            return false;
        }
        std::memmove(buffer, buffer + ready, held);
    }
    uint64_t endSize = 0;
    if (!size(&endSize)) return false;
    const bool grown = endSize != startSize || readTotal != startSize;
    filter.pass(filter.context, buffer, held, grown ? CopyEnd::lastGrown : CopyEnd::last);
    if (callFails(FailingCall::writeFile) || !write(buffer, held)) return false;
    *written += held;
    return true;
}

}  // namespace platform
