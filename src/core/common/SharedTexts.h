#pragma once
// Each distinct text once, by number: the report cells and the summaries' group keys hold a
// text's number instead of a copy. The texts are kept in blocks that never move, found again
// by hashing (open addressing, each slot's hash beside its number, so that a look-up touches
// one array and compares a text only when its hash matches).
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kestrel {

class SharedTexts {
public:
    SharedTexts();
    // The text's number, given it the first time; the empty text is number 0.
    uint32_t Find(std::string_view text);
    // The text of a number (empty for a number not given).
    std::string_view Text(uint32_t number) const {
        return number < texts_.size() ? texts_[number] : std::string_view();
    }
    size_t Count() const { return texts_.size(); }

private:
    struct Slot {
        uint32_t hash = 0;    // the high half of the text's hash (the low half places it)
        uint32_t number = 0;  // 0: empty (the empty text is never looked up)
    };
    std::string_view Keep(std::string_view text);
    void Grow();

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* current_ = nullptr;  // the block being filled
    size_t used_ = 0;
    std::vector<std::string_view> texts_;
    std::vector<uint64_t> hashes_;  // each text's whole hash, for growing the slots
    std::vector<Slot> slots_;
};

}  // namespace kestrel
