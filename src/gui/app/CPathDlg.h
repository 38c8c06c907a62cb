#pragma once
// 工作路径配置 (dialog 168): where the database is when there is no local "Depot.mdb". The
// user either points this machine, as a client, at a database file elsewhere or at a database
// server (host, port, database, user), or makes a new local database in the current folder.
// A server is kept in setup.ini Path as its connection text (core/app/ServerAddress.h); no password
// is asked for here or written there.
#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace kestrel {

struct AppState;
class IniFile;

class CPathDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        kDialogId = 168,
        kDatabaseFile = 1185,
        kBrowse = 1184,    // 本机设置为客户端
        kNewLocal = 1186,  // 新建本地数据库
        kHint = 1187,
        kSharedFile = 1188,  // 共享的数据库文件
        kServer = 1189,      // 数据库服务器
        kServerHost = 1190,
        kServerPort = 1191,
        kServerDatabase = 1192,
        kServerUser = 1193,
        kServerNote = 1194,
        kOk = 1,
        kCancel = 2,
    };
    // ClientPath: a database file elsewhere; ServerPath: a database server. Either way the
    // configured database path (and setup.ini Path) holds it.
    enum class Outcome { Cancelled, ClientPath, ServerPath, NewLocalDatabase };

    CPathDlg(AppState& state, IniFile& ini, QWidget* parent = nullptr);

    Outcome Result() const { return outcome_; }
    // The local database file made by 新建本地数据库, relative to the current folder.
    static constexpr const char* kLocalDatabase = "Depot.mdb";

private:
    void OnBrowse();
    void OnNewLocal();
    void OnOk();
    void OnServerOk();
    void ShowChoice();
    bool KeepPath(const QString& path);

    AppState& state_;
    IniFile& ini_;
    QLineEdit* path_ = nullptr;
    QRadioButton* sharedFile_ = nullptr;
    QRadioButton* server_ = nullptr;
    QWidget* browse_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* database_ = nullptr;
    QLineEdit* user_ = nullptr;
    Outcome outcome_ = Outcome::Cancelled;
};

// A database file path that names a regular file this process can open for writing.
bool IsWritableDatabaseFile(const QString& path);

}  // namespace kestrel
