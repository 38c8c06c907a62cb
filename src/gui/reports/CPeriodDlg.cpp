/*
 * Asks for a period in days, months or years and hands the matching request to a receiver. The
 * mode's row, looked up once, gives the unit, which decides the lists that are enabled and those
 * that copy the start. accept() reads all the lists, has the period checked, remembers it for that
 * unit, calls the receiver and then closes. The remembered periods are static, so a later dialog
 * with the same unit opens with them, even in another mode. Without a row for the mode, the button
 * only closes the dialog.
 */
#include "gui/reports/CPeriodDlg.h"

#include <optional>

#include <algorithm>

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;

namespace {

// Gives 0 when nothing is selected, since an empty text does not convert.
int NumberOf(const QComboBox* list) {
    return list->currentText().toInt();
}

// Selects the item showing value, or the first item when there is none.
void SelectValue(QComboBox* list, int value) {
    // findText matches the whole text by default, so 1 does not select "10" or "12".
    const int at = list->findText(QString::number(value));
    list->setCurrentIndex(at >= 0 ? at : (list->count() > 0 ? 0 : -1));
}

// The period last asked with each unit (days, months, years) during this run.
std::optional<PeriodChoice>& LastChoice(int unit) {
    // One slot for each unit, empty until a period of that unit has passed its check. The clamp
    // keeps the index inside the array: a unit of 3 would use slot 2.
    static std::optional<PeriodChoice> last[3];
    return last[std::clamp(unit, 0, 2)];
}

}  // namespace

CPeriodDlg::CPeriodDlg(int mode, Receiver receiver, QWidget* parent)
    : QDialog(parent), mode_(mode), info_(FindPeriodMode(mode)), receiver_(std::move(receiver)) {
    setWindowTitle(QStringLiteral("查询时间"));
    setProperty("dialogId", static_cast<int>(IdDialog));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const QDate today = QDate::currentDate();
    // A first value of 0 makes MakeList offer years and ignore the last value.
    startYear_ = MakeList(IdStartYear, 0, 0, today.year());
    endYear_ = MakeList(IdEndYear, 0, 0, today.year());
    startMonth_ = MakeList(IdStartMonth, 1, 12, today.month());
    endMonth_ = MakeList(IdEndMonth, 1, 12, today.month());
    // The days run to 31 whatever the month, so 30 February can be selected; accept() passes the
    // choice to CheckPeriod() before it is used.
    startDay_ = MakeList(IdStartDay, 1, 31, today.day());
    endDay_ = MakeList(IdEndDay, 1, 31, today.day());

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    const auto addRow = [&](int row, const char* label, QComboBox* y, QComboBox* m, QComboBox* d) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
        int column = 1;
        // Column 0 holds the label; each list and its unit take the next two, so the year is in 1
        // and 2, the month in 3 and 4, the day in 5 and 6.
        for (auto [list, unit] : {std::pair{y, "年"}, std::pair{m, "月"}, std::pair{d, "日"}}) {
            grid->addWidget(list, row, column++);
            grid->addWidget(new QLabel(QString::fromUtf8(unit), this), row, column++);
        }
    };
    addRow(0, "起始时间：", startYear_, startMonth_, startDay_);
    addRow(1, "终止时间：", endYear_, endMonth_, endDay_);

    auto* ok = new QPushButton(QStringLiteral("开始查询"), this);
    SetControlId(ok, IdOk);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPeriodDlg::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    if (!info_)
        return;
    // The lists a mode does not read are disabled; in the daily and monthly modes they follow
    // the start so that they show the period that will be used.
    const int unit = info_->unit;
    // By days (0) the user sets the start's year, month and day and the end's day; by months (1)
    // the start's year and month and the end's month; by years (2) the two years only.
    endYear_->setEnabled(unit == 2);
    startMonth_->setEnabled(unit != 2);
    endMonth_->setEnabled(unit == 1);
    startDay_->setEnabled(unit == 0);
    endDay_->setEnabled(unit == 0);
    if (unit != 2) {
        // Copying the index is enough because both year lists are filled with the same items; the
        // month lists below rely on the same.
        connect(startYear_, &QComboBox::currentIndexChanged, endYear_,
                [this](int index) { endYear_->setCurrentIndex(index); });
        endYear_->setCurrentIndex(startYear_->currentIndex());
    }
    if (unit == 0) {
        connect(startMonth_, &QComboBox::currentIndexChanged, endMonth_,
                [this](int index) { endMonth_->setCurrentIndex(index); });
        endMonth_->setCurrentIndex(startMonth_->currentIndex());
    }
    // Opens with the period last asked in this unit (the start first: the end follows it).
    if (const std::optional<PeriodChoice>& last = LastChoice(unit)) {
        // Choice() also reads disabled lists, so a stored end year or month that follows the start
        // equals it, and selecting it again below changes nothing.
        SelectValue(startYear_, last->startYear);
        SelectValue(startMonth_, last->startMonth);
        SelectValue(startDay_, last->startDay);
        SelectValue(endYear_, last->endYear);
        SelectValue(endMonth_, last->endMonth);
        SelectValue(endDay_, last->endDay);
    }
}

CPeriodDlg::~CPeriodDlg() = default;

QComboBox* CPeriodDlg::MakeList(int id, int first, int last, int selected) {
    auto* list = new QComboBox(this);
    SetControlId(list, id);
    list->setEditable(false);
    if (first == 0) {
        for (int year : OfferedYears(QDate::currentDate().year()))
            list->addItem(QString::number(year));
    } else {
        for (int v = first; v <= last; ++v) list->addItem(QString::number(v));
    }
    list->setMaxVisibleItems(12);
    SelectValue(list, selected);
    return list;
}

// Reads all six lists, including those the unit disables; these hold the start's value or the one
// last selected in them.
PeriodChoice CPeriodDlg::Choice() const {
    PeriodChoice c;
    c.startYear = NumberOf(startYear_);
    c.endYear = NumberOf(endYear_);
    c.startMonth = NumberOf(startMonth_);
    c.endMonth = NumberOf(endMonth_);
    c.startDay = NumberOf(startDay_);
    c.endDay = NumberOf(endDay_);
    return c;
}

// An empty problem text means that the period passed. The receiver is called while the dialog is
// still open, and the period is remembered before that, even when there is no receiver.
void CPeriodDlg::accept() {
    if (info_) {
        const PeriodChoice choice = Choice();
        const std::string problem = CheckPeriod(*info_, choice);
        if (!problem.empty()) {
            MessageService::Warn(this, QString::fromStdString(problem));
            return;
        }
        LastChoice(info_->unit) = choice;
        if (receiver_)
            receiver_(MakePeriodRequest(*info_, choice));
    }
    // The qualified call reaches the base class, which closes the dialog; a plain accept() would
    // call this method again.
    QDialog::accept();
}

}  // namespace kestrel
