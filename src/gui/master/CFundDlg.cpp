/*
 * Keeps dated money entries per supplier or customer and lists one partner's entries for a period
 * above a totals row. The side buttons refill the partner list; choosing a partner or changing a
 * date makes ShowEntries query again; choosing an entry loads it into the edits and chosen_.
 * OnAdd, OnChange and OnDelete write to the database first, then patch the row in place and
 * recompute the totals from the cells. They rely on two layout rules: column 3 of both lists holds
 * the database number as text, and the last entry row is the totals row.
 */
#include "gui/master/CFundDlg.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "core/common/AppState.h"
#include "core/master/MasterCommon.h"
#include "gui/master/CReportList.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/DateField.h"
#include "gui/ui/MessageService.h"
#include "gui/ui/StatusLine.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;
using namespace fund_text;

namespace {

// Auto-default is off so that a focused button does not take Enter away from the add button, which
// the constructor makes the default.
QPushButton* MakeButton(const char* text, int id, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    SetControlId(b, id);
    b->setAutoDefault(false);
    return b;
}

QDateEdit* MakeDatePicker(int id, QWidget* parent) {
    auto* d = new QDateEdit(parent);
    SetControlId(d, id);
    d->setCalendarPopup(true);
    // The range keeps the year at four digits.
    d->setMinimumDate(QDate(1900, 1, 1));
    d->setMaximumDate(QDate(9999, 12, 31));
    ui::SetUpDateField(d);
    return d;
}

// QDate counts months and days from 1 and the parts pass over unshifted in both directions, so 5
// March 2024 goes as 2024, 3, 5.
DateTime ToDateTime(const QDate& d) {
    return DateTime::Make(d.year(), d.month(), d.day());
}
QDate ToQDate(const DateTime& d) {
    return QDate(d.year, d.month, d.day);
}

}  // namespace

CFundDlg::CFundDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("应收应付款管理"));
    setProperty("dialogResource", 179);

    // Top: side and period.
    auto* sideBox = new QWidget(this);
    auto* sideLayout = new QHBoxLayout(sideBox);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(12);
    // Both radio buttons share sideBox as parent, which makes them exclude each other. Side()
    // depends on one of the pair staying checked.
    supplier_ = new QRadioButton(QStringLiteral("供应商"), sideBox);
    customer_ = new QRadioButton(QStringLiteral("客户"), sideBox);
    SetControlId(supplier_, IdSupplier);
    SetControlId(customer_, IdCustomer);
    supplier_->setChecked(true);
    sideLayout->addWidget(supplier_);
    sideLayout->addWidget(customer_);

    start_ = MakeDatePicker(IdStart, this);
    end_ = MakeDatePicker(IdEnd, this);
    auto* query = MakeButton("查询", IdQuery, this);
    query->setEnabled(false);
    query->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(sideBox);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("期间："), this));
    top->addWidget(start_);
    top->addWidget(new QLabel(QStringLiteral("——"), this));
    top->addWidget(end_);
    top->addWidget(query);

    // The two lists.
    partners_ = new CReportList(IdPartners, this);
    partners_->SetIconsShown(true);
    partners_->AddColumn(QStringLiteral("客户名称"), Qt::AlignLeft, 160);
    partners_->AddColumn(QStringLiteral("联系人"), Qt::AlignHCenter, 80);
    partners_->AddColumn(QStringLiteral("职务"), Qt::AlignHCenter, 80);
    // Zero width keeps the column out of sight, but its text is the partner's id, which
    // ShowEntries and OnAdd read back with Text(row, 3).
    partners_->AddColumn(QStringLiteral("id"), Qt::AlignHCenter, 0);
    partners_->setMinimumSize(340, 260);
    entries_ = new CReportList(IdEntries, this);
    entries_->SetIconsShown(true);
    // 120 pixels, or what a date with the row icon needs in the font in use.
    const int dateWidth = std::max(
        120, entries_->fontMetrics().horizontalAdvance(QStringLiteral("0000年00月00日")) + 36);
    entries_->AddColumn(QStringLiteral("日期"), Qt::AlignLeft, dateWidth);
    entries_->AddColumn(QStringLiteral("金额"), Qt::AlignRight, 80);
    entries_->AddColumn(QStringLiteral("备注"), Qt::AlignLeft, 200);
    // The entry number, also at zero width. The totals row leaves it empty.
    entries_->AddColumn(QString(), Qt::AlignLeft, 0);
    entries_->setMinimumSize(420, 260);
    auto* lists = new QHBoxLayout;
    lists->addWidget(partners_, 4);
    lists->addWidget(entries_, 5);

    // The entry edits and buttons.
    date_ = MakeDatePicker(IdDate, this);
    amount_ = new QLineEdit(this);
    SetControlId(amount_, IdAmount);
    amount_->setAlignment(Qt::AlignRight);
    remark_ = new QLineEdit(this);
    SetControlId(remark_, IdRemark);
    remark_->setMaxLength(255);
    auto* entryBox = new QGroupBox(QStringLiteral("往来记录"), this);
    auto* grid = new QGridLayout(entryBox);
    auto label = [this](const char* t, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(t), this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("日期：", date_), 0, 0);
    grid->addWidget(date_, 0, 1);
    grid->addWidget(label("金额：", amount_), 0, 2);
    grid->addWidget(amount_, 0, 3);
    grid->addWidget(label("备注：", remark_), 1, 0);
    grid->addWidget(remark_, 1, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* add = MakeButton("添加", IdAdd, this);
    add->setDefault(true);
    auto* change = MakeButton("修改", IdChange, this);
    auto* del = MakeButton("删除", IdDelete, this);
    auto* close = MakeButton("关闭", IdClose, this);
    auto* buttons = new QGridLayout;
    buttons->addWidget(add, 0, 0);
    buttons->addWidget(change, 0, 1);
    buttons->addWidget(del, 1, 0);
    buttons->addWidget(close, 1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(entryBox, 1);
    bottom->addLayout(buttons);

    status_ = new QLineEdit(this);
    SetControlId(status_, IdStatus);
    status_->setReadOnly(true);
    // Click focus lets the text be selected and copied while Tab passes the line by.
    status_->setFocusPolicy(Qt::ClickFocus);
    status_->setStyleSheet(QStringLiteral("QLineEdit { color: #1a3d8f; }"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->addLayout(top);
    root->addLayout(lists, 1);
    root->addLayout(bottom);
    root->addWidget(status_);

    QWidget* order[] = {supplier_, customer_, start_, end_,   partners_, entries_, date_,
                        amount_,   remark_,   add,    change, del,       close};
    // Chains neighbours in pairs: 13 widgets give 12 calls, and the test on i + 1 keeps order[i +
    // 1] inside the array.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    // Opening: entry date now, amount 0, period from the first of this month to today.
    const QDate today = QDate::currentDate();
    ResetEdits();
    end_->setDate(today);
    start_->setDate(QDate(today.year(), today.month(), 1));
    FillPartners();
    // The list starts with its totals row alone, so the rule that the last row is the totals holds
    // from the beginning.
    entries_->AppendRow({QString::fromUtf8(kTotals), ToQ(FormatMoney(0)), QString(), QString()});

    // Connected after the fields have their first values, so the setDate calls above do not run
    // ShowEntries. The side buttons use clicked, because toggled would fire for both of them on
    // one switch.
    connect(supplier_, &QRadioButton::clicked, this, &CFundDlg::OnSideChanged);
    connect(customer_, &QRadioButton::clicked, this, &CFundDlg::OnSideChanged);
    connect(partners_, &CReportList::rowChosen, this, &CFundDlg::ShowEntries);
    connect(start_, &QDateEdit::dateChanged, this, &CFundDlg::ShowEntries);
    connect(end_, &QDateEdit::dateChanged, this, &CFundDlg::ShowEntries);
    connect(entries_, &CReportList::rowChosen, this, &CFundDlg::OnEntryChosen);
    connect(add, &QPushButton::clicked, this, &CFundDlg::OnAdd);
    connect(change, &QPushButton::clicked, this, &CFundDlg::OnChange);
    connect(del, &QPushButton::clicked, this, &CFundDlg::OnDelete);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Read from the buttons on each call instead of being cached, so a query, save or delete goes to
// the side shown at that moment.
PartnerType CFundDlg::Side() const {
    return customer_->isChecked() ? PartnerType::Customer : PartnerType::Supplier;
}

QString CFundDlg::StatusText() const {
    return status_->text();
}

void CFundDlg::SetStatus(const std::string& text) {
    ui::ShowStatus(status_, ToQ(text));
}

// With three entries there are four rows, and row 3 is the totals. On a list without rows the last
// index is -1, the same as no selection, so callers test row >= 0 first.
bool CFundDlg::IsTotalsRow(int row) const {
    return row == entries_->rowCount() - 1;
}

// The order must match the AddColumn calls for entries_; the last cell carries the number by which
// the entry is later loaded, changed or deleted.
QStringList CFundDlg::Cells(const FundEntry& e) const {
    return {ToQ(FormatFundDate(e.date)), ToQ(FormatMoney(e.total)), ToQ(e.remark),
            QString::number(e.no)};
}

void CFundDlg::ResetEdits() {
    date_->setDate(QDate::currentDate());
    amount_->setText(QStringLiteral("0"));
    remark_->clear();
}

// Accepts the text if strtod uses up all of it: 12.5 passes, while 12a stops at the letter and is
// refused, as is an empty field. amount is written even on refusal, 12 for 12a, so callers must
// look at the return value.
bool CFundDlg::ReadAmount(double& amount) {
    const std::string text = ToUtf8(amount_->text().trimmed());
    char* end = nullptr;
    amount = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0') {
        MessageService::Warn(this, QStringLiteral("请输入一个数字。"));
        amount_->setFocus();
        return false;
    }
    return true;
}

// The client id goes into the row as text, since the handlers have nothing but the selected row to
// find the partner by.
void CFundDlg::FillPartners() {
    partners_->Clear();
    for (const auto& p : ListPartners(*state_.database, Side())) {
        partners_->AppendRow(
            {ToQ(p.fields[0]), ToQ(p.fields[1]), ToQ(p.fields[2]), QString::number(p.clientId)});
    }
}

void CFundDlg::OnSideChanged() {
    FillPartners();
    // The entries shown belonged to a partner of the other side; their numbers mean nothing in
    // this side's table.
    entries_->Clear();
    // Puts back the totals row that IsTotalsRow and OnAdd count on.
    entries_->AppendRow({QString::fromUtf8(kTotals), ToQ(FormatMoney(0)), QString(), QString()});
    ResetEdits();
}

// Rebuilds the entry list for the selected partner and period. Without a selected partner a date
// change leaves the list as it is.
void CFundDlg::ShowEntries() {
    const int row = partners_->SelectedRow();
    if (row < 0)
        return;
    partners_->MarkRow(row);
    entries_->Clear();
    double sum = 0;
    for (const auto& e : ListFundEntries(*state_.database, Side(), ToUtf8(partners_->Text(row, 3)),
                                         ToDateTime(start_->date()), ToDateTime(end_->date()))) {
        entries_->AppendRow(Cells(e));
        // This sum uses the stored amounts, whereas RecomputeTotals adds up the displayed texts.
        sum += e.total;
    }
    // Added even when the query returned nothing, so an empty period still ends in a totals row.
    entries_->AppendRow({QString::fromUtf8(kTotals), ToQ(FormatMoney(sum)), QString(), QString()});
}

void CFundDlg::OnEntryChosen(int) {
    const int row = entries_->SelectedRow();
    if (row < 0)
        return;
    entries_->MarkRow(row);
    // Cleared first, so when the load finds no entry the edits do not keep the previous one. On
    // the totals row the empty number cell reads as 0.
    ResetEdits();
    // The cells hold formatted text, so the entry is read from the database, which gives
    // ChangeFundEntry unrounded values to compare with.
    chosen_ = LoadFundEntry(*state_.database, Side(), entries_->Text(row, 3).toLong());
    if (chosen_)
        ShowEntry(*chosen_);
}

void CFundDlg::ShowEntry(const FundEntry& e) {
    // Without a stored date the edit keeps its value, which is today when ResetEdits ran just
    // before.
    if (!e.date.isNull)
        date_->setDate(ToQDate(e.date));
    amount_->setText(ToQ(FormatAmountForEdit(e.total)));
    remark_->setText(ToQ(e.remark));
}

// Adds up the amount column as displayed, leaving out the last row, and writes the result there
// without a query. With rows 10, 5.5 and the totals, n is 3, rows 0 and 1 are added and row 2 gets
// 15.5.
void CFundDlg::RecomputeTotals() {
    const int n = entries_->rowCount();
    if (n < 2)
        return;
    std::vector<std::string> shown;
    for (int r = 0; r + 1 < n; ++r) shown.push_back(ToUtf8(entries_->Text(r, 1)));
    entries_->SetText(n - 1, 1, ToQ(FormatMoney(SumShownAmounts(shown))));
}

// Parses the amount, lets AddFundEntry store it, then mirrors the stored entry in the list. No
// query follows: the new row is built from the values that were saved and the number that came
// back.
void CFundDlg::OnAdd() {
    double amount = 0;
    if (!ReadAmount(amount))
        return;
    const int partner = partners_->SelectedRow();
    const std::string remark = ToUtf8(remark_->text());
    const DateTime date = ToDateTime(date_->date());
    // The flag says whether a partner is selected; the 0 and the empty name merely fill the
    // arguments when none is.
    const auto r =
        AddFundEntry(*state_.database, Side(), amount, partner >= 0,
                     partner >= 0 ? partners_->Text(partner, 3).toLong() : 0,
                     partner >= 0 ? ToUtf8(partners_->Text(partner, 0)) : "", date, remark);
    if (!r.done && r.text.empty())
        return;  // no partner selected: nothing happens
    if (r.done) {
        if (entries_->rowCount() == 0) {
            SetStatus(kRowError);
            return;
        }
        FundEntry e;
        e.date = date;
        e.total = amount;
        e.remark = remark;
        e.no = r.no;
        // Inserting at the index of the totals row pushes that row down and keeps it last: with
        // four rows the entry becomes row 3 and the totals row 4.
        entries_->InsertRowAt(entries_->rowCount() - 1, Cells(e));
        ResetEdits();
    }
    SetStatus(r.text);
    if (r.done || r.text != kZero)
        RecomputeTotals();
}

// Rewrites the selected entry from the edits. The checks that need no database come first, then
// the question, then the save; answering no leaves row, edits and database alone and just sets the
// status.
void CFundDlg::OnChange() {
    double amount = 0;
    if (!ReadAmount(amount))
        return;
    const int row = entries_->SelectedRow();
    auto r = ChangeFundEntryPrecheck(amount, row >= 0, row >= 0 && IsTotalsRow(row));
    if (r.stop) {
        if (!r.text.empty())
            SetStatus(r.text);
        return;
    }
    const std::string dateText = ToUtf8(entries_->Text(row, 0));
    if (!MessageService::AskYesNo(this, ToQ(master::Format(kChangeQuestion, dateText.c_str())))) {
        SetStatus(kChangeStopped);
        return;
    }
    FundEntry e;
    e.date = ToDateTime(date_->date());
    e.total = amount;
    e.remark = ToUtf8(remark_->text());
    e.no = entries_->Text(row, 3).toLong();
    // chosen_ serves for the comparison if it is the entry in this row. Otherwise null is passed,
    // so the save is not compared with a different entry.
    const FundEntry* asRead = chosen_ && chosen_->no == e.no ? &*chosen_ : nullptr;
    r = ChangeFundEntry(*state_.database, Side(), e.no, e.date, e.total, e.remark, asRead);
    if (r.done) {
        entries_->SetRowTexts(row, Cells(e));
        // Read again so that the next change of this row is compared with what was just stored,
        // not with the values before it.
        chosen_ = LoadFundEntry(*state_.database, Side(), e.no);
    }
    if (r.current) {
        // Another user changed the entry: the row and the fields show it as it is now.
        entries_->SetRowTexts(row, Cells(*r.current));
        chosen_ = r.current;
        ShowEntry(*r.current);
    }
    SetStatus(r.text);
    RecomputeTotals();
}

// Follows the same order as OnChange: precheck, question, database, list. The entry is identified
// by the number in its row.
void CFundDlg::OnDelete() {
    const int row = entries_->SelectedRow();
    auto r = DeleteFundEntryPrecheck(row >= 0, row >= 0 && IsTotalsRow(row));
    if (r.stop) {
        if (!r.text.empty())
            SetStatus(r.text);
        return;
    }
    const std::string dateText = ToUtf8(entries_->Text(row, 0));
    if (!MessageService::AskYesNo(this, ToQ(master::Format(kDeleteQuestion, dateText.c_str())))) {
        SetStatus(kDeleteStopped);
        return;
    }
    r = DeleteFundEntry(*state_.database, Side(), entries_->Text(row, 3).toLong());
    if (r.done) {
        // The row goes after the database reported the delete as done; otherwise it stays listed.
        entries_->RemoveRow(row);
        ResetEdits();
    }
    SetStatus(r.text);
    RecomputeTotals();
}

}  // namespace kestrel
