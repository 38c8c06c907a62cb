/*
 * Helper functions and an event filter from which the query dialogs are put together. A dialog
 * makes its controls here, may open at the shared last period, and passes each finished request
 * through RefusedRequest, which either points the user at the wrong field or stores the period for
 * the next dialog. That period is a single static value for the whole process.
 */
#include "gui/reports/QueryDialogParts.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>

#include "gui/ui/ControlId.h"
#include "gui/ui/DateField.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/SearchableChoice.h"

namespace kestrel {

void FillGoodsChoice(ui::SearchableChoice& list, const GoodsChoices& goods,
                     const std::string& category) {
    // The two lists run in step: the goods at names[2] has its code and barcode in codes[2]. An
    // entry added to one needs its partner in the other.
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> codes;
    for (GoodsChoices::Record& g : goods.RecordsOf(category)) {
        names.push_back(std::move(g.name));
        codes.push_back({std::move(g.code), std::move(g.barcode)});
    }
    list.Fill(names, codes);
}

QDateEdit* MakeTodayPicker(int id, QWidget* parent) {
    auto* d = new QDateEdit(QDate::currentDate(), parent);
    ui::SetControlId(d, id);
    d->setCalendarPopup(true);
    d->setMinimumWidth(130);
    ui::SetUpDateField(d);
    return d;
}

DirectionChoice MakeDirectionChoice(const QString& inText, int inId, const QString& outText,
                                    int outId, QWidget* parent) {
    DirectionChoice c;
    c.box = new QGroupBox(parent);
    // The box is the parent of both buttons, which makes them exclusive with each other but
    // independent of radio buttons elsewhere in the dialog.
    c.stockIn = new QRadioButton(inText, c.box);
    c.stockOut = new QRadioButton(outText, c.box);
    ui::SetControlId(c.stockIn, inId);
    ui::SetControlId(c.stockOut, outId);
    c.stockIn->setChecked(true);
    auto* row = new QHBoxLayout(c.box);
    row->addWidget(c.stockIn);
    row->addSpacing(24);
    row->addWidget(c.stockOut);
    row->addStretch(1);
    return c;
}

namespace {

// Both dates start as null dates, which are not valid; OpenAtLastPeriod takes that to mean that
// nothing has been asked yet and leaves the pickers alone.
struct Period {
    QDate from, to;
};
Period& LastPeriod() {
    static Period period;
    return period;
}

}  // namespace

void OpenAtLastPeriod(QDateEdit* start, QDateEdit* end) {
    const Period& last = LastPeriod();
    if (!last.from.isValid() || !last.to.isValid())
        return;
    start->setDate(last.from);
    end->setDate(last.to);
}

void RememberPeriod(const QDateEdit* start, const QDateEdit* end) {
    LastPeriod() = {start->date(), end->date()};
}

void SelectText(QComboBox* list, const QString& text) {
    // An empty text is ruled out separately because a list may hold an item with empty text, which
    // findText would match.
    if (const int at = list->findText(text); !text.isEmpty() && at >= 0)
        list->setCurrentIndex(at);
}

bool RefusedRequest(QWidget* dialog, const ReportRequest& request, const RequestFields& fields) {
    const RequestProblem problem = CheckDialogRequest(request);
    if (!problem) {
        // The cast gives null for a field that is absent or not a date edit, so a dialog without
        // both dates, such as the voucher lookup, leaves the remembered period untouched.
        const auto* start = qobject_cast<const QDateEdit*>(fields.start);
        const auto* end = qobject_cast<const QDateEdit*>(fields.end);
        if (start && end)
            RememberPeriod(start, end);
        return false;
    }
    ui::MessageService::Warn(dialog, QString::fromStdString(problem.message));
    // Stays null if the problem names no field or the dialog did not supply that one; the focus is
    // then not moved, but the request is still refused.
    QWidget* field = nullptr;
    switch (problem.field) {
        case RequestField::Start:
            field = fields.start;
            break;
        case RequestField::End:
            field = fields.end;
            break;
        case RequestField::Low:
            field = fields.low;
            break;
        case RequestField::High:
            field = fields.high;
            break;
        case RequestField::Voucher:
            field = fields.voucher;
            break;
        case RequestField::Batch:
            field = fields.batch;
            break;
        case RequestField::Partner:
            field = fields.partner;
            break;
        case RequestField::Goods:
            field = fields.goods;
            break;
        case RequestField::None:
            break;
    }
    if (field)
        field->setFocus();
    return true;
}

DateTime DateOf(const QDateEdit* picker) {
    const QDate d = picker->date();
    return DateTime::Make(d.year(), d.month(), d.day());
}

// The button is the parent and deletes the follower, so callers can create one with new and drop
// the pointer.
DefaultButtonFollower::DefaultButtonFollower(QPushButton* button,
                                             const std::vector<QWidget*>& watched)
    : QObject(button), button_(button) {
    for (QWidget* w : watched) w->installEventFilter(this);
}

bool DefaultButtonFollower::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // The other buttons of the dialog lose the default so that only this one takes Enter.
        if (QWidget* dialog = button_->window()) {
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b != button_)
                    b->setDefault(false);
        }
        button_->setDefault(true);
    }
    // The base class returns false, so the event still reaches the widget and the focus change
    // takes its normal course.
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrel
