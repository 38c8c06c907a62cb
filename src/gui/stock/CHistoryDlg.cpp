/*
 * Lists the months that have stock-in and stock-out journals side by side and drops a chosen month
 * from the database. The constructor fills both lists through FillLists, and each 删除 button calls
 * OnDelete with its own direction, so both sides share one path. A deletion passes the selection,
 * month, database and log checks, then the questions, before DropJournalMonth runs. Afterwards the
 * list is either trimmed by one row or, on failure, filled again from the catalog.
 */
#include "gui/stock/CHistoryDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "core/common/AppState.h"
#include "core/stock/Maintenance.h"
#include "gui/app/IdleSpaceReclaimer.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

CHistoryDlg::CHistoryDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("历史记录"));
    setProperty("dialogResource", 162);
    auto* caption = new QLabel(QString::fromUtf8(maintext::kMonthCaption), this);
    in_ = new QListWidget(this);
    out_ = new QListWidget(this);
    SetControlId(in_, IdInMonths);
    SetControlId(out_, IdOutMonths);
    auto* inDelete = new QPushButton(QStringLiteral("删除"), this);
    auto* outDelete = new QPushButton(QStringLiteral("删除"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    SetControlId(inDelete, IdInDelete);
    SetControlId(outDelete, IdOutDelete);
    SetControlId(close, IdClose);
    // Push buttons in a dialog are auto-default unless told otherwise, so without this Enter could
    // press 删除.
    for (auto* b : {inDelete, outDelete, close}) b->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(caption, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("入库记录"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("出库记录"), this), 1, 1);
    grid->addWidget(in_, 2, 0);
    grid->addWidget(out_, 2, 1);
    grid->addWidget(inDelete, 3, 0);
    grid->addWidget(outDelete, 3, 1);
    grid->addWidget(close, 4, 1, Qt::AlignRight);
    in_->setMinimumSize(150, 220);
    out_->setMinimumSize(150, 220);

    // The row a list shows as current (the focus gives the first row) is the row 删除 takes:
    // what is highlighted is what is selected.
    for (QListWidget* list : {in_, out_})
        connect(list, &QListWidget::currentItemChanged, list,
                [](QListWidgetItem* current, QListWidgetItem*) {
                    // Clearing a list leaves it with no current item, so null arrives here when
                    // FillLists runs.
                    if (current)
                        current->setSelected(true);
                });
    connect(inDelete, &QPushButton::clicked, this, [this] { OnDelete(StockDirection::In); });
    connect(outDelete, &QPushButton::clicked, this, [this] { OnDelete(StockDirection::Out); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    FillLists();
}

QListWidget* CHistoryDlg::List(StockDirection direction) const {
    return direction == StockDirection::In ? in_ : out_;
}

// Both lists are cleared before the catalog is tested, so without a catalog they end up empty
// instead of keeping old months.
void CHistoryDlg::FillLists() {
    for (StockDirection d : {StockDirection::In, StockDirection::Out}) {
        QListWidget* list = List(d);
        list->clear();
        if (!state_.catalog)
            continue;
        for (const std::string& month : JournalMonths(*state_.catalog, d)) list->addItem(Q(month));
    }
}

void CHistoryDlg::OnDelete(StockDirection direction) {
    QListWidget* list = List(direction);
    QListWidgetItem* item = list->currentItem();
    // A list can have a current item that is not selected, so both are tested before a month is
    // taken.
    if (!item || !item->isSelected()) {
        MessageService::Warn(this, QString::fromUtf8(maintext::kSelectFirst));
        return;
    }
    const std::string month = item->text().toStdString();
    // The text must be six characters, four for the year and two for the month, because the
    // question cuts it at position 4: "202403" becomes "2024" and "03".
    if (item->text().size() != 6) {
        MessageService::Warn(this, QString::fromUtf8(maintext::kBadMonth));
        return;
    }
    if (!state_.database)
        return;
    // Nothing can be dropped without the log: say so before asking anything.
    if (!HasOperationLog(*state_.database)) {
        MessageService::Warn(this, QString::fromUtf8(maintext::kNoLogTable));
        return;
    }
    const char* question =
        direction == StockDirection::In ? maintext::kDropInQuestion : maintext::kDropOutQuestion;
    if (!MessageService::AskYesNo(this,
                                  Q(FillText(question, {month.substr(0, 4), month.substr(4, 2)}))))
        return;
    // The second question names what will be lost: a month cannot be brought back but from a
    // backup.
    const auto summary = SummarizeMonth(*state_.database, direction, month);
    if (summary) {
        if (!MessageService::AskYesNo(
                this, Q(FillText(maintext::kDropSecondQuestion, {std::to_string(summary->lines)}))))
            return;
    }
    const MaintenanceResult r =
        DropJournalMonth(*state_.database, direction, month, state_.backupsKept);
    if (!r.ok) {
        MessageService::Warn(this, Q(r.message));
        // A failed drop may mean the list no longer matches the database, so it is read again.
        // This destroys the items, so item must not be used after it.
        FillLists();
        return;
    }
    // takeItem hands ownership of the row to the caller, so it has to be deleted here.
    delete list->takeItem(list->row(item));
    // The month's pages are free now: they are given back in steps from the next idle moment.
    if (IdleSpaceReclaimer* reclaimer = IdleSpaceReclaimer::Current())
        reclaimer->Nudge();
}

}  // namespace kestrel
