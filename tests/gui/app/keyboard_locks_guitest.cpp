// The lock keys' state follows the key events: read from the kernel's LEDs where they are
// reported, toggled by the key where they are not; the main window's status bar shows it.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "fixtures/TempDir.h"
#include "gui/app/KeyboardLocks.h"

namespace kestrel {
namespace {

void SetLed(const test::TempDir& leds, const std::string& name, int brightness) {
    std::filesystem::create_directories(leds.Path() / name);
    std::ofstream(leds.Path() / name / "brightness") << brightness << "\n";
}

// A shown window that the key events are sent to, as the display sends them.
struct KeyWindow {
    KeyWindow() {
        widget.resize(100, 60);
        widget.show();
        QApplication::processEvents();
    }
    void Release(Qt::Key key) { QTest::keyRelease(widget.windowHandle(), key); }
    QWidget widget;
};

TEST(KeyboardLocks, FollowTheLedsWhereTheKernelReportsThem) {
    test::TempDir leds;
    SetLed(leds, "input3::capslock", 1);
    SetLed(leds, "input3::numlock", 0);
    KeyboardLocks locks(nullptr, QString::fromStdString(leds.Path().string()));
    EXPECT_TRUE(locks.IsOn(KeyboardLocks::Caps));
    EXPECT_FALSE(locks.IsOn(KeyboardLocks::Num));
    QSignalSpy changed(&locks, &KeyboardLocks::changed);

    // Caps Lock pressed again: the kernel turned its LED off, and the state says so.
    KeyWindow window;
    SetLed(leds, "input3::capslock", 0);
    window.Release(Qt::Key_CapsLock);
    EXPECT_FALSE(locks.IsOn(KeyboardLocks::Caps));
    EXPECT_EQ(changed.count(), 1);
    // Another key changes nothing.
    window.Release(Qt::Key_A);
    EXPECT_EQ(changed.count(), 1);
}

TEST(KeyboardLocks, ToggleWithTheKeyWhereNoLedIsReported) {
    test::TempDir empty;
    KeyboardLocks locks(nullptr, QString::fromStdString(empty.Path().string()));
    EXPECT_FALSE(locks.IsOn(KeyboardLocks::Num));
    KeyWindow window;
    window.Release(Qt::Key_NumLock);
    EXPECT_TRUE(locks.IsOn(KeyboardLocks::Num));
    window.Release(Qt::Key_NumLock);
    EXPECT_FALSE(locks.IsOn(KeyboardLocks::Num));
    EXPECT_FALSE(locks.IsOn(KeyboardLocks::Caps));
}

}  // namespace
}  // namespace kestrel
