/*
 * Builds both search keys in one pass over the UTF-8 text, code point by code point. ASCII is
 * settled on the spot without locking. Other characters go through one process-wide cache, which
 * asks ICU at the first sight of a character and answers from its map afterwards.
 */
#include "core/common/Pinyin.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace kestrel {

namespace {

class ReadingCache {
public:
    // The reading of one character in lower-case ASCII letters ("ke"), empty when it has none.
    const std::string& Reading(UChar32 c) {
        // Held during the transliteration too, as one mutex guards the lazy creation and the map.
        const std::lock_guard<std::mutex> lock(mutex_);
        auto found = readings_.find(c);
        if (found != readings_.end())
            return found->second;
        std::string reading;
        if (Transliterator()) {
            icu::UnicodeString text(c);
            transliterator_->transliterate(text);
            std::string out;
            text.toUTF8String(out);
            for (char ch : out)
                if (ch >= 'a' && ch <= 'z')
                    reading += ch;
        }
        // Empty readings are stored as well. Map nodes stay put on rehash and none is erased, so
        // the reference outlives the lock.
        return readings_.emplace(c, std::move(reading)).first->second;
    }

private:
    bool Transliterator() {
        if (!tried_) {
            // Set before the attempt, so a failed creation is not repeated for each new character.
            tried_ = true;
            UErrorCode status = U_ZERO_ERROR;
            transliterator_.reset(icu::Transliterator::createInstance(
                "Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
            if (U_FAILURE(status))
                transliterator_.reset();
        }
        return transliterator_ != nullptr;
    }

    std::mutex mutex_;
    bool tried_ = false;
    std::unique_ptr<icu::Transliterator> transliterator_;
    std::unordered_map<UChar32, std::string> readings_;
};

ReadingCache& Cache() {
    static ReadingCache cache;
    return cache;
}

}  // namespace

PinyinKeys PinyinOf(const std::string& utf8) {
    PinyinKeys keys;
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // Moves i past the sequence even when it is malformed, so the loop ends.
        U8_NEXT(s, i, length, c);
        if (c < 0)
            continue;  // a byte that is no character
        if (c < 0x80) {
            char ch = static_cast<char>(c);
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
            if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
                keys.full += ch;
                keys.initials += ch;
            }
            continue;
        }
        const std::string& reading = Cache().Reading(c);
        // front() below needs at least one letter.
        if (reading.empty())
            continue;
        keys.full += reading;
        keys.initials += reading.front();
    }
    return keys;
}

}  // namespace kestrel
