// A scan of one entry's bytes by the masker the packer copies such a file
// with: whatever that masker would change is a card number in clear. The
// masker works on a copy of the bytes, as a copy's filter does, and the scan
// keeps only where it first changed something, never the digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

class MaskScan {
  public:
    // filter's context must outlive the scan; its counts are the caller's.
    explicit MaskScan(platform::CopyFilter filter);

    // The entry's next bytes, in order.
    void feed(const char* data, size_t size);
    // The entry's end: what the masker held back is decided.
    void finish();

    bool foundNumber() const { return found_; }
    // The offset in the entry of the first byte the masker changed.
    uint64_t firstChange() const { return firstChange_; }

  private:
    void pass(platform::CopyEnd end);

    platform::CopyFilter filter_;
    std::vector<char> work_;
    std::vector<char> original_;
    size_t used_ = 0;
    uint64_t offset_ = 0;  // the entry's offset of work_[0]
    bool found_ = false;
    uint64_t firstChange_ = 0;
};
