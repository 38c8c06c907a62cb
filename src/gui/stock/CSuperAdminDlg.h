#pragma once
// 超级管理: finds single journal lines and deletes them, lists stock lines and changes or
// deletes them; every change is logged in the same transaction. Modal; administrator only.
#include <QDialog>
#include <map>
#include <string>

#include "core/stock/Maintenance.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kestrel {

struct AppState;
class CReportList;

class CSuperAdminDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        IDC_IN = 1169,
        IDC_OUT = 1170,
        IDC_DATE = 1218,
        IDC_GOODS_TEXT = 1219,
        IDC_JOURNAL_SEARCH = 1173,
        IDC_JOURNAL_LIST = 1174,
        IDC_JOURNAL_DELETE = 1176,
        IDC_CATEGORY_TEXT = 1220,
        IDC_STOCK_GOODS_TEXT = 1221,
        IDC_CATEGORY_SEARCH = 1222,
        IDC_GOODS_SEARCH = 1223,
        IDC_ALL = 1224,
        IDC_STOCK_LIST = 1175,
        IDC_CATEGORY = 1203,
        IDC_GOODS = 1177,
        IDC_BATCH = 1280,
        IDC_QUANTITY = 1179,
        IDC_VALUE = 1180,
        IDC_CHANGE = 1181,
        IDC_DELETE = 1182,
        IDC_LOG = 1300,  // opens the operation log
        IDC_CLOSE = 1,
    };

    explicit CSuperAdminDlg(AppState& state, QWidget* parent = nullptr);

    void OnJournalSearch();
    void OnJournalDelete();
    enum class StockFilter { Category, Goods, All };
    void OnStockSearch(StockFilter filter);
    void OnStockRowChosen(int row);
    void OnChangeStock();
    void OnDeleteStock();
    void OnShowLog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeDefaultOnFocus(QWidget* field, QPushButton* button);

    AppState& state_;
    QRadioButton* in_ = nullptr;
    QRadioButton* out_ = nullptr;
    QDateEdit* date_ = nullptr;
    QLineEdit* goodsText_ = nullptr;
    CReportList* journal_ = nullptr;
    QLineEdit* categoryText_ = nullptr;
    QLineEdit* stockGoodsText_ = nullptr;
    CReportList* stock_ = nullptr;
    QLineEdit* category_ = nullptr;
    QLineEdit* goods_ = nullptr;
    QLineEdit* batch_ = nullptr;
    QLineEdit* quantity_ = nullptr;
    QLineEdit* value_ = nullptr;
    std::string journalTable_;  // the month table of the last journal search
    // The stored values behind the stock list's rows, by line number: a field the user leaves
    // as shown is saved as stored, never as its rounded text.
    std::map<long, StockLineRow> stockLines_;
    QString shownQuantity_, shownValue_;  // the editor's texts as filled from the chosen row
    long chosenNo_ = -1;                  // the line number of that row
    std::vector<std::pair<QWidget*, QPushButton*>> defaults_;
};

}  // namespace kestrel
