/*
 * Evaluates typed arithmetic in one pass from left to right, computing as it reads. Sum calls
 * Product and Product calls Factor, which makes * and / bind tighter than + and -; a bracket leads
 * from Factor back to Sum one level deeper. They share the read position and ok_, and after a
 * failure the numbers still being returned mean nothing, so Run discards them.
 */
#include "core/stock/QuantityExpression.h"

#include <charconv>
#include <cmath>

namespace kestrel {

namespace {

constexpr size_t kMaxLength = 80;
constexpr int kMaxDepth = 20;

// A recursive-descent reader over the grammar
//   sum     = product { ("+" | "-") product }
//   product = factor { ("*" | "/") factor }
//   factor  = ["+" | "-"] ( number | "(" sum ")" )
//   number  = digits ["." [digits]] | "." digits
// Any failure sets ok_ to false; the caller checks once at the end.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    QuantityValue Run() {
        QuantityValue result;
        const double value = Sum(0);
        SkipBlanks();
        // Text left over is an error: "12 6" stops after 12 with the 6 unread and is refused. The
        // finite check catches results that overflowed.
        if (!ok_ || pos_ != text_.size() || !std::isfinite(value))
            return result;
        result.ok = true;
        result.value = value;
        result.arithmetic = operations_ > 0;
        return result;
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }
    bool Take(char c) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // Each product is applied to the running value at once, so "10-4-3" goes 10, 6, 3 and not
    // 10-(4-3) = 9.
    double Sum(int depth) {
        double value = Product(depth);
        while (ok_) {
            if (Take('+')) {
                value += Product(depth);
            } else if (Take('-')) {
                value -= Product(depth);
            } else {
                break;
            }
            ++operations_;
        }
        return value;
    }

    double Product(int depth) {
        double value = Factor(depth);
        while (ok_) {
            if (Take('*')) {
                value *= Factor(depth);
            } else if (Take('/')) {
                const double divisor = Factor(depth);
                // Tested before dividing, since a double division by zero would give infinity or
                // NaN instead of stopping; "-0" compares equal to 0 too.
                if (divisor == 0) {
                    ok_ = false;
                    break;
                }
                value /= divisor;
            } else {
                break;
            }
            ++operations_;
        }
        return value;
    }

    double Factor(int depth) {
        if (!ok_)
            return 0;
        // The sign belongs to the factor, so "2*-3" is -6 and "2--3" is 5. Signs do not raise
        // depth; the length limit bounds this recursion.
        if (Take('-')) {
            return -Factor(depth);
        }
        if (Take('+'))
            return Factor(depth);
        if (Take('(')) {
            // The outermost level is 0, so twenty nested brackets pass and the twenty-first is
            // refused.
            if (depth >= kMaxDepth) {
                ok_ = false;
                return 0;
            }
            // Brackets count as an operation, so "(5)" is reported as arithmetic while "-5" is
            // not.
            ++operations_;
            const double value = Sum(depth + 1);
            if (!Take(')'))
                ok_ = false;
            return value;
        }
        return Number();
    }

    double Number() {
        SkipBlanks();
        const size_t start = pos_;
        size_t digits = 0;
        while (pos_ < text_.size() && Digit(text_[pos_])) ++pos_, ++digits;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            while (pos_ < text_.size() && Digit(text_[pos_])) ++pos_, ++digits;
        }
        // Digits are counted apart from the point, so "5." and ".5" pass while a lone "." or an
        // empty text fails.
        if (digits == 0) {
            ok_ = false;
            return 0;
        }
        // from_chars reads the decimal point whatever the program's locale is.
        double value = 0;
        std::from_chars(text_.data() + start, text_.data() + pos_, value);
        return value;
    }

    // Held by reference, so the text must outlive the Reader.
    const std::string& text_;
    size_t pos_ = 0;
    bool ok_ = true;
    int operations_ = 0;
};

}  // namespace

QuantityValue EvaluateQuantity(const std::string& text) {
    if (text.size() > kMaxLength)
        return {};
    return Reader(text).Run();
}

}  // namespace kestrel
