/*
 * Joins keys at most 30 ms apart into one text, which Enter hands out if it follows as quickly.
 */
#include "core/common/ScanBurst.h"

namespace kestrel {

bool ScanBurst::Key(const std::string& text, int64_t ms) {
    const bool starts = !open_ || ms - last_ > kMaxGapMs;
    if (starts)
        text_.clear();
    text_ += text;
    last_ = ms;
    open_ = true;
    return starts;
}

std::optional<std::string> ScanBurst::Enter(int64_t ms) {
    // Length counts bytes, so two three-byte characters (6) pass the minimum of 4.
    const bool scan = open_ && ms - last_ <= kMaxGapMs && text_.size() >= kMinLength;
    std::optional<std::string> code;
    if (scan)
        code = text_;
    Reset();
    return code;
}

void ScanBurst::Reset() {
    text_.clear();
    open_ = false;
}

}  // namespace kestrel
