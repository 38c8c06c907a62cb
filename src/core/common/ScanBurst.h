#pragma once
// Telling a barcode scanner from a person. A scanner is a keyboard that types a whole code in
// a few milliseconds and ends it with Enter; a person, even a fast one, leaves far more than
// kMaxGapMs between keys now and then. The keys typed since the last pause form a burst; an
// Enter right after a burst of at least kMinLength characters is a scan of that text. Times
// are in milliseconds from any fixed start, so that tests give their own.
#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

class ScanBurst {
public:
    static constexpr int64_t kMaxGapMs = 30;
    static constexpr size_t kMinLength = 4;

    // A character typed at the time (UTF-8). Returns true when it starts a new burst (the
    // caller then remembers what the field held before it).
    bool Key(const std::string& text, int64_t ms);
    // Enter at the time: the burst's text when it was a scan (and the burst is over), else none.
    std::optional<std::string> Enter(int64_t ms);
    // Any other key, a click or a change of field ends the burst.
    void Reset();

    const std::string& Text() const { return text_; }

private:
    std::string text_;
    int64_t last_ = 0;
    bool open_ = false;
};

}  // namespace kestrel
