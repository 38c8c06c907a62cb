// The arithmetic of a quantity field: what it takes, what it refuses.
#include <gtest/gtest.h>

#include "core/stock/QuantityExpression.h"

namespace kestrel {
namespace {

// Feeds texts to EvaluateQuantity and checks the result's ok, value and arithmetic. The first test
// pins precedence, left-to-right grouping and which texts count as arithmetic: a lone sign does
// not (-3), while brackets do, even around a single number. The second pins the refusals and the
// limit on nesting.
TEST(QuantityExpression, WorksOutATillsArithmetic) {
    const struct {
        const char* text;
        double value;
        bool arithmetic;
    } taken[] = {
        {"72", 72, false},        {" 12 ", 12, false},    {"-3", -3, false},
        {"2.5", 2.5, false},      {".5", 0.5, false},     {"5.", 5, false},
        {"12*6", 72, true},       {"12 * 6", 72, true},   {"2+3*4", 14, true},
        {"(2+3)*4", 20, true},    {"10/4", 2.5, true},    {"10-2-3", 5, true},
        {"8/2/2", 2, true},       {"-(2+3)", -5, true},   {"2*-3", -6, true},
        {"0.1*3", 0.1 * 3, true}, {"((((1))))", 1, true},
    };
    for (const auto& c : taken) {
        // Equal operators group from the left: 10-2-3 is 8-3 = 5, not 10-(-1) = 11.
        const QuantityValue v = EvaluateQuantity(c.text);
        ASSERT_TRUE(v.ok) << c.text;
        EXPECT_DOUBLE_EQ(v.value, c.value) << c.text;
        EXPECT_EQ(v.arithmetic, c.arithmetic) << c.text;
    }
}

TEST(QuantityExpression, RefusesWhatIsNoDecimalArithmetic) {
    // One bracket pair past the limit; the last check shows that 20 pairs still pass.
    const std::string deep = std::string(21, '(') + "1" + std::string(21, ')');
    const std::string longText = "1" + std::string(80, '+');
    for (const std::string text :
         {"", " ", "12*", "*3", "3/0", "3/(2-2)", "(2+3", "2+3)", "1e3", "0x10", "1,5", "1..2",
          "abc", "2 3", "12×6", deep.c_str(), longText.c_str(), "１２"}) {
        EXPECT_FALSE(EvaluateQuantity(text).ok) << text;
    }
    // Twenty brackets deep is still taken.
    EXPECT_TRUE(EvaluateQuantity(std::string(20, '(') + "1" + std::string(20, ')')).ok);
}

}  // namespace
}  // namespace kestrel
