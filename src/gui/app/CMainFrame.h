#pragma once
// The main window: menu 130, toolbar 142, the information bar, the status bar and a splitter
// with the navigation bar on the left and the report view or the chart view on the right.
// Every command of the menus, the toolbar and the navigation bar comes through OnCommand,
// which checks the login user's right first. Creating the window brings older database files
// up to date and loads the main window's settings.
#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/print/PrintableSource.h"

class QLabel;
class QSplitter;
class QStackedWidget;
class QToolBar;

namespace kestrel {

struct AppState;
struct FormContext;
class IniFile;
class CDepotView;
class CGraphView;
class CInfoBar;
struct CommandInfo;

namespace ui {
class CGfxOutBarCtrl;
}
class KeyboardLocks;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    enum PaneType { kReportPane = 1, kChartPane = 2 };
    static constexpr int kNavigationNotify = 0x464;
    static constexpr int kPaneIdealWidth = 130;
    static constexpr int kPaneMinimumWidth = 100;

    CMainFrame(AppState& state, IniFile& ini, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Shows the report view (1) or the chart view (2) in the right-hand pane. Both views are made
    // with the window and live as long as it; the hidden one keeps what it showed. Any other
    // type counts as 1.
    bool ShowRightPane(int type);
    int RightPaneType() const { return paneType_; }
    CDepotView* ReportView() const;
    CGraphView* ChartView() const;
    CInfoBar* InfoBar() const { return infoBar_; }
    ui::CGfxOutBarCtrl* NavigationBar() const { return navBar_; }
    QSplitter* Splitter() const { return splitter_; }
    QToolBar* ToolBar() const { return toolBar_; }

    // A menu, toolbar or navigation command: rights check, then its action.
    void OnCommand(int commandId);
    // A navigation item clicked: its command runs as the menu's does, once the bar's click has
    // returned (a form or a dialog it opens then starts from a quiet bar).
    void RunNavigationItem(int folder, int item);
    int LastNavFolder() const { return lastNavFolder_; }
    int LastNavItem() const { return lastNavItem_; }

    // Whether a command can run now (it has an action); commands without one are shown
    // disabled.
    bool IsCommandAvailable(int commandId) const;
    QAction* Action(int commandId) const;
    // Enables the actions and navigation items that can run now. Called when what they depend
    // on changes: the pane, the focus, the report or chart shown, a form opened or closed, the
    // operator, a menu about to show.
    void UpdateCommandStates();

    // What 打印, 打印预览, 导出为PDF and 导出到Excel act on: the source the user worked in last (a
    // stock or partner form made active, the view of a pane clicked, typed into, switched to or
    // given a new report or chart), or the view of the pane shown once that source is gone.
    // Coming back to the main window (to reach its menu or toolbar) leaves the source as it was.
    // Null only without views.
    PrintableSource* ActiveSource() const;
    // The source a source command goes to: 导出到Excel of a source with nothing to export (a
    // voucher, a card) exports the view of the pane shown.
    PrintableSource* SourceFor(int commandId) const;

    // The state of the keyboard's lock keys that the status bar shows.
    const KeyboardLocks* Locks() const { return locks_; }

    void UpdateTitle();
    static QString TitleFor(const QString& loginName);

    // The messages window creation showed (upgrade steps), in order.
    const std::vector<std::string>& CreationMessages() const { return creationMessages_; }

    // How URLs are opened and helper programs started (the desktop by default; tests replace
    // them). The starter gets the program and its arguments.
    std::function<bool(const QUrl&)> openUrl;
    std::function<bool(const QString&, const QStringList&)> startProgram;

    // The context handed to the forms' openers; its view follows the right-hand pane.
    FormContext& Context() { return *context_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Clicks and keyboard focus in the views make them the active source.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateClientArea();
    void LoadSettings();
    void LayOutSplitter();
    CDepotView* MakeReportView();
    CGraphView* MakeChartView();
    PrintableSource* ShownPaneSource() const;
    // Watches a view's widgets for the user working in them.
    void WatchPaneView(QWidget* view);
    // The focus moved into another window: a source form made active becomes the source.
    void FollowFocus(QWidget* now);

    bool RunBuiltIn(const CommandInfo& command);
    void SwitchOperator();
    // After a switch of operator: closes the forms the new user has no right to, tells the others,
    // and puts the report view back to its start page.
    void FollowOperatorSwitch();
    void UpgradeDatabase();
    void StartHelper(const std::string& configured, const std::vector<std::string>& candidates,
                     const QString& missingText);
    void ShowLockIndicators();
    // Runs the command of a navigation item.
    void RunNavigationCommand(int commandId);
    QString CommandName(int commandId) const;

    AppState& state_;
    IniFile& ini_;
    std::unique_ptr<FormContext> context_;
    std::map<int, QAction*> actions_;
    QToolBar* toolBar_ = nullptr;
    CInfoBar* infoBar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    ui::CGfxOutBarCtrl* navBar_ = nullptr;
    QStackedWidget* panes_ = nullptr;  // the right-hand pane: the report view and the chart view
    QPointer<CDepotView> reportView_;
    QPointer<CGraphView> chartView_;
    int paneType_ = kReportPane;
    SourceRef activeSource_;
    int lastNavFolder_ = -1;
    int lastNavItem_ = -1;
    QLabel* capsIndicator_ = nullptr;
    QLabel* numIndicator_ = nullptr;
    QLabel* scrollIndicator_ = nullptr;
    KeyboardLocks* locks_ = nullptr;
    std::vector<std::string> creationMessages_;
};

}  // namespace kestrel
