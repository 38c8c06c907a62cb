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
        IdInMonths = 1165,
        IdOutMonths = 1166,
        IdInDelete = 1167,
        IdOutDelete = 1168,
        IdClose = 1,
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
