/*
 * Supplies what is particular to stock-in on top of the shared voucher form: a typed batch number,
 * the field positions, the purchase price and the posting of a line. The constructor makes the
 * batch field and then has the base class build the form. PostLine carries a line from the fields
 * through checks and confirmation to the ledger, then into the list of posted lines.
 */
#include "gui/stock/CStockInDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/common/AppState.h"
#include "gui/ui/ControlId.h"

namespace kestrel {

namespace {

// The ids are matched by position, so their order must follow the members of VoucherFormIds. The
// supplier and purchaser stand where the stock-out form has its customer and seller.
const VoucherFormIds kIds = {
    CStockInDlg::IdHint,       CStockInDlg::IdLoadNumber, CStockInDlg::IdLoad,
    CStockInDlg::IdNewVoucher, CStockInDlg::IdDate,       CStockInDlg::IdMode,
    CStockInDlg::IdSupplier,   CStockInDlg::IdCategory,   CStockInDlg::IdGoodsName,
    CStockInDlg::IdGoodsCode,  CStockInDlg::IdBatch,      CStockInDlg::IdPrice,
    CStockInDlg::IdQuantity,   CStockInDlg::IdUnit,       CStockInDlg::IdAmount,
    CStockInDlg::IdOperator,   CStockInDlg::IdPurchaser,  CStockInDlg::IdApprover,
    CStockInDlg::IdVoucher,    CStockInDlg::IdRemark,     CStockInDlg::IdList,
    CStockInDlg::IdPost,       CStockInDlg::IdUndo,       CStockInDlg::IdPrint,
    CStockInDlg::IdPreview,    CStockInDlg::IdExport,     CStockInDlg::IdClose,
    CStockInDlg::IdStatus,     CStockInDlg::IdBarcode,
};

}  // namespace

CStockInDlg::CStockInDlg(AppState& state, std::function<void()> showReportView, QWidget* parent)
    : StockVoucherForm(StockDirection::In, kIds, state, std::move(showReportView), parent) {
    // The field must exist before BuildForm, as AddDirectionFields and BatchField use it.
    // BuildForm is called here because virtual calls made in the base constructor would not reach
    // this class.
    batch_ = new QLineEdit;
    ui::SetControlId(batch_, IdBatch);
    BuildForm();
}

QWidget* CStockInDlg::BatchField() const {
    return batch_;
}

QString CStockInDlg::BatchText() const {
    return batch_->text();
}

void CStockInDlg::AddDirectionFields(QGridLayout* grid) {
    grid->addWidget(FieldLabel(QStringLiteral("批次号："), batch_), 1, 6);
    grid->addWidget(batch_, 1, 7);
    grid->addWidget(FieldLabel(QStringLiteral("单号："), voucher_), kFieldRowStaff, 6);
    grid->addWidget(voucher_, kFieldRowStaff, 7);
    grid->addWidget(FieldLabel(QStringLiteral("备注："), remark_), kFieldRowRemark, 0);
    // The remark spans columns 1 to 7, since the voucher number sits in the staff row above.
    grid->addWidget(remark_, kFieldRowRemark, 1, 1, 7);
}

void CStockInDlg::TakeGoodsEntry(const GoodsEntry& goods) {
    price_->setText(Text(FieldNumberText(goods.inPrice)));
    // Setting the price recomputes the line amount.
}

// A return before PostStockInLine leaves the ledger without the line.
void CStockInDlg::PostLine() {
    if (!ledger_ || !MayPost())
        return;
    JournalLine line;
    if (!ReadLine(line))
        return;
    const VoucherCheckResult check = CheckStockInLine(
        line, goods_, Choices(), VoucherCheckSettings::FromState(state_), DateTime::Now());
    if (!check.ok) {
        SetStatus(Text(check.failureText));
        return;
    }
    if (!ConfirmFutureDate(check))
        return;
    // The form is modeless, so settings may have changed since the last line; they are taken
    // afresh for each posting.
    ledger_->SetSettings(LedgerSettings::FromState(state_));
    if (!ReserveLoadedNumber(line))
        return;
    line.goodsMustExist = true;
    // Stamped after the last early return, so a stamp is always followed by Settled with the
    // outcome.
    postingKeys_.Stamp(line);
    const PostResult result = ledger_->PostStockInLine(line);
    postingKeys_.Settled(result.ok);
    // Taken before the result is tested, so the form follows the ledger's voucher number on
    // failure too.
    TakeVoucherNumber(result.voucher);
    if (!result.ok) {
        SetStatus(Text(result.text));
        return;
    }
    AppendPostedLine(PostedVoucherLine(line, result));
    SetStatus(Text(result.text));
    ResetAfterPosting();
}

}  // namespace kestrel
