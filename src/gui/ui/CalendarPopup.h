#pragma once
// The calendar that drops down from a date field shows every week of its month. Style sheets
// (the skins) give the calendar's day grid a frame and padding that its size hint does not count,
// which would cut off the last week; the pop-up grows by what is missing when it opens.
class QCalendarWidget;

namespace kestrel::ui {

// Installs, once, an application-wide watcher that fits every calendar pop-up as it opens.
void FitCalendarPopups();

// Grows a shown calendar (and its pop-up window) until its day grid holds all its rows and
// columns; true when it had to grow.
bool FitCalendar(QCalendarWidget* calendar);

}  // namespace kestrel::ui
