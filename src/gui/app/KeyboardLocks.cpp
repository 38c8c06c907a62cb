#include "gui/app/KeyboardLocks.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace kestrel {

namespace {

constexpr const char* kLedNames[KeyboardLocks::kLockCount] = {"capslock", "numlock", "scrolllock"};

int LockOfKey(int key) {
    switch (key) {
        case Qt::Key_CapsLock:
            return KeyboardLocks::Caps;
        case Qt::Key_NumLock:
            return KeyboardLocks::Num;
        case Qt::Key_ScrollLock:
            return KeyboardLocks::Scroll;
        default:
            return -1;
    }
}

}  // namespace

KeyboardLocks::KeyboardLocks(QObject* parent, QString ledFolder)
    : QObject(parent), ledFolder_(std::move(ledFolder)) {
    for (int lock = 0; lock < kLockCount; ++lock) on_[lock] = LedState(lock) == 1;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

// The LEDs are named by their device and lock ("input3::capslock"); the lock is on when any
// keyboard's LED is.
int KeyboardLocks::LedState(int lock) const {
    namespace fs = std::filesystem;
    const std::string suffix = kLedNames[lock];
    std::error_code ec;
    int state = -1;
    for (const auto& entry : fs::directory_iterator(ledFolder_.toStdString(), ec)) {
        const std::string led = entry.path().filename().string();
        if (led.size() < suffix.size() ||
            led.compare(led.size() - suffix.size(), std::string::npos, suffix) != 0)
            continue;
        std::ifstream in(entry.path() / "brightness");
        int value = 0;
        if (in >> value) {
            if (value > 0)
                return 1;
            state = 0;
        }
    }
    return state;
}

bool KeyboardLocks::eventFilter(QObject* watched, QEvent* event) {
    // A key event reaches the application's filter once for the window it arrives at and again
    // for each widget it is passed on to: only the window's delivery counts. It is read when the
    // key is let go, when the kernel has set the LED.
    if (event->type() == QEvent::KeyRelease && watched->isWindowType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int lock = LockOfKey(key->key());
        if (lock >= 0 && !key->isAutoRepeat()) {
            const int led = LedState(lock);
            on_[lock] = led >= 0 ? led == 1 : !on_[lock];
            Q_EMIT changed();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrel
