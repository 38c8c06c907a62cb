// Every date field shows the date as the views write one, and a click into it selects the year,
// month or day under the caret, so that the digits typed next replace it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>

#include "gui/app/ShellTestHelpers.h"
#include "gui/ui/DateField.h"

namespace kestrel {
namespace {

TEST(DateField, ShowsTheViewsDateFormatAndDigitsTypedAfterAClickReplaceThePartClicked) {
    struct Case {
        const char* before;  // the shown text left of the click
        const char* digits;
        QDate expected;
    };
    const Case cases[] = {
        {"20", "2031", QDate(2031, 5, 6)},         {"2024年", "11", QDate(2024, 11, 6)},
        {"2024年0", "9", QDate(2024, 9, 6)},       {"2024年05月", "17", QDate(2024, 5, 17)},
        {"2024年05月0", "28", QDate(2024, 5, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("after '") + c.before + "'");
        QDateEdit field(QDate(2024, 5, 6));
        ui::SetUpDateField(&field);
        EXPECT_EQ(field.text(), QStringLiteral("2024年05月06日"));
        field.setMinimumWidth(200);
        field.show();
        QApplication::setActiveWindow(&field);
        test::ClickIntoDateAndType(&field, QString::fromUtf8(c.before),
                                   QString::fromUtf8(c.digits));
        EXPECT_EQ(field.date(), c.expected) << field.text().toStdString();
    }
}

}  // namespace
}  // namespace kestrel
