#pragma once
// The arithmetic a clerk types into a quantity field, as on a till: "12*6" is 72, "2.5+1.5" is
// 4, "(3+2)*4" is 20, "10/4" is 2.5. Decimal numbers only (no exponents, hexadecimal or names),
// + - * / and round brackets, a sign before a number or bracket, blanks anywhere between. A text
// longer than 80 characters or nested deeper than 20 brackets is refused, as is a division by
// zero. Plain C++: the stock forms use it; the tests check it against written-out cases.
#include <string>

namespace kestrel {

struct QuantityValue {
    bool ok = false;
    double value = 0;
    bool arithmetic = false;  // the text held an operation, not just a number
};

QuantityValue EvaluateQuantity(const std::string& text);

}  // namespace kestrel
