#pragma once
// 关于 (dialog 100): product name, version and an OK button.
#include <QDialog>

namespace kestrel {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds { kDialogId = 100, kProduct = 1001, kVersion = 1002, kOk = 1 };
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace kestrel
