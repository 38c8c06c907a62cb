/*
 * Makes the keys that let a posting be recognised when it is sent again. A form's line gets a
 * random key, while an imported line gets one derived from the file's bytes and its line number,
 * so importing the same bytes again gives the same keys. PostingKeyKeeper remembers the text and
 * key of the last stamped line; Stamp compares against them and Settled(true) forgets both.
 */
#include "core/stock/PostingKey.h"

#include <sodium.h>

#include <cstdio>

#include "core/stock/StockLedger.h"

namespace kestrel {

namespace {

std::string Hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Every field of the line that the user chose, one after another with a separator no field
// holds (the forms refuse control characters in names).
std::string LineText(const JournalLine& line) {
    std::string text;
    auto add = [&](const std::string& s) {
        text += s;
        text += '\x1f';
    };
    char numbers[160];
    // Seventeen significant digits tell any two doubles apart, so even the smallest change of a
    // price or quantity makes this another line.
    std::snprintf(numbers, sizeof numbers, "%04d-%02d-%02d|%.17g|%.17g|%.17g|%.17g", line.date.year,
                  line.date.month, line.date.day, line.price, line.quantity, line.amount,
                  line.defaultInPrice);
    add(numbers);
    for (const std::string* s :
         {&line.category, &line.goods, &line.code, &line.batch, &line.mode, &line.unit,
          &line.partner, &line.operatorName, &line.person1, &line.approver, &line.remark})
        add(*s);
    return text;
}

}  // namespace

std::string NewPostingKey() {
    unsigned char b[16];
    // The empty result leaves key_ empty in Stamp, so the next Stamp tries again.
    if (sodium_init() < 0)
        return {};
    randombytes_buf(b, sizeof b);
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4: random
    // Only the top two bits are fixed, to binary 10, so the fourth group starts with 8, 9, a or b.
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // the RFC 4122 variant
    const std::string h = Hex(b, sizeof b);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
           "-" + h.substr(20);
}

std::string ContentHash(const std::string& bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return Hex(digest, sizeof digest);
}

std::string ImportLineKey(const std::string& contentHash, long lineNumber) {
    return contentHash + ":" + std::to_string(lineNumber);
}

void PostingKeyKeeper::Stamp(JournalLine& line) {
    const std::string text = LineText(line);
    // An empty key_ means nothing is pending, so a line identical to one already stored still gets
    // a new key.
    if (key_.empty() || text != lineText_) {
        key_ = NewPostingKey();
        lineText_ = text;
    }
    line.key = key_;
}

void PostingKeyKeeper::Settled(bool stored) {
    if (stored) {
        key_.clear();
        lineText_.clear();
    }
}

}  // namespace kestrel
