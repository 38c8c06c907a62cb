/*
 * Supplies what is particular to stock-out on top of the shared voucher form: a batch chosen from
 * existing stock, the shown stock and cost price, and a posting checked against that stock. The
 * stock list in stock_ is the shared state: ReadStockList loads it, TakeGoodsEntry picks the
 * batches from it, ShowStock looks up the shown figures and PostLine checks against it. It is a
 * snapshot, so it is read again before a check, after a posting and after an undo.
 */
#include "gui/stock/CStockOutDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/common/AppState.h"
#include "gui/ui/ControlId.h"

namespace kestrel {

namespace {

// The ids are matched by position with the members of VoucherFormIds, so the order matters.
// IdStock and IdCostPrice are not among them; the constructor sets those itself.
const VoucherFormIds kIds = {
    CStockOutDlg::IdHint,       CStockOutDlg::IdLoadNumber, CStockOutDlg::IdLoad,
    CStockOutDlg::IdNewVoucher, CStockOutDlg::IdDate,       CStockOutDlg::IdMode,
    CStockOutDlg::IdCustomer,   CStockOutDlg::IdCategory,   CStockOutDlg::IdGoodsName,
    CStockOutDlg::IdGoodsCode,  CStockOutDlg::IdBatch,      CStockOutDlg::IdPrice,
    CStockOutDlg::IdQuantity,   CStockOutDlg::IdUnit,       CStockOutDlg::IdAmount,
    CStockOutDlg::IdOperator,   CStockOutDlg::IdSeller,     CStockOutDlg::IdApprover,
    CStockOutDlg::IdVoucher,    CStockOutDlg::IdRemark,     CStockOutDlg::IdList,
    CStockOutDlg::IdPost,       CStockOutDlg::IdUndo,       CStockOutDlg::IdPrint,
    CStockOutDlg::IdPreview,    CStockOutDlg::IdExport,     CStockOutDlg::IdClose,
    CStockOutDlg::IdStatus,     CStockOutDlg::IdBarcode,
};

// Makes a right-aligned field that shows a figure and cannot be edited. It takes the focus by
// click alone, so Tab passes over it while its text can still be selected and copied.
QLineEdit* ShownNumber(int id) {
    auto* e = new QLineEdit(QStringLiteral("0"));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setAlignment(Qt::AlignRight);
    ui::SetControlId(e, id);
    MarkShownOnly(e);
    return e;
}

}  // namespace

CStockOutDlg::CStockOutDlg(AppState& state, std::function<void()> showReportView, QWidget* parent)
    : StockVoucherForm(StockDirection::Out, kIds, state, std::move(showReportView), parent) {
    // These fields must exist before BuildForm, because AddDirectionFields places them in the
    // grid.
    batch_ = new QComboBox;
    ui::SetControlId(batch_, IdBatch);
    stockShown_ = ShownNumber(IdStock);
    costShown_ = ShownNumber(IdCostPrice);
    BuildForm();
    // Another batch of the same goods can have its own stock and cost price, so both are looked up
    // again when the choice changes.
    connect(batch_, &QComboBox::currentIndexChanged, this, [this] {
        ShowStock(category_->currentText(), SelectedGoodsName(), batch_->currentText());
    });
}

QWidget* CStockOutDlg::BatchField() const {
    return batch_;
}

QString CStockOutDlg::BatchText() const {
    return batch_->currentText();
}

void CStockOutDlg::AddDirectionFields(QGridLayout* grid) {
    grid->addWidget(FieldLabel(QStringLiteral("批次号："), batch_), 1, 6);
    grid->addWidget(batch_, 1, 7);
    grid->addWidget(FieldLabel(QStringLiteral("当前库存："), stockShown_), kFieldRowPrice, 6);
    grid->addWidget(stockShown_, kFieldRowPrice, 7);
    grid->addWidget(FieldLabel(QStringLiteral("成本单价："), costShown_), kFieldRowStaff, 6);
    grid->addWidget(costShown_, kFieldRowStaff, 7);
    grid->addWidget(FieldLabel(QStringLiteral("备注："), remark_), kFieldRowRemark, 0);
    // The remark spans columns 1 to 5 here, leaving 6 and 7 for the voucher number, whose place in
    // the staff row is taken by the cost price.
    grid->addWidget(remark_, kFieldRowRemark, 1, 1, 5);
    grid->addWidget(FieldLabel(QStringLiteral("单号："), voucher_), kFieldRowRemark, 6);
    grid->addWidget(voucher_, kFieldRowRemark, 7);
}

void CStockOutDlg::AfterOpening() {
    ReadStockList();
}

// Without a database the list keeps what it held.
void CStockOutDlg::ReadStockList() {
    if (state_.database)
        stock_ = LoadStockList(*state_.database);
}

// Fills in the selling price, offers the goods' batches and shows the stock of the first one.
// Goods without a stock line leave the batch box empty, and the lookup is then made with an empty
// batch.
void CStockOutDlg::TakeGoodsEntry(const GoodsEntry& goods) {
    price_->setText(Text(FieldNumberText(goods.outPrice)));
    {
        // The batches of the goods' stock lines, in stock-list order; the first one selected.
        const QSignalBlocker block(batch_);
        batch_->clear();
        // Name and category must both match, so goods of the same name in another category do not
        // add their batches.
        for (const StockEntry& s : stock_)
            if (s.goods == goods.name && s.category == goods.category)
                batch_->addItem(Text(s.batch));
        if (batch_->count() > 0)
            batch_->setCurrentIndex(0);
    }
    // The signal was blocked while the box was filled, so the figures are brought up to date once
    // here.
    ShowStock(Text(goods.category), Text(goods.name), batch_->currentText());
}

// The user's rights to stock amounts and stock prices go into StockToShow separately, so one
// figure can depend on a right the other does not need. The entry is used at once and not kept,
// because ReadStockList replaces the list.
void CStockOutDlg::ShowStock(const QString& category, const QString& goods, const QString& batch) {
    const StockEntry* entry = FindStock(stock_, Utf8(category), Utf8(goods), Utf8(batch));
    const ShownStock shown = StockToShow(entry, Decimals(), state_.HasRight(RightStockamount),
                                         state_.HasRight(RightStockprice));
    stockShown_->setText(Text(FieldNumberText(shown.quantity)));
    costShown_->setText(Text(FieldNumberText(shown.costPrice)));
}

void CStockOutDlg::PostLine() {
    if (!ledger_ || !MayPost())
        return;
    JournalLine line;
    if (!ReadLine(line))
        return;
    // Stock may have moved since the form was opened, so the check runs against a list read just
    // now.
    ReadStockList();
    const VoucherCheckResult check = CheckStockOutLine(
        line, goods_, Choices(), stock_, VoucherCheckSettings::FromState(state_), DateTime::Now());
    if (!check.ok) {
        SetStatus(Text(check.failureText));
        return;
    }
    // The check has found the default purchase price; it must be put on the line before the
    // posting.
    line.defaultInPrice = check.defaultInPrice;
    if (!ConfirmFutureDate(check))
        return;
    ledger_->SetSettings(LedgerSettings::FromState(state_));
    if (!ReserveLoadedNumber(line))
        return;
    line.goodsMustExist = true;
    // No return lies between the stamp and Settled, so the key's outcome is reported for success
    // and failure alike.
    postingKeys_.Stamp(line);
    const PostResult result = ledger_->PostStockOutLine(line);
    postingKeys_.Settled(result.ok);
    TakeVoucherNumber(result.voucher);
    if (!result.ok) {
        SetStatus(Text(result.text));
        return;
    }
    AppendPostedLine(PostedVoucherLine(line, result));
    SetStatus(Text(result.text));
    ResetAfterPosting();
    // The posting has changed the stock. It is read again after the reset, so the figures belong
    // to the goods and batch the fields hold by then.
    ReadStockList();
    ShowStock(category_->currentText(), SelectedGoodsName(), batch_->currentText());
}

void CStockOutDlg::AfterOperatorChanged() {
    // The shown stock and cost price depend on the new user's rights.
    ShowStock(category_->currentText(), SelectedGoodsName(), batch_->currentText());
}

// With no goods chosen there is nothing to show. Skipping the read does no harm to a later
// posting, since PostLine reads the list itself.
void CStockOutDlg::AfterUndo() {
    if (goodsName_->currentText().isEmpty())
        return;
    ReadStockList();
    ShowStock(category_->currentText(), SelectedGoodsName(), batch_->currentText());
}

}  // namespace kestrel
