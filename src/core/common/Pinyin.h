#pragma once
// Pinyin readings of names, for the searches a clerk types into: "kkkl" or "kekoukele" finds
// 可口可乐. The readings come from ICU's Han-Latin transliterator, one character at a time, and
// each character's reading is kept for the rest of the run: a list of 50,000 goods is read in a
// fraction of the time the transliterator takes for whole names, and a character reads the same
// wherever it stands. Thread-safe.
#include <string>

namespace kestrel {

struct PinyinKeys {
    std::string full;      // every syllable, without tones or blanks: "kekoukele"
    std::string initials;  // the first letter of each syllable: "kkkl"
};

// Latin letters and digits in the text are kept (letters in lower case) in both keys, so that
// "A4纸" gives "a4zhi" and "a4z"; blanks, punctuation and characters without a reading are left
// out.
PinyinKeys PinyinOf(const std::string& utf8);

}  // namespace kestrel
