#pragma once
// Helpers of the shell's widget tests: act on the next modal dialog of a type while exec()
// runs, run posted events, and the one way every suite saves a screenshot for a person to
// look at.
#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "gui/app/CSkin.h"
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

// Clicks into a date field just after the shown text `before` (where the caret lands), then
// types digits, as a person does.
inline void ClickIntoDateAndType(QDateEdit* field, const QString& before, const QString& digits) {
    QLineEdit* edit = field->findChild<QLineEdit*>();
    if (!edit)
        return;
    const int x = edit->fontMetrics().horizontalAdvance(before) + 4;
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    RunPosted();
    QTest::keyClicks(edit, digits);
}

// The folder of the screenshots a person looks at: BINARY_DIR/screenshots under CTest,
// ./screenshots when a test is run by hand; made when missing.
inline QString ScreenshotFolder() {
    const QString dir = qEnvironmentVariable("KESTREL_BINARY_DIR", QDir::currentPath()) +
                        QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

// The path of the screenshot NAME (".png" added when NAME has no suffix of its own).
inline QString ScreenshotPath(const QString& name) {
    const bool hasSuffix = !QFileInfo(name).suffix().isEmpty();
    return ScreenshotFolder() + QLatin1Char('/') + name +
           (hasSuffix ? QString() : QStringLiteral(".png"));
}

// Saves a picture as the screenshot NAME. True only when the file was written, so that a test
// can assert it.
[[nodiscard]] inline bool SaveScreenshot(const QPixmap& picture, const QString& name) {
    return !picture.isNull() && picture.save(ScreenshotPath(name));
}
[[nodiscard]] inline bool SaveScreenshot(const QImage& picture, const QString& name) {
    return !picture.isNull() && picture.save(ScreenshotPath(name));
}

// The look of a screenshot: the skin the test set up, or the shipped default skin.
enum class ShotSkin { AsSetUp, Shipped };

// Shows the widget as a person sees it (shown, laid out, its events run) and saves it as the
// screenshot NAME. A form is always shown first, so that what a test measures on it after the
// shot (texts that do not fit, say) is measured on a laid-out form, whoever runs the test. With
// ShotSkin::Shipped the shipped default skin is applied for the shot and taken off after it.
// True only when the file was written.
[[nodiscard]] inline bool SaveScreenshot(QWidget* widget, const QString& name,
                                         ShotSkin look = ShotSkin::AsSetUp) {
    if (!widget)
        return false;
    CSkin& skin = CSkin::Instance();
    bool skinned = false;
    if (look == ShotSkin::Shipped) {
        const QString source = qEnvironmentVariable("KESTREL_SOURCE_DIR");
        skin.Init(qApp);
        skinned = !source.isEmpty() &&
                  skin.LoadSkinFile(source + QStringLiteral("/res/skin/xpsteel.smf"));
        if (skinned)
            skin.SkinDialogs(QStringLiteral("Dialog"));
    }
    widget->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const bool saved = SaveScreenshot(widget->grab(), name);
    if (look == ShotSkin::Shipped)
        skin.Exit();
    return saved && (look == ShotSkin::AsSetUp || skinned);
}

}  // namespace kestrel::test
