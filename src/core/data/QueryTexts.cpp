/*
 * Formats a query text in two passes, one to measure and one to write; an empty result or a
 * formatting error gives an empty string.
 */
#include "core/data/QueryTexts.h"

#include <cstdarg>
#include <cstdio>

namespace kestrel::query {

std::string FillQuery(const char* text, ...) {
    va_list args;
    va_start(args, text);
    va_list again;
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, text, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        // vsnprintf also writes a terminating null: 20 characters need 21 bytes, cut back to 20
        // below.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), text, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

}  // namespace kestrel::query
