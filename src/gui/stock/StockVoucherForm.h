#pragma once
// What the stock-in and stock-out forms share: the voucher fields and their layout, the goods
// choice with type-ahead completion, the voucher list with its hidden columns and totals row,
// loading a stored voucher, a new voucher, undo, the status line, closing and printing the open
// voucher. Each direction's form adds its own fields and posting on top.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/common/TextSearch.h"
#include "core/stock/StockFormData.h"
#include "core/stock/StockLedger.h"
#include "core/stock/VoucherChecks.h"
#include "core/stock/VoucherValue.h"
#include "gui/app/FormRegistry.h"
#include "gui/print/PrintableSource.h"
#include "gui/ui/CAutoCombo.h"
#include "gui/ui/ScanKeyWatcher.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace kestrel {

struct AppState;

// The control ids of one direction's dialog resource.
struct VoucherFormIds {
    int hint, loadNumber, load, newVoucher, date, mode, partner, category, goodsName, goodsCode,
        batch, price, quantity, unit, amount, operatorName, person1, approver, voucher, remark,
        list, post, undo, print, preview, exportButton, close, status, barcode;
};

// The optional columns of a printed voucher, all printed until the print format is read.
struct VoucherPrintFlags {
    bool category = true, goods = true, code = true, batch = true, price = true, quantity = true,
         unit = true, amount = true, remark = true;
};

class StockVoucherForm : public QDialog, public OperatorFollower, public PrintableSource {
    Q_OBJECT
public:
    static constexpr int kCloseId = 1;

    ~StockVoucherForm() override;

    StockDirection Direction() const { return direction_; }
    // The open voucher: the lines posted or loaded since the form opened or since its last new
    // voucher. The printed voucher reads it.
    const VoucherValue& Voucher() const { return openVoucher_; }
    // The voucher list as shown (the totals row is the last row).
    int ListRowCount() const;
    QString ListText(int row, int column) const;
    int ListColumnWidth(int column) const;
    bool HoldsLoadedVoucher() const { return loadedVoucher_; }
    VoucherPrintFlags printFlags;

    // The status text shown last.
    QString StatusText() const;
    // What tells the scanner from a person (its clock is set by tests and benchmarks).
    ui::ScanKeyWatcher& ScanWatcher() { return scanWatcher_; }

    // The operator field follows the new login user (when the operator is the login user).
    void OperatorChanged() override;

    // The open voucher as it prints, with the columns of printFlags.
    VoucherPrintValue PrintedVoucher() const;
    // Printed (the form's 打印 and 预览, and the main window's commands while the form is the
    // source): the print format is read first (an older database without its table:
    // "请先升级数据库！" and the columns as they were), then the open voucher.
    PrintJob SourcePrintJob() override;

protected:
    StockVoucherForm(StockDirection direction, const VoucherFormIds& ids, AppState& state,
                     std::function<void()> showReportView, QWidget* parent);

    // Builds the controls and runs the opening steps; called by the derived constructor.
    void BuildForm();

    // Hooks of each direction.
    virtual void AddDirectionFields(QGridLayout* grid) = 0;
    virtual void TakeGoodsEntry(const GoodsEntry& goods) = 0;
    virtual void AfterOpening() {}
    virtual void PostLine() = 0;
    virtual void AfterUndo() {}
    virtual void AfterOperatorChanged() {}
    // Whether the login user may post on this form now (the right `input` / `output`); without
    // it the missing-right message is shown. Rights can change while the form is open.
    bool MayPost();
    virtual QWidget* BatchField() const = 0;
    virtual QString BatchText() const = 0;

    // Reads the voucher fields into a line; false (with the data exchange message shown and the
    // offending field focused) when a decimal-number field does not hold a number.
    bool ReadLine(JournalLine& line);
    // The modes and partners the form's lists offer, for the posting checks.
    VoucherChoices Choices() const;
    // Asks the future-date question when the check says so; false when the answer is No.
    bool ConfirmFutureDate(const VoucherCheckResult& check);
    // Puts a posted line into the voucher (the list shows it before the totals row); the
    // voucher's first line also gets the partner's address and phones.
    void AppendPostedLine(VoucherLine line);
    // Before posting under a loaded voucher's number: the counter is raised past it, so that the
    // counter never gives the number out again. False (with the status set) when that fails.
    bool ReserveLoadedNumber(const JournalLine& line);
    // After a successful posting: quantity and line amount back to 0, the barcode field emptied
    // and focused for the next scan; the line's choices remembered for the next opening.
    void ResetAfterPosting();
    // A quantity typed as arithmetic ("12*6") becomes its value, and the status line says what
    // it took. False when the text is neither a number nor arithmetic.
    bool TakeQuantityArithmetic();
    void SetStatus(const QString& text);
    // Takes a voucher number the ledger allocated into the voucher-number field.
    void TakeVoucherNumber(const std::string& number);

    QString Text(const std::string& s) const { return QString::fromStdString(s); }
    static std::string Utf8(const QString& s) { return s.toStdString(); }
    DisplayDecimals Decimals() const;
    // The goods name selected in the name combo's list (else its text).
    QString SelectedGoodsName() const;

    StockDirection direction_;
    VoucherFormIds ids_;
    AppState& state_;
    std::function<void()> showReportView_;
    std::unique_ptr<StockLedger> ledger_;
    // The key of the line being posted: kept while the same line is sent again after a failure.
    PostingKeyKeeper postingKeys_;

    std::vector<PartnerEntry> partners_;
    std::vector<GoodsEntry> goods_;
    std::vector<SearchKeys> goodsKeys_;  // of each goods, made once when the list is read
    std::vector<size_t> listedGoods_;    // the goods of each type-ahead candidate
    bool allGoods_ = false;              // the lists hold every category's goods (全部)
    bool loadedVoucher_ = false;
    VoucherValue openVoucher_;
    class VoucherTableModel* model_ = nullptr;

    QPlainTextEdit* hint_ = nullptr;
    QLineEdit* loadNumber_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    QPushButton* newVoucherButton_ = nullptr;
    QDateEdit* date_ = nullptr;
    QComboBox* mode_ = nullptr;
    QComboBox* partner_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* goodsName_ = nullptr;
    QComboBox* goodsCode_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLineEdit* unit_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* operator_ = nullptr;
    QComboBox* person1_ = nullptr;
    QComboBox* approver_ = nullptr;
    QLineEdit* voucher_ = nullptr;
    QLineEdit* remark_ = nullptr;
    QTableView* list_ = nullptr;
    QPushButton* postButton_ = nullptr;
    QPushButton* undoButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QLabel* status_ = nullptr;
    QLineEdit* barcode_ = nullptr;
    ui::ScanKeyWatcher scanWatcher_;
    ui::CAutoCombo nameAuto_;
    ui::CAutoCombo codeAuto_;

    // Grid positions of the shared fields, for the direction's own fields.
    static constexpr int kFieldRowPrice = 2, kFieldRowStaff = 3, kFieldRowRemark = 4;

    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Scanning (StockVoucherScan.cpp): the goods with the code fill the line, or the line's
    // quantity grows by one when they are already on it; an unknown code only signals.
    void OnScan(const QString& code);
    void TakeScannedGoods(const GoodsEntry& goods);
    void SignalUnknownCode(const QString& code);
    // Remembered choices (StockVoucherScan.cpp).
    void ApplyRememberedChoices();
    void RememberChoices();

    // The goods choice (StockVoucherGoods.cpp): the name and code lists of the chosen category,
    // or of every category under 全部, the type-ahead over names, pinyin and codes, and the goods
    // taken from them.
    void MakeGoodsKeys();
    void AddAllCategoriesItem();
    bool AllCategoriesChosen() const;
    void ShowAllCategoriesAgain();
    void TakeGoods(const GoodsEntry& goods);

    void BuildControls();
    void BuildList();
    void OpenForm();
    void RefillGoods();
    void TakeGoodsByName(const QString& name);
    void TakeGoodsByCode(const QString& code);
    void RecomputeAmount();
    void OnTypeAhead(int tag);
    void OnUndo();
    void OnLoad();
    void OnNewVoucher();
    void OnClose();
    // The voucher changed: the list shows it again, nothing selected.
    void ShowVoucher();
    bool IsTotalsRow(int row) const;
    void CentreOverOwner();

    // The goods the last scan put on the line, while the line is not posted.
    std::string scannedCategory_, scannedName_;
    QString quantityNote_;  // what the quantity's arithmetic took, for the status line
};

// Gives a read-only edit the look of a shown value.
void MarkShownOnly(QLineEdit* edit);
// A right-aligned field label that gives its field the focus through its shortcut.
QLabel* FieldLabel(const QString& text, QWidget* buddy);
// Adds an entry to a drop-down list kept in GBK byte order, in its place (after equal entries).
void AddSortedItem(QComboBox* combo, const QString& text);

}  // namespace kestrel
