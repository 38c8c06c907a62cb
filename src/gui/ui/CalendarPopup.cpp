/*
 * An event filter on the application object watches Show events and hands a calendar embedded in a
 * pop-up window to FitCalendar. That compares the length of the day grid's headers with the grid's
 * actual size and adds the shortfall to calendar and window alike. FitCalendarPopups does nothing
 * while no application object exists, so it has to be called after one is created.
 */
#include "gui/ui/CalendarPopup.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>

namespace kestrel::ui {

namespace {

class CalendarPopupWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* calendar = qobject_cast<QCalendarWidget*>(watched);
                calendar && calendar->isWindow() == false &&
                calendar->window()->windowFlags().testFlag(Qt::Popup))
                FitCalendar(calendar);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool FitCalendar(QCalendarWidget* calendar) {
    if (!calendar)
        return false;
    auto* grid = calendar->findChild<QTableView*>();
    if (!grid)
        return false;
    // Applies the style sheet now, so that the frame width and header lengths read below are the
    // skin's.
    grid->ensurePolished();
    const int frame = 2 * grid->frameWidth();
    const int wantHeight = grid->verticalHeader()->length() + frame;
    const int wantWidth = grid->horizontalHeader()->length() + frame;
    // Headers of 210 with a frame of 1 want 212; a grid 180 high grows by 32, and one already
    // larger gives 0 rather than shrinking.
    const int growHeight = std::max(0, wantHeight - grid->height());
    const int growWidth = std::max(0, wantWidth - grid->width());
    if (growHeight == 0 && growWidth == 0)
        return false;
    const QSize size = calendar->size() + QSize(growWidth, growHeight);
    calendar->setMinimumSize(size);
    QWidget* popup = calendar->window();
    if (popup != calendar)
        popup->resize(popup->size() + QSize(growWidth, growHeight));
    calendar->resize(size);
    return true;
}

void FitCalendarPopups() {
    static CalendarPopupWatcher* watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new CalendarPopupWatcher(qApp);
    qApp->installEventFilter(watcher);
}

}  // namespace kestrel::ui
