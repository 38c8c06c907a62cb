/*
 * Builds the program's main window and runs its commands. Menu entries, toolbar buttons,
 * navigation bar items and F1 lead to OnCommand, which checks that the command exists, that the
 * user has the right to it and that it is available, then hands it to a built-in action, the chart
 * view, a printable source or a form opener. activeSource_ holds what prints or exports next and
 * follows clicks, focus and pane changes. Whatever changes the pane, the source, the forms or the
 * operator has to be followed by UpdateCommandStates, which stores the result in the actions.
 */
#include "gui/app/CMainFrame.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "core/app/CommandTable.h"
#include "core/app/Login.h"
#include "core/app/ProgramLog.h"
#include "core/app/ServerUsers.h"
#include "core/app/Settings.h"
#include "core/common/AppState.h"
#include "gui/app/CAboutDlg.h"
#include "gui/app/CInfoBar.h"
#include "gui/app/CLoginDlg.h"
#include "gui/app/CMiscDlg.h"
#include "gui/app/CPasswordDlg.h"
#include "gui/app/CPowerDlg.h"
#include "gui/app/CSkin.h"
#include "gui/app/FormRegistry.h"
#include "gui/app/KeyboardLocks.h"
#include "gui/app/NavigationItems.h"
#include "gui/app/ResourcePaths.h"
#include "gui/charts/CGraphView.h"
#include "gui/print/PrintCommands.h"
#include "gui/reports/CDepotView.h"
#include "gui/ui/CGfxOutBarCtrl.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;

namespace {

// The property of a modeless form that holds the command it was opened by.
const char* const kFormCommandProperty = "formCommand";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// These commands depend on what the chart pane shows, so a disabled one is a passing state;
// UpdateCommandStates and OnCommand treat them apart for that reason.
bool IsChartTypeCommand(int id) {
    switch (id) {
        case cmd::ChartBars2D:
        case cmd::ChartLines2D:
        case cmd::ChartPie2D:
        case cmd::ChartStacked2D:
        case cmd::ChartBars3D:
        case cmd::ChartLines3D:
        case cmd::ChartPie3D:
        case cmd::ChartStacked3D:
            return true;
        default:
            return false;
    }
}

// Commands whose action is the main window's own.
bool IsBuiltIn(int id) {
    // Keep this list in step with the cases of RunBuiltIn. An id listed here alone would be
    // enabled but find no action there; one handled there alone would be refused by OnCommand as
    // unavailable before RunBuiltIn is reached.
    switch (id) {
        case cmd::ChangePassword:
        case cmd::SwitchOperator:
        case cmd::Power:
        case cmd::Misc:
        case cmd::UpgradeDatabase:
        case cmd::About:
        case cmd::WebPage:
        case cmd::Mail:
        case cmd::Help:
        case cmd::Calculator:
        case cmd::Editor:
        case cmd::Exit:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString CMainFrame::TitleFor(const QString& loginName) {
    return QStringLiteral("Kestrel  当前用户：%1").arg(loginName);
}

CMainFrame::CMainFrame(AppState& state, IniFile& ini, QWidget* parent)
    : QMainWindow(parent), state_(state), ini_(ini) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(ProgramIcon());
    // The context is what form openers receive. Its view is null for now, because the report view
    // does not exist until CreateClientArea has run; its callback brings the report pane forward.
    context_ = std::make_unique<FormContext>(
        FormContext{state_, this, nullptr, [this] { ShowRightPane(kReportPane); }});
    // Help, web page and mail open through openUrl, and the calculator and editor start through
    // startProgram. Each returns false on failure, which the callers turn into a message.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    startProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };

    // Window creation: toolbar, menu, status bar, information bar, title, then the upgrades
    // and settings, then the client area.
    CreateActions();
    // The toolbar and menus look their entries up with Action, so the actions have to exist first;
    // an id without one would be left out silently.
    CreateToolBar();
    CreateMenus();
    CreateStatusBar();
    infoBar_ = new CInfoBar(this);
    infoBar_->SetBackgroundColor(QColor(169, 169, 196));
    infoBar_->SetText(QStringLiteral("信息提示栏"));
    UpdateTitle();
    // Runs before the client area is made, so that the views are constructed on a state whose
    // settings have been loaded.
    LoadSettings();
    CreateClientArea();
    // Both views exist from here on, so the context gets its report view and the report becomes
    // the first thing that prints.
    context_->view = reportView_;
    activeSource_ = SourceRef(reportView_.data());

    // F1 goes through OnCommand like a menu click, so the right to the help command is checked
    // here too.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { OnCommand(cmd::Help); });

    // Command states follow what they depend on (UpdateCommandStates); the focus moving between
    // the main window and its forms is one of those, and it carries the active source.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The source is moved first, because the states computed next depend on which source is
        // active.
        FollowFocus(now);
        UpdateCommandStates();
    });
    locks_ = new KeyboardLocks(this);
    connect(locks_, &KeyboardLocks::changed, this, &CMainFrame::ShowLockIndicators);
    UpdateCommandStates();
    ShowLockIndicators();
}

CMainFrame::~CMainFrame() {
    // The focus moves and the forms go while the window's widgets are taken down, after this
    // class is gone: nothing of theirs may reach it then.
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject* child : children()) disconnect(child, nullptr, this, nullptr);
}

CDepotView* CMainFrame::ReportView() const {
    return reportView_;
}
CGraphView* CMainFrame::ChartView() const {
    return chartView_;
}

// Makes one action per entry of the command table and keeps it in actions_ by id. Menus and
// toolbar share these objects, so enabling or disabling one action changes it everywhere it
// appears.
void CMainFrame::CreateActions() {
    for (const CommandInfo& command : Commands()) {
        auto* action = new QAction(Q(command.text), this);
        action->setProperty("commandId", command.id);
        QString plain = Q(command.text);
        // Strips the mnemonic and dots for tips. For example “打印(&P)...” becomes “打印P)...”, then
        // “打印P)”; the closing bracket is last, so two characters are chopped and “打印” is left. A
        // text whose first bracket is not at its end is not chopped.
        plain.remove(QStringLiteral("(&")).remove(QStringLiteral("..."));
        if (const int paren = plain.indexOf(QLatin1Char(')'));
            paren >= 0 && paren == plain.size() - 1) {
            plain.chop(2);
        }
        action->setToolTip(plain.trimmed());
        action->setStatusTip(plain.trimmed());
        // The plain name is kept apart from the tooltip, because UpdateCommandStates overwrites
        // the tooltip and needs the name to restore it.
        action->setProperty("commandName", plain.trimmed());
        action->setIcon(ToolbarIcon(command.id));
        action->setIconVisibleInMenu(false);
        // Copied so that the lambda captures the number by value and does not refer to the loop's
        // command.
        const int id = command.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        actions_[id] = action;
        // Adding the action to the window makes its shortcut work even when no menu or toolbar
        // shows it.
        addAction(action);
    }
    // Both ids must be in the command table: operator[] would insert a null action for a missing
    // id, and this call would then use it.
    actions_[cmd::Print]->setShortcut(QKeySequence::Print);
    actions_[cmd::Exit]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

// Returns null for an id that has no action; callers use that to skip an entry.
QAction* CMainFrame::Action(int commandId) const {
    const auto it = actions_.find(commandId);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::CreateToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("工具栏"), this);
    toolBar_->setObjectName(QStringLiteral("ToolBar142"));
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setMovable(true);
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int id : ToolbarCommands()) {
        // Zero in the command list stands for a separator.
        if (id == 0) {
            toolBar_->addSeparator();
        } else if (QAction* action = Action(id)) {
            toolBar_->addAction(action);
        }
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("Menu130"));
    bar->clear();
    // Held in a std::function because the lambda calls itself for submenus. An entry's id selects
    // its kind: zero is a separator, a negative id a submenu with its own entries, and a positive
    // id a command.
    std::function<void(QMenu*, const std::vector<MenuEntry>&)> fill =
        [&](QMenu* menu, const std::vector<MenuEntry>& entries) {
            for (const MenuEntry& entry : entries) {
                if (entry.id == 0) {
                    menu->addSeparator();
                } else if (entry.id < 0) {
                    QMenu* sub = menu->addMenu(Q(entry.text));
                    sub->setToolTipsVisible(true);
                    fill(sub, entry.entries);
                } else if (QAction* action = Action(entry.id)) {
                    menu->addAction(action);
                }
            }
        };
    for (const MenuDef& def : MainMenu()) {
        QMenu* menu = bar->addMenu(Q(def.title));
        menu->setToolTipsVisible(true);
        fill(menu, def.entries);
        // States are computed afresh each time a top menu opens, which catches changes that sent
        // no signal to this window.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    auto indicator = [bar](const QString& text) {
        auto* label = new QLabel(text, bar);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The same sample text sets the minimum width of all three labels, so they line up
        // whichever text they hold.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("滚动")) + 12);
        bar->addPermanentWidget(label);
        return label;
    };
    capsIndicator_ = indicator(QStringLiteral("大写"));
    numIndicator_ = indicator(QStringLiteral("数字"));
    scrollIndicator_ = indicator(QStringLiteral("滚动"));
    capsIndicator_->setObjectName(QStringLiteral("CapsLockIndicator"));
    numIndicator_->setObjectName(QStringLiteral("NumLockIndicator"));
    scrollIndicator_->setObjectName(QStringLiteral("ScrollLockIndicator"));
    bar->showMessage(QStringLiteral("就绪"));
}

void CMainFrame::ShowLockIndicators() {
    // An indicator shows its text while the lock is on, like the status bar of a desktop
    // program; it keeps its place when off.
    const std::pair<QLabel*, KeyboardLocks::Lock> indicators[] = {
        {capsIndicator_, KeyboardLocks::Caps},
        {numIndicator_, KeyboardLocks::Num},
        {scrollIndicator_, KeyboardLocks::Scroll}};
    for (const auto& [label, lock] : indicators) {
        if (label)
            label->setEnabled(locks_ && locks_->IsOn(lock));
    }
}

// Runs at creation and again after a database upgrade that added something. Each message is shown
// as a warning; the latest set stays in creationMessages_.
void CMainFrame::LoadSettings() {
    creationMessages_ = UpgradeAndLoadMainSettings(state_, ini_);
    for (const std::string& text : creationMessages_) MessageService::Warn(this, Q(text));
}

void CMainFrame::CreateClientArea() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(infoBar_);

    splitter_ = new QSplitter(Qt::Horizontal, central);
    splitter_->setObjectName(QStringLiteral("Splitter"));
    splitter_->setChildrenCollapsible(false);
    navBar_ = new ui::CGfxOutBarCtrl(splitter_, ui::CGfxOutBarCtrl::kMainWindowFlags);
    navBar_->setMinimumWidth(kPaneMinimumWidth);
    ui::SetUpNavigationBar(*navBar_);
    // The folder is not part of the notification, so it is read from the bar at the moment of the
    // click.
    connect(navBar_, &ui::CGfxOutBarCtrl::Notify, this, [this](int code, int item) {
        // Only clicks count; drags are refused (the bar has no owner to allow them).
        if (code == ui::CGfxOutBarCtrl::kNotifyItemClick) {
            RunNavigationItem(navBar_->CurrentFolder(), item);
        }
    });
    splitter_->addWidget(navBar_);
    // Both views are made once and kept; the pane shows one of them.
    panes_ = new QStackedWidget(splitter_);
    panes_->setObjectName(QStringLiteral("Panes"));
    panes_->addWidget(MakeReportView());
    panes_->addWidget(MakeChartView());
    panes_->setCurrentWidget(reportView_);
    splitter_->addWidget(panes_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // Set together with the first widget shown: ShowRightPane compares both, and the title
    // handlers use paneType_ to tell whether their view is the visible one.
    paneType_ = kReportPane;
    layout->addWidget(splitter_, 1);
    setCentralWidget(central);
    LayOutSplitter();
}

CDepotView* CMainFrame::MakeReportView() {
    auto* view = new CDepotView(state_);
    // The information bar shows the title of the view shown; a hidden view's change waits until
    // the view is shown again. A new report (or the start page) shown is what prints next.
    connect(view, &CDepotView::reportTitleChanged, this, [this](const QString& title) {
        if (paneType_ == kReportPane) {
            infoBar_->SetText(title);
            activeSource_ = SourceRef(reportView_.data());
        }
        UpdateCommandStates();
    });
    WatchPaneView(view);
    // Stored before ResetToStart, since a title change it causes runs the handler above, which
    // reads reportView_.
    reportView_ = view;
    view->ResetToStart();
    return view;
}

CGraphView* CMainFrame::MakeChartView() {
    auto* view = new CGraphView(state_);
    connect(view, &CGraphView::chartTitleChanged, this, [this](const QString& title) {
        // A chart that changes while the report pane is shown leaves the bar and the source alone;
        // ShowRightPane fetches its title when the pane is switched.
        if (paneType_ == kChartPane) {
            infoBar_->SetText(title);
            activeSource_ = SourceRef(chartView_.data());
        }
        UpdateCommandStates();
    });
    WatchPaneView(view);
    chartView_ = view;
    return view;
}

// An item view gets its mouse presses on its viewport and its header's presses on the header's
// viewport, so filtering the view alone would miss them. The filter is therefore put on each of
// these.
void CMainFrame::WatchPaneView(QWidget* view) {
    view->installEventFilter(this);
    if (auto* list = qobject_cast<QAbstractItemView*>(view)) {
        list->viewport()->installEventFilter(this);
        if (auto* table = qobject_cast<QTableView*>(view))
            table->horizontalHeader()->viewport()->installEventFilter(this);
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // A click in a view, or the keyboard focus brought into it by the user, makes it the source;
    // the focus it gets back when the main window is activated again does not.
    bool working = event->type() == QEvent::MouseButtonPress;
    if (event->type() == QEvent::FocusIn) {
        // The reason tells a user's move from a focus the program or window system set. Tab into
        // the chart makes it the source; reactivating the window, with
        // Qt::ActiveWindowFocusReason, leaves a form's report as the source.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        working = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                  reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    }
    if (working) {
        // The event may come from a viewport or header, so the parents are climbed until one of
        // the two views is met. If neither is, the source stays as it was.
        for (QObject* o = watched; o; o = o->parent()) {
            PrintableSource* view = nullptr;
            if (o == reportView_.data())
                view = reportView_.data();
            else if (o == chartView_.data())
                view = chartView_.data();
            if (view) {
                activeSource_ = SourceRef(view);
                break;
            }
        }
    }
    // The filter just observes; the event is passed on so that the view still reacts to it.
    return QMainWindow::eventFilter(watched, event);
}

// Makes a form the active source when the focus enters it and its window can print. Focus leaving
// the program (null) or entering the main window changes nothing here; inside the main window
// eventFilter decides.
void CMainFrame::FollowFocus(QWidget* now) {
    QWidget* window = now ? now->window() : nullptr;
    if (!window || window == this)
        return;
    // The window is known as a QWidget, so the cast asks at run time whether the form also
    // implements PrintableSource. A form that does not leaves the previous source active.
    if (auto* source = dynamic_cast<PrintableSource*>(window))
        activeSource_ = SourceRef(source);
}

PrintableSource* CMainFrame::ShownPaneSource() const {
    if (paneType_ == kChartPane)
        return chartView_.data();
    return reportView_.data();
}

// Falls back to the visible pane when the remembered source is no longer there, so printing still
// has a target.
PrintableSource* CMainFrame::ActiveSource() const {
    if (PrintableSource* source = activeSource_.get())
        return source;
    return ShownPaneSource();
}

// Finds who carries out a print, preview or export command: the active source if it takes the
// command, otherwise the shown pane, otherwise null. A form that can print but not export thus
// leaves the export to the pane behind it. IsCommandAvailable and OnCommand both ask here, so the
// enabled state and the action agree.
PrintableSource* CMainFrame::SourceFor(int commandId) const {
    PrintableSource* source = ActiveSource();
    if (source && !SourceTakes(*source, commandId))
        source = ShownPaneSource();
    return source && SourceTakes(*source, commandId) ? source : nullptr;
}

// Gives the navigation bar its ideal width and the views the rest. Before the window is laid out
// the splitter may be narrower than that, so the total is raised to leave the views at least 200.
void CMainFrame::LayOutSplitter() {
    const int total =
        std::max(splitter_->width() - splitter_->handleWidth(), kPaneIdealWidth + 200);
    splitter_->setSizes({kPaneIdealWidth, total - kPaneIdealWidth});
}

bool CMainFrame::ShowRightPane(int type) {
    // Any type other than the chart pane counts as the report pane.
    if (type != kChartPane)
        type = kReportPane;
    QWidget* view =
        type == kChartPane ? static_cast<QWidget*>(chartView_.data()) : reportView_.data();
    if (!view)
        return false;
    // Already shown: return before touching the source, title or focus. A caller that needs the
    // report to be the source even then has to set activeSource_ itself, as FollowOperatorSwitch
    // does.
    if (type == paneType_ && panes_->currentWidget() == view)
        return true;
    // Set first, because ShownPaneSource below and the title handlers go by paneType_. The
    // remaining steps bring the source, the bar's title and the command states in line with the
    // new pane.
    paneType_ = type;
    panes_->setCurrentWidget(view);
    activeSource_ = SourceRef(ShownPaneSource());
    infoBar_->SetText(type == kChartPane ? chartView_->ChartTitle() : reportView_->ReportTitle());
    view->setFocus();
    UpdateCommandStates();
    return true;
}

void CMainFrame::UpdateTitle() {
    setWindowTitle(TitleFor(Q(state_.loginName)));
}

// Decides whether a command can run now, from the kind of command, the shown pane and the active
// source. Rights are not considered here; OnCommand checks them separately, so a command the user
// may not run can still look enabled.
bool CMainFrame::IsCommandAvailable(int commandId) const {
    if (IsBuiltIn(commandId))
        return true;
    if (IsChartTypeCommand(commandId)) {
        return paneType_ == kChartPane && chartView_ && chartView_->CanChangeChartType();
    }
    // Printing, preview and export go to the active source; the stock charts are the chart
    // view's own requests.
    if (IsSourceCommand(commandId))
        return SourceFor(commandId) != nullptr;
    if (const CommandInfo* command = FindCommand(commandId);
        command && command->pane == Pane::Chart && command->request != 0) {
        // A chart command with a request needs no form opener, as OnCommand sends the request to
        // the chart view.
        return true;
    }
    // What is left depends on a form: without a registered opener the command counts as
    // unavailable.
    return FindFormOpener(commandId) != nullptr;
}

// Recomputes every action's enabled state and tips, then carries them over to the navigation bar.
// The actions come first because the bar's items reuse the tooltip just set.
void CMainFrame::UpdateCommandStates() {
    for (const auto& [id, action] : actions_) {
        const bool available = IsCommandAvailable(id);
        action->setEnabled(available);
        // A command not built yet says so where the pointer rests on it.
        const QString name = action->property("commandName").toString();
        // Chart types and the Excel export are implemented but depend on what is shown, so they
        // keep their plain name while disabled and do not claim to be missing.
        const QString tip = available || IsChartTypeCommand(id) || id == cmd::ExportExcel
                                ? name
                                : QStringLiteral("“%1”在这个版本中还不能使用。").arg(name);
        action->setToolTip(tip);
        action->setStatusTip(tip);
    }
    // The navigation bar's items follow the commands they run.
    if (navBar_) {
        for (int folder = 0; folder < navBar_->FolderCount(); ++folder) {
            for (int item = 0; item < navBar_->ItemCount(folder); ++item) {
                const NavItem* entry = FindNavItem(folder, item);
                const int id = entry ? entry->commandId : 0;
                QAction* action = id ? Action(id) : nullptr;
                // These items are left as they are, so a click on the export still reaches
                // RunNavigationCommand, which explains why a chart cannot be exported.
                if (!action || IsChartTypeCommand(id) || id == cmd::ExportExcel)
                    continue;
                const bool available = IsCommandAvailable(id);
                navBar_->SetItemEnabled(folder, item, available,
                                        available ? QString() : action->toolTip());
            }
        }
    }
}

// Runs a command by trying the possible handlers in order, each returning once it has acted. The
// checks are repeated here because F1 and the navigation bar call this directly, without a
// disabled action to stop them.
void CMainFrame::OnCommand(int commandId) {
    const CommandInfo* command = FindCommand(commandId);
    if (!command)
        return;
    // Rights are tested before availability, so a user without the right gets that answer even for
    // a command that could not run anyway.
    if (!CommandAllowed(*command, state_)) {
        MessageService::Warn(this, QString::fromUtf8(kNoRightText),
                             QString::fromUtf8(kNoRightCaption));
        return;
    }
    if (!IsCommandAvailable(commandId)) {
        statusBar()->showMessage(
            QStringLiteral("“%1”在这个版本中还不能使用。").arg(CommandName(commandId)), 4000);
        return;
    }
    if (RunBuiltIn(*command))
        return;
    if (IsChartTypeCommand(commandId)) {
        if (chartView_) {
            // The chart becomes the source, so that after a change of type the chart is what
            // prints.
            activeSource_ = SourceRef(chartView_.data());
            chartView_->OnChartTypeCommand(commandId);
        }
        return;
    }
    if (IsSourceCommand(commandId)) {
        if (PrintableSource* source = SourceFor(commandId))
            RunSourceCommand(*source, commandId, this);
        // Running the command may have changed what the source can do, so the states are refreshed
        // before returning.
        UpdateCommandStates();
        return;
    }
    // The pane is switched before the request is sent or the form opened, so that the result
    // appears in a visible view.
    if (command->pane == Pane::Report)
        ShowRightPane(kReportPane);
    if (command->pane == Pane::Chart)
        ShowRightPane(kChartPane);
    if (command->pane == Pane::Chart && command->request != 0 && chartView_) {
        chartView_->SendRequest(command->request);
        UpdateCommandStates();
        return;
    }
    if (const FormOpener* opener = FindFormOpener(commandId)) {
        // A modeless form keeps the command it was opened by, so that a switch of operator can
        // check the new user's right to it.
        const QList<QDialog*> before = findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
        (*opener)(*context_);
        for (QDialog* form : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
            if (!before.contains(form)) {
                form->setProperty(kFormCommandProperty, commandId);
                // Closing a form, or deleting it, can take away the active source, so both refresh
                // the command states.
                connect(form, &QObject::destroyed, this, &CMainFrame::UpdateCommandStates);
                connect(form, &QDialog::finished, this, &CMainFrame::UpdateCommandStates);
            }
        }
    }
    UpdateCommandStates();
}

QString CMainFrame::CommandName(int commandId) const {
    QAction* a = Action(commandId);
    return a ? a->toolTip() : QString();
}

// Returns true when the command was handled here, even if it ended in a warning, and false to let
// OnCommand try the other handlers. Its cases must match IsBuiltIn.
bool CMainFrame::RunBuiltIn(const CommandInfo& command) {
    switch (command.id) {
        case cmd::ChangePassword: {
            CPasswordDlg dialog(state_, this);
            dialog.exec();
            return true;
        }
        case cmd::SwitchOperator:
            SwitchOperator();
            return true;
        case cmd::Power: {
            CPowerDlg dialog(state_, this);
            dialog.exec();
            return true;
        }
        case cmd::Misc: {
            CMiscDlg dialog(state_, this);
            dialog.exec();
            return true;
        }
        case cmd::UpgradeDatabase:
            UpgradeDatabase();
            return true;
        case cmd::About: {
            CAboutDlg dialog(this);
            dialog.exec();
            return true;
        }
        case cmd::Help: {
            // The path is looked up on each call, so a help page that appears later is found
            // without a restart.
            const QString page = HelpPagePath();
            if (page.isEmpty()) {
                MessageService::Warn(this, QStringLiteral("找不到帮助文件 help/index.html！"));
            } else if (!openUrl(QUrl::fromLocalFile(page))) {
                MessageService::Warn(
                    this, QStringLiteral("没有可以打开帮助文件的程序！帮助文件在：%1").arg(page));
            }
            return true;
        }
        case cmd::WebPage: {
            // The settings are read again at each use, so an edit of setup.ini takes effect
            // without a restart. fromUserInput lets the address be written without its scheme.
            const ExternalSettings s = ReadExternalSettings(ini_, HelpPagePath().toStdString());
            if (s.webPage.empty()) {
                MessageService::Warn(
                    this, QStringLiteral("还没有设置站点地址（setup.ini [Settings] WebPage）！"));
            } else if (const QUrl url = QUrl::fromUserInput(Q(s.webPage)); !openUrl(url)) {
                MessageService::Warn(
                    this, QStringLiteral("没有可以打开网页的程序！网址：%1").arg(url.toString()));
            }
            return true;
        }
        case cmd::Mail: {
            const ExternalSettings s = ReadExternalSettings(ini_, HelpPagePath().toStdString());
            QUrl url;
            // The address is set as the path of a mailto URL, so it is not parsed for a scheme or
            // host as typed text would be.
            url.setScheme(QStringLiteral("mailto"));
            url.setPath(Q(s.mail));
            if (!openUrl(url)) {
                MessageService::Warn(
                    this, QStringLiteral("没有可以发送邮件的程序！邮件地址：%1").arg(Q(s.mail)));
            }
            return true;
        }
        case cmd::Calculator: {
            const ExternalSettings s = ReadExternalSettings(ini_, {});
            StartHelper(s.calculator, CalculatorCandidates(),
                        QStringLiteral("找不到计算器程序！请在 setup.ini 的 [Settings] 中用 "
                                       "Calculator= 指定计算器程序。"));
            return true;
        }
        case cmd::Editor: {
            const ExternalSettings s = ReadExternalSettings(ini_, {});
            StartHelper(s.editor, EditorCandidates(),
                        QStringLiteral("找不到文本编辑器！请在 setup.ini 的 [Settings] 中用 "
                                       "Editor= 指定文本编辑器。"));
            return true;
        }
        case cmd::Exit:
            // Goes through closeEvent, so leaving by the menu closes the open forms just as the
            // window's close button does.
            close();
            return true;
        default:
            return false;
    }
}

// Starts the configured program, or else the first candidate found on the path. missingText is
// shown when neither gives a program; a failed start gets its own message.
void CMainFrame::StartHelper(const std::string& configured,
                             const std::vector<std::string>& candidates,
                             const QString& missingText) {
    QStringList parts;
    if (!configured.empty()) {
        // Quotes keep spaces together: "C:\My Tools\calc.exe" /s gives the program and one
        // argument. A configured path with spaces needs them. A program found on the path is taken
        // whole and is not split.
        parts = QProcess::splitCommand(Q(configured));
    } else if (const std::string found = FindProgramOnPath(candidates); !found.empty()) {
        parts << Q(found);
    }
    if (parts.isEmpty()) {
        MessageService::Warn(this, missingText);
        return;
    }
    const QString program = parts.takeFirst();
    if (!startProgram(program, parts)) {
        MessageService::Warn(this, QStringLiteral("无法启动 %1！").arg(program));
    }
}

// A cancelled login changes nothing. After an accepted one the order matters: the rights are
// loaded first, because FollowOperatorSwitch tests the open forms against them, and the title and
// states follow last.
void CMainFrame::SwitchOperator() {
    CLoginDlg dialog(state_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The login name is now the new user's; an unknown row leaves the rights as they were.
    LoadRightsOnSwitch(state_);
    FollowOperatorSwitch();
    UpdateTitle();
    UpdateCommandStates();
}

// Closes the open forms the new user has no right to, lets the others adapt, and clears the report
// made for the previous user.
void CMainFrame::FollowOperatorSwitch() {
    for (QDialog* form : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        const QVariant command = form->property(kFormCommandProperty);
        // Dialogs that no command opened carry no property and are left alone, as are hidden
        // forms.
        if (!command.isValid() || !form->isVisible())
            continue;
        const CommandInfo* info = FindCommand(command.toInt());
        if (info && !CommandAllowed(*info, state_)) {
            form->close();
            continue;
        }
        if (auto* follower = dynamic_cast<OperatorFollower*>(form))
            follower->OperatorChanged();
    }
    // What the report view shows was asked for by the previous user; it is what prints next.
    ShowRightPane(kReportPane);
    if (reportView_)
        reportView_->ResetToStart();
    // Set explicitly because ShowRightPane returns early when the report pane was already shown,
    // and a form could then still be the source.
    activeSource_ = SourceRef(reportView_.data());
}

// Upgrades the schema, then the server's roles if it uses them, reports what was added, and last
// rewrites the file if the user agreed. A failed schema upgrade ends the method, so nothing after
// it runs.
void CMainFrame::UpgradeDatabase() {
    // A file of an older version is also rewritten once, so that the space a dropped month leaves
    // is given back in small steps while the program is idle; the user is told first how long
    // that takes, and may leave it for later.
    const std::string file = DatabaseFilePath(state_);
    const LayoutConversion conversion =
        file.empty() ? LayoutConversion{} : PlanLayoutConversion(file);
    // The question is asked only when a conversion is needed. Sizes are shown in units of 1024 ×
    // 1024 bytes, so 157286400 bytes read 150.0 MB; seconds are rounded up and never below one, so
    // 0.3 shows as 1 and 2.1 as 3.
    const bool rewrite =
        conversion.needed &&
        MessageService::AskYesNo(
            this, QStringLiteral("升级还要重写数据库文件（%1 MB，约需 %2 秒），以后删除月份等留下的"
                                 "空间会在空闲时逐步释放。现在重写吗？")
                      .arg(static_cast<double>(conversion.bytes) / (1024.0 * 1024.0), 0, 'f', 1)
                      .arg(std::max(1.0, std::ceil(conversion.estimatedSeconds)), 0, 'f', 0));
    bool ok = true;
    std::string why, backupFile;
    const std::vector<std::string> added = UpgradeDatabaseSchema(state_, ok, &why, &backupFile);
    {
        std::ostream& log = ProgramLog();
        log << "kestrel: upgrade of the database: ";
        if (!ok)
            log << "failed, " << why;
        else if (added.empty())
            log << "nothing to add";
        for (size_t i = 0; i < added.size(); ++i) log << (i ? ", " : "added ") << added[i];
        log << "\n";
    }
    if (!ok) {
        MessageService::Warn(this, QStringLiteral("数据库升级失败！%1").arg(Q(why)));
        return;
    }
    // On a server whose users are its roles, what the upgrade added goes to the owner role and
    // gets the rights' grants, as kestrel-admin upgrade does.
    if (!added.empty() && state_.database && UsesServerRoles(*state_.database)) {
        const RoleSetUpResult roles = SetUpServerRoles(*state_.database);
        ProgramLog() << "kestrel: the server's roles after the upgrade: "
                     << (roles.ok ? "up to date" : roles.error) << "\n";
        // The schema stays upgraded when the roles fail: the user is warned, and the report of
        // what was added still follows.
        if (!roles.ok)
            MessageService::Warn(this,
                                 QStringLiteral("数据库已升级，但服务器上各用户的权限没有"
                                                "随之更新：%1\n请在服务器上运行 kestrel-admin "
                                                "upgrade。")
                                     .arg(Q(roles.error)));
    }
    if (!added.empty()) {
        // In a clerk's words: how many tables, columns and indexes, and where the copy made
        // before the upgrade went (the names themselves are in the program's log).
        int tables = 0, columns = 0, indexes = 0;
        // The form of each name tells its kind: "index i" is an index, "T.a" a column and "T" a
        // table. The index prefix is tested first, so an index name containing a dot is not
        // counted as a column. These three give “1 个数据表、1 个字段、1 个索引”.
        for (const auto& name : added) {
            if (name.rfind("index ", 0) == 0)
                ++indexes;
            else if (name.find('.') != std::string::npos)
                ++columns;
            else
                ++tables;
        }
        QStringList parts;
        if (tables)
            parts << QStringLiteral("%1 个数据表").arg(tables);
        if (columns)
            parts << QStringLiteral("%1 个字段").arg(columns);
        if (indexes)
            parts << QStringLiteral("%1 个索引").arg(indexes);
        QString text =
            QStringLiteral("数据库升级成功！增加了%1。").arg(parts.join(QStringLiteral("、")));
        if (!backupFile.empty())
            text += QStringLiteral("\n升级前的数据库备份在：%1").arg(Q(backupFile));
        MessageService::Inform(this, text);
        // The settings are read again now that the upgraded schema is in place.
        LoadSettings();
    }
    if (rewrite) {
        // The rewrite comes after the schema change, so it works on the upgraded file. A failure
        // here does not undo the upgrade; it is reported with its reason.
        const ConversionOutcome done = RewriteDatabaseLayout(state_, added.empty());
        if (!done.ok)
            MessageService::Warn(
                this, QStringLiteral("数据库文件没有重写，仍是原样：%1").arg(Q(done.reason)));
        else
            MessageService::Inform(
                this,
                QStringLiteral("数据库文件已重写，用时 %1 秒，现在 %2 MB。")
                    .arg(done.seconds, 0, 'f', 1)
                    .arg(static_cast<double>(done.bytesAfter) / (1024.0 * 1024.0), 0, 'f', 1));
    } else if (added.empty()) {
        MessageService::Inform(this, QStringLiteral("数据库已经是最新的结构，不需要升级。"));
    }
}

// Records the item clicked and queues its command. The click handler can then return to the bar
// before a command opens a modal dialog or changes the bar's items. Qt drops the queued call if
// the window is destroyed first.
void CMainFrame::RunNavigationItem(int folder, int item) {
    const NavItem* entry = FindNavItem(folder, item);
    if (!entry)
        return;
    lastNavFolder_ = folder;
    lastNavItem_ = item;
    const int id = entry->commandId;
    QMetaObject::invokeMethod(
        this, [this, id] { RunNavigationCommand(id); }, Qt::QueuedConnection);
}

void CMainFrame::RunNavigationCommand(int commandId) {
    // The bar's 导出到Excel says why a chart cannot be exported (the menu's is greyed then).
    if (commandId == cmd::ExportExcel && paneType_ != kReportPane) {
        MessageService::Warn(this, QStringLiteral("只有报表才能导出，图表不能导出！"));
        return;
    }
    OnCommand(commandId);
}

// The window's closing is accepted whatever the forms do; their result is not consulted.
void CMainFrame::closeEvent(QCloseEvent* event) {
    // Open forms close with the main window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The list covers the whole program, so the test keeps to visible windows whose parent is
        // this one.
        if (w != this && w->isVisible() && w->parentWidget() == this)
            w->close();
    }
    event->accept();
}

}  // namespace kestrel
