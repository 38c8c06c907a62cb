/*
 * Makes two reports for a period and a direction: the lines of one person, or a summary that names
 * no person. The direction also decides whose names are listed, purchasers for stock-in and
 * sellers for stock-out, so FillPersons() must run after each change of it. Both reports pass
 * through RefusedRequest(), store their choices in a static shared by later dialogs, and go to the
 * view. The view's result is not read, and the dialog stays open.
 */
#include "gui/reports/CSellerReportDlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/common/AppState.h"
#include "core/data/Collation.h"
#include "core/master/Staff.h"
#include "gui/reports/CDepotView.h"
#include "gui/reports/QueryDialogParts.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::SetControlId;

namespace {

// The direction and person of the last report made, during this run: the dialog reopens with
// them (the person only when the direction's list still holds that name).
struct Choices {
    // Starts as false, so the first dialog of a run opens on stock-in.
    bool stockOut = false;
    QString person;
};
Choices& LastChoices() {
    static Choices choices;
    return choices;
}

}  // namespace

CSellerReportDlg::CSellerReportDlg(AppState& state, CDepotView* view, QWidget* parent)
    : QDialog(parent), state_(state), view_(view) {
    setWindowTitle(QStringLiteral("采购员/销售员业务查询与统计"));
    setProperty("dialogId", static_cast<int>(IdDialog));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const DirectionChoice direction = MakeDirectionChoice(
        QStringLiteral("入库记录"), IdStockIn, QStringLiteral("出库记录"), IdStockOut, this);
    stockIn_ = direction.stockIn;
    stockOut_ = direction.stockOut;

    start_ = MakeTodayPicker(IdStart, this);
    end_ = MakeTodayPicker(IdEnd, this);
    OpenAtLastPeriod(start_, end_);
    person_ = new QComboBox(this);
    SetControlId(person_, IdPerson);
    person_->setMinimumWidth(180);
    auto* detail = new QPushButton(QStringLiteral("明细表"), this);
    auto* summary = new QPushButton(QStringLiteral("汇总表"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    SetControlId(detail, IdDetail);
    SetControlId(summary, IdSummary);
    SetControlId(close, IdClose);
    // Enter makes the detail report unless another button takes over as default.
    detail->setDefault(true);

    auto* period = new QHBoxLayout;
    period->addWidget(start_);
    period->addWidget(new QLabel(QStringLiteral("——"), this));
    period->addWidget(end_);
    period->addStretch(1);
    auto* person = new QHBoxLayout;
    person->addWidget(new QLabel(QStringLiteral("选择采购员/销售员："), this));
    person->addWidget(person_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(detail);
    buttons->addWidget(summary);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(direction.box);
    layout->addLayout(period);
    layout->addLayout(person);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // clicked comes only from the user, not from setChecked(), which is why the constructor fills
    // the list itself. A click on the button already checked refills the list too and returns it
    // to the first name.
    connect(stockIn_, &QRadioButton::clicked, this, [this] { FillPersons(); });
    connect(stockOut_, &QRadioButton::clicked, this, [this] { FillPersons(); });
    connect(detail, &QPushButton::clicked, this, [this] { Detail(); });
    connect(summary, &QPushButton::clicked, this, [this] {
        if (RefusedRequest(this, SummaryRequest(), {start_, end_}))
            return;
        // Only the direction is stored: the summary has no person, so the one of the last detail
        // report is kept.
        LastChoices().stockOut = stockOut_->isChecked();
        if (view_)
            view_->RunReportRequest(SummaryRequest());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    (LastChoices().stockOut ? stockOut_ : stockIn_)->setChecked(true);
    // The order matters: the direction checked above selects the names to list, and the remembered
    // person can only be found once they are in the list.
    FillPersons();
    SelectText(person_, LastChoices().person);
}

// Rebuilds the list from the database for the checked direction. Without a database it stays
// empty, and Detail() then stops at its message about the missing name.
void CSellerReportDlg::FillPersons() {
    person_->clear();
    if (!state_.database)
        return;
    const StaffKind kind = stockOut_->isChecked() ? StaffKind::Seller : StaffKind::Purchaser;
    std::vector<std::string> names;
    // The first field is both what the list shows and what the detail request carries as its
    // person.
    for (const StaffMember& m : ListStaff(*state_.database, kind)) names.push_back(m.fields[0]);
    // A sorted list, as the list control keeps it.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return GbkLess(a, b); });
    // Items are appended in the sorted order; equal names are not merged and appear once for each
    // staff member.
    for (const std::string& n : names) person_->addItem(QString::fromStdString(n));
    if (person_->count() > 0)
        person_->setCurrentIndex(0);
}

// Starts from the summary's request, so the period and direction are read in one place; only the
// number is replaced and the person added.
ReportRequest CSellerReportDlg::DetailRequest() const {
    ReportRequest r = SummaryRequest();
    r.request = kSellerDetail;
    r.person = person_->currentText().toStdString();
    return r;
}

ReportRequest CSellerReportDlg::SummaryRequest() const {
    ReportRequest r;
    r.request = kSellerSummary;
    r.from = DateOf(start_);
    r.to = DateOf(end_);
    r.stockOut = stockOut_->isChecked();
    return r;
}

// The name is checked before the period, so with both wrong the message about the name comes
// first.
void CSellerReportDlg::Detail() {
    const ReportRequest request = DetailRequest();
    if (request.person.empty()) {
        ui::MessageService::Warn(this, QStringLiteral("采购员/销售员名称不能为空！"));
        return;
    }
    if (RefusedRequest(this, request, {start_, end_}))
        return;
    // Replaces both members, in their declared order, before the view is called, so they are kept
    // even when there is no view.
    LastChoices() = {request.stockOut, QString::fromStdString(request.person)};
    if (view_)
        view_->RunReportRequest(request);
}

}  // namespace kestrel
