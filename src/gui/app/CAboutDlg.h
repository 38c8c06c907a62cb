#pragma once
// 关于 (dialog 100): product name, version and an OK button.
#include <QDialog>

namespace kestrel {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds { IdDialog = 100, IdProduct = 1001, IdVersion = 1002, IdOk = 1 };
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace kestrel
