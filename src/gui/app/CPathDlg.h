#pragma once
// 工作路径配置 (dialog 168): where the database is when there is none yet. The user makes a new
// local database, or the demo shop, in the user's data folder ($XDG_DATA_HOME/kestrel, shown) or
// in a folder of their choice, or points this machine, as a client, at a database file elsewhere
// or at a database server (host, port, database, user).
// A server is kept in setup.ini Path as its connection text (core/app/ServerAddress.h); no password
// is asked for here or written there.
#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace kestrel {

struct AppState;
class IniFile;

class CPathDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlIds {
        IdDialog = 168,
        IdDatabaseFile = 1185,
        IdBrowse = 1184,    // 本机设置为客户端
        IdNewLocal = 1186,  // 新建本地数据库
        IdHint = 1187,
        IdSharedFile = 1188,  // 共享的数据库文件
        IdServer = 1189,      // 数据库服务器
        IdServerHost = 1190,
        IdServerPort = 1191,
        IdServerDatabase = 1192,
        IdServerUser = 1193,
        IdServerNote = 1194,
        IdLocalFolder = 1195,   // where the new database goes (a label)
        IdDemo = 1196,          // 新建演示数据库
        IdChooseFolder = 1197,  // 选择文件夹…
        IdOk = 1,
        IdCancel = 2,
    };
    // ClientPath: a database file elsewhere; ServerPath: a database server. Either way the
    // configured database path (and setup.ini Path) holds it.
    enum class Outcome { Cancelled, ClientPath, ServerPath, NewLocalDatabase };

    CPathDlg(AppState& state, IniFile& ini, QWidget* parent = nullptr);

    Outcome Result() const { return outcome_; }
    // The database file that 新建本地数据库 or 新建演示数据库 makes (and made, once accepted).
    QString NewDatabasePath() const { return newDatabase_; }

private:
    void OnBrowse();
    void OnNewLocal();
    void OnDemo();
    void OnChooseFolder();
    void ShowNewDatabasePath();
    bool NewDatabaseIsFree();
    void AcceptNewDatabase(const QString& what);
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
    QLabel* localFolder_ = nullptr;
    QString newDatabase_;
    Outcome outcome_ = Outcome::Cancelled;
};

// The command-line tool that makes the demo shop: beside the program, else the build tree's,
// else the first on PATH; empty when there is none.
QString FindAdminTool();

// A database file path that names a regular file this process can open for writing.
bool IsWritableDatabaseFile(const QString& path);

}  // namespace kestrel
