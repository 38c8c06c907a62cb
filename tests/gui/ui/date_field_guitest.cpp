// A click into a date field selects the year, month or day under the caret, so that the digits
// typed next replace it: in both of the program's date formats, for each part.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>

#include "gui/app/ShellTestHelpers.h"
#include "gui/ui/DateFieldClick.h"

namespace kestrel {
namespace {

TEST(DateField, DigitsTypedAfterAClickReplaceThePartClicked) {
    struct Case {
        const char* format;
        const char* before;  // the shown text left of the click
        const char* digits;
        QDate expected;
    };
    // The field shows 2024-05-06 (2024年5月6日).
    const Case cases[] = {
        {"yyyy-MM-dd", "202", "2019", QDate(2019, 5, 6)},
        {"yyyy-MM-dd", "2024-0", "11", QDate(2024, 11, 6)},
        {"yyyy-MM-dd", "2024-05-0", "28", QDate(2024, 5, 28)},
        {"yyyy年M月d日", "20", "2031", QDate(2031, 5, 6)},
        {"yyyy年M月d日", "2024年", "9", QDate(2024, 9, 6)},
        {"yyyy年M月d日", "2024年5月", "17", QDate(2024, 5, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " after '" + c.before + "'");
        QDateEdit field(QDate(2024, 5, 6));
        field.setDisplayFormat(QString::fromUtf8(c.format));
        field.setMinimumWidth(200);
        ui::SelectPartOnClick(&field);
        field.show();
        QApplication::setActiveWindow(&field);
        test::ClickIntoDateAndType(&field, QString::fromUtf8(c.before),
                                   QString::fromUtf8(c.digits));
        EXPECT_EQ(field.date(), c.expected) << field.text().toStdString();
    }
}

}  // namespace
}  // namespace kestrel
