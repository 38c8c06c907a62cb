/*
 * Lets the user settle which database file the program uses, either one chosen elsewhere or a new
 * one in the current folder. The constructor builds the form and connects its buttons to the
 * handlers. Browsing only fills in the path field; confirming checks that path, saves it to the
 * settings file and puts it in the shared application state. Making a new database touches neither
 * of these and is reported through the outcome alone. The caller reads the outcome after the
 * dialog closes, and it stays Cancelled unless one of the two ways succeeds.
 */
#include "app/CPathDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/AppState.h"
#include "app/Settings.h"
#include "data/Schema.h"
#include "ui/ControlId.h"
#include "ui/MessageService.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;

// Looks only at the file's kind and access, not at its contents, so a writable file that is no
// database passes too. Folders fail the isFile test.
bool IsWritableDatabaseFile(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Opened for reading and writing without creating or truncating, as another machine's
    // program would open it.
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "r+b");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// Keeps references to the state and the settings file, so both must outlive the dialog. The
// widgets are owned by their Qt parents and need no deletion here.
CPathDlg::CPathDlg(AppState& state, IniFile& ini, QWidget* parent)
    : QDialog(parent), state_(state), ini_(ini) {
    setWindowTitle(QStringLiteral("工作路径配置"));
    setProperty("dialogId", static_cast<int>(kDialogId));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* hint = new QLabel(
        QStringLiteral("当前文件夹中没有数据库文件 Depot.mdb。\n"
                       "第一次使用本软件时，请点击“新建本地数据库”；\n"
                       "数据库放在其它计算机上时，请点击“本机设置为客户端”，选择该数据库文件。"),
        this);
    SetControlId(hint, kHint);

    auto* group = new QGroupBox(QStringLiteral("客户端设置"), this);
    path_ = new QLineEdit(group);
    path_->setMinimumWidth(300);
    SetControlId(path_, kDatabaseFile);
    auto* browse = new QPushButton(QStringLiteral("本机设置为客户端"), group);
    SetControlId(browse, kBrowse);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("数据库文件："), group), 0, 0);
    grid->addWidget(path_, 0, 1);
    grid->addWidget(browse, 0, 2);

    auto* local = new QGroupBox(QStringLiteral("本机设置"), this);
    auto* newLocal = new QPushButton(QStringLiteral("新建本地数据库"), local);
    SetControlId(newLocal, kNewLocal);
    auto* localText = new QLabel(
        QStringLiteral("在当前文件夹中新建数据库 Depot.mdb，本机以单机方式使用。"), local);
    localText->setWordWrap(true);
    auto* localRow = new QHBoxLayout(local);
    localRow->addWidget(newLocal);
    localRow->addWidget(localText, 1);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    SetControlId(ok, kOk);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(cancel, kCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(hint);
    layout->addWidget(local);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Follows the order on screen, where the local group stands above the client group although it
    // is created after it.
    setTabOrder(newLocal, path_);
    setTabOrder(path_, browse);
    setTabOrder(browse, ok);
    setTabOrder(ok, cancel);

    connect(browse, &QPushButton::clicked, this, &CPathDlg::OnBrowse);
    connect(newLocal, &QPushButton::clicked, this, &CPathDlg::OnNewLocal);
    connect(ok, &QPushButton::clicked, this, &CPathDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    newLocal->setFocus();
}

void CPathDlg::OnBrowse() {
    const QString chosen = MessageService::ChooseOpenFile(
        this, QStringLiteral("打开"), QDir::current().filePath(QString::fromUtf8(kLocalDatabase)),
        QStringLiteral("数据库文件 (*.mdb)"));
    if (chosen.isEmpty())
        return;
    // Made absolute so that the saved path does not depend on the current folder of a later run.
    // Nothing is checked or saved until OnOk.
    path_->setText(QFileInfo(chosen).absoluteFilePath());
}

void CPathDlg::OnNewLocal() {
    const QString path = QDir::current().filePath(QString::fromUtf8(kLocalDatabase));
    // An existing file is never replaced: the user gets a warning and the dialog stays open.
    if (QFileInfo::exists(path)) {
        MessageService::Warn(this, QStringLiteral("当前文件夹中已经有数据库文件 Depot.mdb，"
                                                  "但它无法读取，请检查该文件！"));
        return;
    }
    std::string error;
    if (!CreateNewDatabase(QFile::encodeName(path).toStdString(), &error)) {
        MessageService::Warn(
            this, QStringLiteral("新建数据库失败！\n%1").arg(QString::fromStdString(error)));
        return;
    }
    MessageService::Inform(this, QStringLiteral("已在当前文件夹中新建数据库 Depot.mdb。\n"
                                                "请以“管理员”登陆，初始密码为空。"));
    // Set before accept() closes the dialog, so that Result() is right as soon as the caller goes
    // on.
    outcome_ = Outcome::NewLocalDatabase;
    accept();
}

void CPathDlg::OnOk() {
    const QString path = path_->text();
    // Tests the text as typed, since the field can also be edited by hand. On failure the dialog
    // stays open for another try.
    if (!IsWritableDatabaseFile(path)) {
        MessageService::Warn(this, QStringLiteral("文件配置有误，不存在或不可写！"));
        return;
    }
    // A failed save is no reason to stop: the user is warned, and the path still takes effect
    // through the state below.
    if (!ini_.Set(ini::kSection, ini::kPath, path.toStdString())) {
        MessageService::Warn(this,
                             QStringLiteral("配置文件 %1 无法写入，本次设置只在这次运行中有效！")
                                 .arg(QString::fromStdString(ini_.Path())));
    }
    state_.configuredPath = path.toStdString();
    outcome_ = Outcome::ClientPath;
    accept();
}

}  // namespace kestrel
