#include "reader/mask_scan.h"

#include <cstring>

namespace {

// Room for a piece of inflated data beside what a filter may hold back.
constexpr size_t scanPiece = 65536;

}  // namespace

MaskScan::MaskScan(platform::CopyFilter filter)
    : filter_(filter), work_(scanPiece + filter.mostHeld), original_(work_.size()) {}

void MaskScan::feed(const char* data, size_t size) {
    while (size > 0) {
        const size_t room = work_.size() - used_;
        const size_t taken = size < room ? size : room;
        std::memcpy(work_.data() + used_, data, taken);
        used_ += taken;
        data += taken;
        size -= taken;
        if (used_ == work_.size()) pass(platform::CopyEnd::more);
    }
}

void MaskScan::finish() {
    pass(platform::CopyEnd::last);
}

// Runs the filter as a copy would and compares what it made final with what
// it was given.
void MaskScan::pass(platform::CopyEnd end) {
    std::memcpy(original_.data(), work_.data(), used_);
    const size_t ready = filter_.pass(filter_.context, work_.data(), used_, end);
    if (!found_ && std::memcmp(work_.data(), original_.data(), ready) != 0) {
        size_t at = 0;
        while (work_[at] == original_[at]) ++at;
        found_ = true;
        firstChange_ = offset_ + at;
    }
    // What the filter holds back is fed again as it was given.
    std::memmove(work_.data(), original_.data() + ready, used_ - ready);
    used_ -= ready;
    offset_ += ready;
}
