// Message boxes with a short text are still wide enough for their caption and the title bar's
// buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>

#include "gui/ui/MessageService.h"

namespace kestrel {
namespace {

TEST(MessageBox, ShortTextsKeepRoomForTheCaption) {
    for (const char* caption : {"Kestrel", "录入日期超过当前日期"}) {
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8(caption),
                        QStringLiteral("登录失败！"), QMessageBox::Ok);
        ui::FitCaption(box);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const int needed = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                               .horizontalAdvance(box.windowTitle()) +
                           ui::kCaptionButtonRoom;
        EXPECT_GE(box.width(), needed) << caption;
    }
}

}  // namespace
}  // namespace kestrel
