/*
 * Looks up journal lines by voucher number or by batch number, each with its own edit and button.
 * A button builds its request from the widgets and gives it to Run, which has RefusedRequest check
 * it, records the dialog's values and passes the request to the view. The recorded values live in
 * a static shared by all instances, from which the constructor fills the next dialog.
 */
#include "gui/reports/CVoucherQueryDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/reports/CDepotView.h"
#include "gui/reports/QueryDialogParts.h"
#include "gui/ui/ControlId.h"

namespace kestrel {

using ui::SetControlId;

namespace {

// The direction and numbers of the last lookup made, during this run: the dialog reopens with
// them.
struct Choices {
    // These defaults serve the first opening of a run: stock-in with both edits empty.
    bool stockOut = false;
    QString voucher, batch;
};
// Returns a reference to the one static instance, so Run can assign through it. It is made at the
// first call and is not written to disk.
Choices& LastChoices() {
    static Choices choices;
    return choices;
}

}  // namespace

CVoucherQueryDlg::CVoucherQueryDlg(CDepotView* view, QWidget* parent)
    : QDialog(parent), view_(view) {
    setWindowTitle(QStringLiteral("查询单据或批次"));
    setProperty("dialogId", static_cast<int>(IdDialog));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const DirectionChoice direction = MakeDirectionChoice(
        QStringLiteral("入库单据"), IdStockIn, QStringLiteral("出库单据"), IdStockOut, this);
    stockIn_ = direction.stockIn;
    stockOut_ = direction.stockOut;

    voucher_ = new QLineEdit(this);
    batch_ = new QLineEdit(this);
    SetControlId(voucher_, IdVoucher);
    SetControlId(batch_, IdBatch);
    voucher_->setMinimumWidth(200);
    auto* voucherLookup = new QPushButton(QStringLiteral("查询"), this);
    auto* batchLookup = new QPushButton(QStringLiteral("查询"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    SetControlId(voucherLookup, IdVoucherLookup);
    SetControlId(batchLookup, IdBatchLookup);
    SetControlId(close, IdClose);
    voucherLookup->setDefault(true);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("单据号："), this), 0, 0);
    grid->addWidget(voucher_, 0, 1);
    grid->addWidget(voucherLookup, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("批次号："), this), 1, 0);
    grid->addWidget(batch_, 1, 1);
    grid->addWidget(batchLookup, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(direction.box);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    new DefaultButtonFollower(voucherLookup, {voucher_});
    new DefaultButtonFollower(batchLookup, {batch_});
    connect(voucherLookup, &QPushButton::clicked, this, [this] { Run(VoucherRequest()); });
    connect(batchLookup, &QPushButton::clicked, this, [this] { Run(BatchRequest()); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Checking one radio button is enough: the two share a parent box, so Qt unchecks the other,
    // including the stock-in button that MakeDirectionChoice checked.
    const Choices& last = LastChoices();
    (last.stockOut ? stockOut_ : stockIn_)->setChecked(true);
    voucher_->setText(last.voucher);
    batch_->setText(last.batch);
    // The voucher edit gets the focus even if the last lookup was by batch, and its text is
    // selected so that typing replaces the old number.
    voucher_->setFocus();
    voucher_->selectAll();
}

// Only the voucher number goes into the request; text left in the batch edit is ignored.
// BatchRequest does the reverse.
ReportRequest CVoucherQueryDlg::VoucherRequest() const {
    ReportRequest r;
    r.request = kVoucherLookup;
    r.stockOut = stockOut_->isChecked();
    r.voucher = voucher_->text().toStdString();
    return r;
}

ReportRequest CVoucherQueryDlg::BatchRequest() const {
    ReportRequest r;
    r.request = kBatchLookup;
    r.stockOut = stockOut_->isChecked();
    r.batch = batch_->text().toStdString();
    return r;
}

void CVoucherQueryDlg::Run(const ReportRequest& request) {
    // A lookup that cannot be made says why (the view's message) and leaves the dialog open.
    if (RefusedRequest(this, request, {.voucher = voucher_, .batch = batch_}))
        return;
    // Both edits are kept although the request carries one number: with A1 as voucher and B7 as
    // batch, a batch lookup brings both back. This comes before the view runs, so the values
    // survive a lookup that returns false, but a refused request leaves the earlier ones in place.
    LastChoices() = {request.stockOut, voucher_->text(), batch_->text()};
    if (view_ && view_->RunReportRequest(request))
        accept();
}

}  // namespace kestrel
