#pragma once
// The keyboard's lock keys (Caps Lock, Num Lock, Scroll Lock) for the main window's status bar.
// Their state is read once from the kernel's LEDs when the watcher is made, and then follows the
// key events the application receives: a lock key let go reads its LED again where the kernel
// reports it, and toggles the state where it does not (a remote or virtual display). Nothing is
// polled.
#include <QObject>
#include <QString>

namespace kestrel {

class KeyboardLocks : public QObject {
    Q_OBJECT
public:
    enum Lock { Caps, Num, Scroll, kLockCount };

    // Watches the key events of the whole application (an application event filter). The LEDs
    // are read from ledFolder, the kernel's folder unless a test names another.
    explicit KeyboardLocks(QObject* parent = nullptr,
                           QString ledFolder = QStringLiteral("/sys/class/leds"));

    bool IsOn(Lock lock) const { return on_[lock]; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A lock's LED as the kernel reports it: on (1), off (0), or not reported (-1).
    int LedState(int lock) const;

    QString ledFolder_;
    bool on_[kLockCount] = {false, false, false};
};

}  // namespace kestrel
