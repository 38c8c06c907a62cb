#pragma once
// 工作路径配置 (dialog 168): where the database is when there is no local "Depot.mdb". The
// user either points this machine, as a client, at a database file elsewhere, or makes a new
// local database in the current folder.
#include <QDialog>

class QLineEdit;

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
        kOk = 1,
        kCancel = 2,
    };
    enum class Outcome { Cancelled, ClientPath, NewLocalDatabase };

    CPathDlg(AppState& state, IniFile& ini, QWidget* parent = nullptr);

    Outcome Result() const { return outcome_; }
    // The local database file made by 新建本地数据库, relative to the current folder.
    static constexpr const char* kLocalDatabase = "Depot.mdb";

private:
    void OnBrowse();
    void OnNewLocal();
    void OnOk();

    AppState& state_;
    IniFile& ini_;
    QLineEdit* path_ = nullptr;
    Outcome outcome_ = Outcome::Cancelled;
};

// A database file path that names a regular file this process can open for writing.
bool IsWritableDatabaseFile(const QString& path);

}  // namespace kestrel
