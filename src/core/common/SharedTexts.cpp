/*
 * Numbers texts in order of first sight. Find probes the slot table and, on a miss, has Keep copy
 * the text into a block and records its view and hash under the same index. Grow rebuilds only the
 * slots, so numbers and views given out stay valid while the object lives.
 */
#include "core/common/SharedTexts.h"

#include <cstring>
#include <functional>

namespace kestrel {

SharedTexts::SharedTexts() {
    texts_.emplace_back();  // number 0: the empty text
    hashes_.push_back(0);
}

uint32_t SharedTexts::Find(std::string_view text) {
    if (text.empty())
        return 0;
    // Keeps the table at most half full, so that the probe below meets an empty slot and ends:
    // 1024 slots double once 512 texts are held. The first call also lands here, before the mask
    // is taken from an empty table.
    if (2 * (texts_.size() + 1) > slots_.size())
        Grow();
    const uint64_t hash = std::hash<std::string_view>()(text);
    const auto high = static_cast<uint32_t>(hash >> 32);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.number == 0) {
            const auto number = static_cast<uint32_t>(texts_.size());
            texts_.push_back(Keep(text));
            hashes_.push_back(hash);
            slot = {high, number};
            return number;
        }
        if (slot.hash == high && texts_[slot.number] == text)
            return slot.number;
    }
}

std::string_view SharedTexts::Keep(std::string_view text) {
    constexpr size_t kBlock = 64 * 1024;
    // A text over 16 KB gets a block of its own, and current_ goes on being filled.
    if (text.size() > kBlock / 4) {
        blocks_.push_back(std::make_unique<char[]>(text.size()));
        std::memcpy(blocks_.back().get(), text.data(), text.size());
        return {blocks_.back().get(), text.size()};
    }
    if (!current_ || used_ + text.size() > kBlock) {
        blocks_.push_back(std::make_unique<char[]>(kBlock));
        current_ = blocks_.back().get();
        used_ = 0;
    }
    char* at = current_ + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

void SharedTexts::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.number == 0)
            continue;
        // The slot holds only the high half, so the place comes from the whole hash.
        size_t i = hashes_[s.number] & mask;
        while (slots_[i].number != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

}  // namespace kestrel
