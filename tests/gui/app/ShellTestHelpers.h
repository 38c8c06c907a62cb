#pragma once
// Helpers of the shell's widget tests: act on the next modal dialog of a type while exec()
// runs, run posted events, save screenshots under the build folder.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "gui/ui/ControlId.h"

namespace kestrel::test {

// Calls act with the dialog as soon as a modal dialog of type T is active (polling the event
// loop). After 10 seconds without one the test's exec() would hang, so the helper gives up.
template <typename T>
void WhenModal(std::function<void(T*)> act) {
    // The timer belongs to the application and deletes itself when done (a timer owned by
    // its own slot would never be freed).
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        } else if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Clicks the button with that control id.
inline void ClickControl(QWidget* parent, int id) {
    if (auto* button = ui::FindControl<QAbstractButton>(parent, id))
        button->click();
}

// Runs the posted events (queued commands and requests).
inline void RunPosted() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Saves a screenshot of the widget as BINARY_DIR/screenshots/NAME.png; returns the path.
inline QString SaveScreenshot(QWidget* widget, const QString& name) {
    const QString dir = QString::fromLocal8Bit(qgetenv("KESTREL_BINARY_DIR")) + "/screenshots";
    QDir().mkpath(dir);
    const QString path = dir + "/" + name + ".png";
    widget->grab().save(path);
    return path;
}

}  // namespace kestrel::test
