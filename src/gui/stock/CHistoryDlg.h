#pragma once
// 历史记录: drops a whole month of stock-in or stock-out journals. Modal; administrator only.
#include <QDialog>

#include "core/data/JournalTables.h"

class QListWidget;

namespace kestrel {

struct AppState;

class CHistoryDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        IDC_IN_MONTHS = 1165,
        IDC_OUT_MONTHS = 1166,
        IDC_IN_DELETE = 1167,
        IDC_OUT_DELETE = 1168,
        IDC_CLOSE = 1,
    };

    explicit CHistoryDlg(AppState& state, QWidget* parent = nullptr);

    void FillLists();
    void OnDelete(StockDirection direction);

private:
    QListWidget* List(StockDirection direction) const;

    AppState& state_;
    QListWidget* in_ = nullptr;
    QListWidget* out_ = nullptr;
};

}  // namespace kestrel
