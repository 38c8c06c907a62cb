/*
 * Asks where the database is and ends with a usable one or a cancel. There are four ways: create
 * an empty database, create a demo one, name a shared file, or name a PostgreSQL server. Creating
 * works on newDatabase_, which starts at the default place and follows the chosen folder; the
 * other two are checked when 确定 is pressed. Each success sets outcome_ before accept(), so the
 * caller can tell what was chosen. KeepPath records the choice in the state and in setup.ini,
 * while a failure shows a message and leaves the dialog open.
 */
#include "gui/app/CPathDlg.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cstdio>

#include "core/app/ServerAddress.h"
#include "core/app/Settings.h"
#include "core/common/AppState.h"
#include "core/data/Schema.h"
#include "gui/app/UserPaths.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;

// True only for an existing regular file that this process can open for both reading and writing.
// An empty path, a folder or a missing file gives false. The content is not looked at.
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

CPathDlg::CPathDlg(AppState& state, IniFile& ini, QWidget* parent)
    : QDialog(parent), state_(state), ini_(ini) {
    setWindowTitle(QStringLiteral("工作路径配置"));
    setProperty("dialogId", static_cast<int>(IdDialog));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* hint = new QLabel(
        QStringLiteral("还没有数据库文件 Depot.mdb。\n"
                       "第一次使用本软件时，请点击“新建本地数据库”，或点击“新建演示数据库”试用；\n"
                       "数据库放在其它计算机上时，请点击“本机设置为客户端”，选择该数据库文件；\n"
                       "使用数据库服务器时，请填写服务器、端口、数据库和用户名。"),
        this);
    SetControlId(hint, IdHint);

    auto* group = new QGroupBox(QStringLiteral("客户端设置"), this);
    // Both radio buttons have group as parent, which makes them exclusive: checking one unchecks
    // the other.
    sharedFile_ = new QRadioButton(QStringLiteral("共享的数据库文件"), group);
    SetControlId(sharedFile_, IdSharedFile);
    sharedFile_->setChecked(true);
    path_ = new QLineEdit(group);
    path_->setMinimumWidth(300);
    SetControlId(path_, IdDatabaseFile);
    auto* browse = new QPushButton(QStringLiteral("本机设置为客户端"), group);
    SetControlId(browse, IdBrowse);
    // Kept as a member because ShowChoice greys the button together with the path field.
    browse_ = browse;

    server_ = new QRadioButton(QStringLiteral("数据库服务器（PostgreSQL）"), group);
    SetControlId(server_, IdServer);
    host_ = new QLineEdit(group);
    SetControlId(host_, IdServerHost);
    host_->setPlaceholderText(QStringLiteral("主机名、IP 地址或套接字文件夹"));
    port_ = new QLineEdit(QString::number(kDefaultServerPort), group);
    SetControlId(port_, IdServerPort);
    // Five digits are enough for the highest port, 65535; the width below leaves room for six and
    // the frame.
    port_->setMaxLength(5);
    port_->setFixedWidth(port_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    database_ = new QLineEdit(group);
    SetControlId(database_, IdServerDatabase);
    user_ = new QLineEdit(group);
    SetControlId(user_, IdServerUser);
    auto* note = new QLabel(QStringLiteral("密码不在这里填写，也不写入配置文件：每位用户登录时用"
                                           "自己的密码（旧的设置 DatabasePassword 或密码文件 "
                                           "~/.pgpass 仍然有效）。"),
                            group);
    note->setWordWrap(true);
    SetControlId(note, IdServerNote);

    auto* grid = new QGridLayout(group);
    // Column 0 is the indent: the radio buttons start in it, and their fields start in column 1
    // beneath them.
    grid->setColumnMinimumWidth(0, 18);
    grid->addWidget(sharedFile_, 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("数据库文件："), group), 1, 1);
    grid->addWidget(path_, 1, 2, 1, 3);
    grid->addWidget(browse, 1, 5);
    grid->addWidget(server_, 2, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("服务器："), group), 3, 1);
    grid->addWidget(host_, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("端口："), group), 3, 3);
    grid->addWidget(port_, 3, 4);
    grid->addWidget(new QLabel(QStringLiteral("数据库："), group), 4, 1);
    grid->addWidget(database_, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("用户名："), group), 5, 1);
    grid->addWidget(user_, 5, 2);
    grid->addWidget(note, 6, 1, 1, 5);
    grid->setColumnStretch(2, 1);

    auto* local = new QGroupBox(QStringLiteral("本机设置"), this);
    auto* newLocal = new QPushButton(QStringLiteral("新建本地数据库"), local);
    SetControlId(newLocal, IdNewLocal);
    auto* demo = new QPushButton(QStringLiteral("新建演示数据库"), local);
    SetControlId(demo, IdDemo);
    auto* chooseFolder = new QPushButton(QStringLiteral("选择文件夹…"), local);
    SetControlId(chooseFolder, IdChooseFolder);
    localFolder_ = new QLabel(local);
    localFolder_->setWordWrap(true);
    localFolder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetControlId(localFolder_, IdLocalFolder);
    auto* localGrid = new QGridLayout(local);
    localGrid->addWidget(newLocal, 0, 0);
    localGrid->addWidget(demo, 0, 1);
    localGrid->addWidget(chooseFolder, 0, 2);
    localGrid->setColumnStretch(3, 1);
    localGrid->addWidget(localFolder_, 1, 0, 1, 4);
    // Must be set before ShowNewDatabasePath, which builds its text from it.
    newDatabase_ = DefaultDatabaseFile();
    ShowNewDatabasePath();

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    SetControlId(ok, IdOk);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(cancel, IdCancel);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(newLocal, demo);
    setTabOrder(demo, chooseFolder);
    setTabOrder(chooseFolder, sharedFile_);
    setTabOrder(sharedFile_, path_);
    setTabOrder(path_, browse);
    setTabOrder(browse, server_);
    setTabOrder(server_, host_);
    setTabOrder(host_, port_);
    setTabOrder(port_, database_);
    setTabOrder(database_, user_);
    setTabOrder(user_, ok);
    setTabOrder(ok, cancel);

    connect(browse, &QPushButton::clicked, this, &CPathDlg::OnBrowse);
    connect(newLocal, &QPushButton::clicked, this, &CPathDlg::OnNewLocal);
    connect(demo, &QPushButton::clicked, this, &CPathDlg::OnDemo);
    connect(chooseFolder, &QPushButton::clicked, this, &CPathDlg::OnChooseFolder);
    connect(ok, &QPushButton::clicked, this, &CPathDlg::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // One connection is enough, because choosing either radio button toggles sharedFile_.
    connect(sharedFile_, &QRadioButton::toggled, this, &CPathDlg::ShowChoice);
    // sharedFile_ was checked before the signal was connected, so the first greying needs a direct
    // call.
    ShowChoice();
    newLocal->setFocus();
}

// The fields of the choice not taken are greyed out.
void CPathDlg::ShowChoice() {
    // Greyed fields keep their text, so switching to the other choice and back loses nothing.
    const bool file = sharedFile_->isChecked();
    path_->setEnabled(file);
    browse_->setEnabled(file);
    for (QLineEdit* edit : {host_, port_, database_, user_}) edit->setEnabled(!file);
}

void CPathDlg::OnBrowse() {
    const QString chosen = MessageService::ChooseOpenFile(
        this, QStringLiteral("打开"), QDir::current().filePath(QStringLiteral("Depot.mdb")),
        QStringLiteral("数据库文件 (*.mdb)"));
    if (chosen.isEmpty())
        return;
    // Only fills the field; OnOk does the checking. An absolute path does not depend on the folder
    // the program is started from.
    path_->setText(QFileInfo(chosen).absoluteFilePath());
}

void CPathDlg::ShowNewDatabasePath() {
    localFolder_->setText(QStringLiteral("在本机新建数据库，本机以单机方式使用。数据库文件：\n%1")
                              .arg(QDir::toNativeSeparators(newDatabase_)));
}

void CPathDlg::OnChooseFolder() {
    const QString folder = MessageService::ChooseFolder(this, QStringLiteral("选择数据库文件夹"),
                                                        QFileInfo(newDatabase_).absolutePath());
    if (folder.isEmpty())
        return;
    // The user picks just the folder and the file name is fixed: /srv/shop gives
    // /srv/shop/Depot.mdb. Nothing is created until one of the two creating buttons is pressed.
    newDatabase_ = QDir(folder).filePath(QStringLiteral("Depot.mdb"));
    ShowNewDatabasePath();
}

// A new database never replaces a file, and its folder is made when it is missing.
bool CPathDlg::NewDatabaseIsFree() {
    // Shared by OnNewLocal and OnDemo, which stop when it returns false, after it has told the
    // user why.
    if (QFileInfo::exists(newDatabase_)) {
        MessageService::Warn(this, QStringLiteral("%1 已经存在，但无法读取，请检查该文件！")
                                       .arg(QDir::toNativeSeparators(newDatabase_)));
        return false;
    }
    const QString folder = QFileInfo(newDatabase_).absolutePath();
    // mkpath makes missing parent folders as well and succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        MessageService::Warn(this, QStringLiteral("新建数据库失败！\n文件夹 %1 无法建立。")
                                       .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    return true;
}

// The new database is the one this and every later start opens: in the user's data folder it
// is found there; elsewhere setup.ini Path names it.
void CPathDlg::AcceptNewDatabase(const QString& what) {
    // Absolute paths are compared, so a different way of writing the same place does not count as
    // another one.
    if (QFileInfo(newDatabase_).absoluteFilePath() !=
        QFileInfo(DefaultDatabaseFile()).absoluteFilePath())
        KeepPath(newDatabase_);
    // Passing both values to one arg call fills them in a single pass, so a path that itself
    // contains "%1" is left as it is.
    MessageService::Inform(this, QStringLiteral("已新建%1：\n%2\n请以“管理员”登录，初始密码为空。")
                                     .arg(what, QDir::toNativeSeparators(newDatabase_)));
    // The demo database ends with this outcome too; only the wording of the message tells them
    // apart.
    outcome_ = Outcome::NewLocalDatabase;
    accept();
}

void CPathDlg::OnNewLocal() {
    if (!NewDatabaseIsFree())
        return;
    std::string error;
    // encodeName turns the path into the bytes the file system uses, so names outside ASCII reach
    // the right file.
    if (!CreateNewDatabase(QFile::encodeName(newDatabase_).toStdString(), &error)) {
        MessageService::Warn(
            this, QStringLiteral("新建数据库失败！\n%1").arg(QString::fromStdString(error)));
        return;
    }
    AcceptNewDatabase(QStringLiteral("数据库"));
}

// Looks beside the running program first, then at the path set by the build if there is one, and
// last in the PATH folders. The result is empty when none of them has an executable tool.
QString FindAdminTool() {
    const QString beside =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kestrel-admin"));
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef KESTREL_BUILD_ADMIN_TOOL
    if (QFileInfo(QStringLiteral(KESTREL_BUILD_ADMIN_TOOL)).isExecutable())
        return QStringLiteral(KESTREL_BUILD_ADMIN_TOOL);
#endif
    return QStandardPaths::findExecutable(QStringLiteral("kestrel-admin"));
}

// The demo shop is made by the command-line tool (the same code as kestrel-admin demo) into a
// file of its own beside the target, which takes the target's name only once it is complete.
void CPathDlg::OnDemo() {
    if (!NewDatabaseIsFree())
        return;
    const QString tool = FindAdminTool();
    if (tool.isEmpty()) {
        MessageService::Warn(this, QStringLiteral("新建演示数据库失败！\n找不到 kestrel-admin。"));
        return;
    }
    // For Depot.mdb this is Depot.mdb.demo-new in the same folder, so the final rename stays
    // within one file system. A leftover from an earlier run is removed first.
    const QString partial = newDatabase_ + QStringLiteral(".demo-new");
    QFile::remove(partial);
    QProcess process;
    // Error output is joined to normal output, so the tool's own words can appear in the failure
    // message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    process.start(tool, {QStringLiteral("demo"), partial});
    // Waits up to 600000 ms, ten minutes, and blocks the window meanwhile, hence the wait cursor.
    // It also returns false when the tool could not be started.
    const bool finished = process.waitForFinished(10 * 60 * 1000);
    QApplication::restoreOverrideCursor();
    const QString output = QString::fromUtf8(process.readAll()).trimmed();
    // The order matters: the rename is tried only after a normal exit with code 0. QFile::rename
    // does not overwrite, so a target that has appeared in the meantime also ends here as a
    // failure.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !QFile::rename(partial, newDatabase_)) {
        process.kill();
        QFile::remove(partial);
        // When the tool printed nothing, for instance because it never started, the process error
        // is shown instead.
        MessageService::Warn(this, QStringLiteral("新建演示数据库失败！\n%1")
                                       .arg(output.isEmpty() ? process.errorString() : output));
        return;
    }
    AcceptNewDatabase(QStringLiteral("演示数据库"));
}

void CPathDlg::OnOk() {
    // The chosen radio button decides; the fields of the other choice are not read.
    if (server_->isChecked()) {
        OnServerOk();
        return;
    }
    const QString path = path_->text();
    if (!IsWritableDatabaseFile(path)) {
        MessageService::Warn(this, QStringLiteral("文件配置有误，不存在或不可写！"));
        return;
    }
    KeepPath(path);
    outcome_ = Outcome::ClientPath;
    accept();
}

void CPathDlg::OnServerOk() {
    ServerAddress address;
    const ServerAddressError error =
        MakeServerAddress(host_->text().toStdString(), port_->text().toStdString(),
                          database_->text().toStdString(), user_->text().toStdString(), &address);
    if (error != ServerAddressError::None) {
        MessageService::Warn(this, QString::fromStdString(ServerAddressMessage(error)));
        // Leads the user to the field at fault: a bad port selects the port text, ready to be
        // typed over. Errors without a field of their own go to the host.
        QLineEdit* field = error == ServerAddressError::BadPort         ? port_
                           : error == ServerAddressError::EmptyDatabase ? database_
                           : error == ServerAddressError::EmptyUser     ? user_
                                                                        : host_;
        field->setFocus();
        field->selectAll();
        return;
    }
    // Like a database file, a server is taken only when it can be used: it is connected to with
    // the DatabasePassword setting (else the password file) and must hold a database of ours.
    const std::string text = ServerText(address);
    const std::string unusable = ServerDatabaseProblem(text, state_.databasePassword);
    if (!unusable.empty()) {
        MessageService::Warn(this, QStringLiteral("无法使用这个数据库服务器！\n") +
                                       QString::fromStdString(unusable));
        return;
    }
    KeepPath(QString::fromStdString(text));
    outcome_ = Outcome::ServerPath;
    accept();
}

// Writes [Settings] Path and keeps it as the configured database path; a setup.ini that cannot
// be written is said, and the path still holds for this run.
bool CPathDlg::KeepPath(const QString& path) {
    // Set before the file is written, so the path holds for this run even if writing fails. The
    // callers go on to accept() either way.
    state_.configuredPath = path.toStdString();
    if (ini_.Set(ini::kSection, ini::kPath, state_.configuredPath))
        return true;
    MessageService::Warn(this, QStringLiteral("配置文件 %1 无法写入，本次设置只在这次运行中有效！")
                                   .arg(QString::fromStdString(ini_.Path())));
    return false;
}

}  // namespace kestrel
