// The choices a stock form reopens with, kept in setup.ini per user and direction.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/app/Settings.h"
#include "core/stock/RememberedChoices.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

TEST(RememberedChoices, KeptPerUserAndDirectionWhateverTheNamesHold) {
    test::TempDir dir;
    const std::string ini = dir.File("setup.ini");
    {
        std::ofstream out(ini);
        out << "[Settings]\nSkin=xpsteel.smf\n";
    }
    const RememberedChoices odd{"采购=入库", " [甲]公司;#1 ", "赵%采购", "王审批\t"};
    ASSERT_TRUE(WriteRememberedChoices(ini, StockDirection::In, "张三", odd));
    ASSERT_TRUE(
        WriteRememberedChoices(ini, StockDirection::Out, "张三", {"销售出库", "乙商店", "", ""}));
    ASSERT_TRUE(WriteRememberedChoices(ini, StockDirection::In, "Bob]", {"退货入库", "", "", ""}));
    ASSERT_TRUE(WriteRememberedChoices(ini, StockDirection::In, "bob]", {"采购入库", "", "", ""}));

    const RememberedChoices in = ReadRememberedChoices(ini, StockDirection::In, "张三");
    EXPECT_EQ(in.mode, odd.mode);
    EXPECT_EQ(in.partner, odd.partner);
    EXPECT_EQ(in.person1, odd.person1);
    EXPECT_EQ(in.approver, odd.approver);
    EXPECT_EQ(ReadRememberedChoices(ini, StockDirection::Out, "张三").partner, "乙商店");
    // Users whose names differ only in case keep their own choices.
    EXPECT_EQ(ReadRememberedChoices(ini, StockDirection::In, "Bob]").mode, "退货入库");
    EXPECT_EQ(ReadRememberedChoices(ini, StockDirection::In, "bob]").mode, "采购入库");
    EXPECT_EQ(ReadRememberedChoices(ini, StockDirection::In, "李四").mode, "");
    // The file's other settings stay.
    EXPECT_EQ(IniFile(ini).Get("Settings", "Skin"), "xpsteel.smf");
    // Without a configuration file nothing is kept, and nothing fails to read.
    EXPECT_FALSE(WriteRememberedChoices("", StockDirection::In, "张三", odd));
    EXPECT_EQ(ReadRememberedChoices("", StockDirection::In, "张三").mode, "");
}

TEST(RememberedChoices, EscapingRoundTrips) {
    for (const std::string text : {"", "plain", "%41", "a=b", "[x]", " lead", "trail ", "Ab",
                                   "行\n二", "%", "%zz", "\x01"}) {
        const std::string escaped = EscapeIniText(text);
        EXPECT_EQ(escaped.find_first_of("[]=;#\n\r"), std::string::npos) << text;
        EXPECT_EQ(UnescapeIniText(escaped), text) << text;
    }
}

}  // namespace
}  // namespace kestrel
