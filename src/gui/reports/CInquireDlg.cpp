/*
 * Asks for journal lines by one of two queries, a numeric range or a contained text, which share
 * the period and the direction. Each button builds a ReportRequest on top of Common() and passes
 * it to Run(), which may refuse it, then remembers the inputs, sends the request to the view and
 * perhaps closes the dialog. The remembered inputs live in one static Choices shared by all
 * dialogs of the run: Run() writes it and the constructor reads it once the widgets exist.
 */
#include "gui/reports/CInquireDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/common/ReportCatalogue.h"
#include "gui/reports/CDepotView.h"
#include "gui/reports/QueryDialogParts.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::SetControlId;

namespace {

// The position in items becomes the column number in the request and in Choices, so reordering the
// array changes which column a query names.
QComboBox* MakeColumnList(int id, const char* const* items, int count, QWidget* parent) {
    auto* c = new QComboBox(parent);
    SetControlId(c, id);
    for (int i = 0; i < count; ++i) c->addItem(QString::fromUtf8(items[i]));
    c->setCurrentIndex(0);
    return c;
}

QLineEdit* MakeBound(int id, QWidget* parent) {
    // A bound left untouched parses as 0; an emptied one is refused by BoundOf().
    auto* e = new QLineEdit(QStringLiteral("0"), parent);
    SetControlId(e, id);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(110);
    return e;
}

// A bound as typed: a finite number in the C locale's notation, white space around allowed.
std::optional<double> BoundOf(const QLineEdit* edit) {
    bool ok = false;
    // The C locale keeps the decimal point the same whatever the system's locale: "1.5" is read as
    // 1.5 even where a comma is usual.
    const double v = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    // The finite test is needed besides ok because Qt also parses words such as "inf" and "nan"
    // successfully.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// What the last query that was made asked, during this run: the dialog reopens with it.
struct Choices {
    // False until Run() first stores something, so that the first dialog keeps the constructor's
    // defaults.
    bool asked = false;
    bool stockOut = false;
    int rangeColumn = 0, textColumn = 0;
    // The bounds are kept as text, not as numbers, so "1.50" comes back as it was typed.
    QString low, high, text;
};
Choices& LastChoices() {
    // Created at the first call and kept until the program ends; callers read and assign through
    // the reference.
    static Choices choices;
    return choices;
}

}  // namespace

CInquireDlg::CInquireDlg(CDepotView* view, QWidget* parent) : QDialog(parent), view_(view) {
    setWindowTitle(QString::fromUtf8(ReportDialogOf(ReportDialogId::Inquire).caption));
    setProperty("dialogId", static_cast<int>(IdDialog));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    start_ = MakeTodayPicker(IdStart, this);
    end_ = MakeTodayPicker(IdEnd, this);
    // Choices holds no dates, so the period is not restored with the other inputs at the end of
    // the constructor.
    OpenAtLastPeriod(start_, end_);
    stockIn_ = new QRadioButton(QStringLiteral("入库记录"), this);
    stockOut_ = new QRadioButton(QStringLiteral("出库记录"), this);
    SetControlId(stockIn_, IdStockIn);
    SetControlId(stockOut_, IdStockOut);
    // The two radio buttons have the same parent and so exclude each other: checking one clears
    // the other.
    stockIn_->setChecked(true);

    rangeColumn_ =
        MakeColumnList(IdRangeColumn, kRangeColumns, int(std::size(kRangeColumns)), this);
    low_ = MakeBound(IdLow, this);
    high_ = MakeBound(IdHigh, this);
    auto* rangeQuery = new QPushButton(QStringLiteral("查询"), this);
    SetControlId(rangeQuery, IdRangeQuery);
    textColumn_ = MakeColumnList(IdTextColumn, kTextColumns, int(std::size(kTextColumns)), this);
    text_ = new QLineEdit(this);
    SetControlId(text_, IdText);
    auto* textQuery = new QPushButton(QStringLiteral("查询"), this);
    SetControlId(textQuery, IdTextQuery);
    closeAfter_ = new QCheckBox(QStringLiteral("查询结束自动关闭窗口"), this);
    SetControlId(closeAfter_, IdCloseAfter);
    closeAfter_->setChecked(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    SetControlId(close, IdClose);
    rangeQuery->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("起始时间："), this));
    top->addWidget(start_);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("终止时间："), this));
    top->addWidget(end_);
    top->addSpacing(12);
    top->addWidget(stockIn_);
    top->addWidget(stockOut_);
    top->addStretch(1);

    auto* rangeBox = new QGroupBox(QStringLiteral("数值范围"), this);
    auto* range = new QHBoxLayout(rangeBox);
    range->addWidget(rangeColumn_);
    range->addWidget(new QLabel(QStringLiteral("介于："), this));
    range->addWidget(low_);
    range->addWidget(new QLabel(QStringLiteral("—"), this));
    range->addWidget(high_);
    range->addStretch(1);
    range->addWidget(rangeQuery);

    auto* textBox = new QGroupBox(QStringLiteral("文字内容"), this);
    auto* text = new QHBoxLayout(textBox);
    text->addWidget(textColumn_);
    text->addWidget(new QLabel(QStringLiteral("含有文字："), this));
    text->addWidget(text_, 1);
    text->addWidget(textQuery);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(closeAfter_);
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(rangeBox);
    layout->addWidget(textBox);
    layout->addLayout(bottom);

    // Each follower ties the fields of one row to that row's button, so that Enter runs the query
    // being edited and not always the range query.
    new DefaultButtonFollower(rangeQuery, {rangeColumn_, low_, high_});
    new DefaultButtonFollower(textQuery, {textColumn_, text_});
    // An empty result means that RangeRequest() has already shown its message, so nothing more is
    // done and the dialog stays open.
    connect(rangeQuery, &QPushButton::clicked, this, [this] {
        if (auto request = RangeRequest())
            Run(*request);
    });
    connect(textQuery, &QPushButton::clicked, this, [this] { Run(TextRequest()); });
    // Closing also goes through accept(), so the dialog's result code does not tell whether a
    // query was made.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    if (const Choices& last = LastChoices(); last.asked) {
        (last.stockOut ? stockOut_ : stockIn_)->setChecked(true);
        rangeColumn_->setCurrentIndex(last.rangeColumn);
        low_->setText(last.low);
        high_->setText(last.high);
        textColumn_->setCurrentIndex(last.textColumn);
        text_->setText(last.text);
    }
}

// Fills what both queries share; the caller must still set the request number and the fields of
// its own row.
ReportRequest CInquireDlg::Common() const {
    ReportRequest r;
    r.from = DateOf(start_);
    r.to = DateOf(end_);
    r.stockOut = stockOut_->isChecked();
    return r;
}

std::optional<ReportRequest> CInquireDlg::RangeRequest() {
    ReportRequest r = Common();
    r.request = kInquireRange;
    r.rangeColumn = rangeColumn_->currentIndex();
    // The low bound is checked first and the first bad one ends the loop, so one message appears
    // at a time. The two are not compared here: low 10 with high 5 still gives a request, which
    // Run() passes to RefusedRequest().
    for (QLineEdit* edit : {low_, high_}) {
        const auto bound = BoundOf(edit);
        if (!bound) {
            ui::MessageService::Warn(this, QStringLiteral("请输入一个数字。"));
            edit->setFocus();
            // With the text selected, the next key typed replaces the bad value.
            edit->selectAll();
            return std::nullopt;
        }
        (edit == low_ ? r.low : r.high) = *bound;
    }
    return r;
}

ReportRequest CInquireDlg::TextRequest() const {
    ReportRequest r = Common();
    r.request = kInquireText;
    r.textColumn = textColumn_->currentIndex();
    // The text goes out as UTF-8 and untrimmed, unlike the bounds, so spaces around it are part of
    // the request.
    r.text = text_->text().toStdString();
    return r;
}

void CInquireDlg::Run(const ReportRequest& request) {
    if (RefusedRequest(this, request, {start_, end_, low_, high_}))
        return;
    // The values must stand in the order of the members of Choices. Both rows are stored whichever
    // query ran, and before the view is used, so they are kept even without a view or when the
    // report fails.
    LastChoices() = {true,
                     stockOut_->isChecked(),
                     rangeColumn_->currentIndex(),
                     textColumn_->currentIndex(),
                     low_->text(),
                     high_->text(),
                     text_->text()};
    if (!view_)
        return;
    // The report runs whether or not the box is checked; a false result from the view keeps the
    // dialog open.
    if (view_->RunReportRequest(request) && closeAfter_->isChecked())
        accept();
}

}  // namespace kestrel
