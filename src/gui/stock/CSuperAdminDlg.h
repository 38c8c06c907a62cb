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
        IdIn = 1169,
        IdOut = 1170,
        IdDate = 1218,
        IdGoodsText = 1219,
        IdJournalSearch = 1173,
        IdJournalList = 1174,
        IdJournalDelete = 1176,
        IdCategoryText = 1220,
        IdStockGoodsText = 1221,
        IdCategorySearch = 1222,
        IdGoodsSearch = 1223,
        IdAll = 1224,
        IdStockList = 1175,
        IdCategory = 1203,
        IdGoods = 1177,
        IdBatch = 1280,
        IdQuantity = 1179,
        IdValue = 1180,
        IdChange = 1181,
        IdDelete = 1182,
        IdLog = 1300,  // opens the operation log
        IdClose = 1,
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
