#pragma once
// 打印格式设置: which optional columns the printed stock-in and stock-out vouchers show. Thin
// over LoadPrintItems / SavePrintItems.
#include <QDialog>

#include "core/print/PrintFormat.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace kestrel {

struct AppState;

class CPrintFormatDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IdDialog = 170;

    explicit CPrintFormatDlg(AppState& state, QWidget* parent = nullptr);

    // 0 入库单, 1 出库单, -1 none chosen.
    void ChooseKind(int kind);
    int ChosenKind() const { return kind_; }
    // The right list's check states.
    PrintItems CheckedItems() const;
    void SetChecked(int item, bool on);
    void OnSave();

    QTreeWidget* KindList() const { return kinds_; }
    QTreeWidget* ItemList() const { return items_; }

private:
    AppState& state_;
    int kind_ = -1;
    QPlainTextEdit* hint_ = nullptr;
    QTreeWidget* kinds_ = nullptr;
    QTreeWidget* items_ = nullptr;
    QLabel* caption_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace kestrel
