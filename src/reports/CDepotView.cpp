/*
 * Shows one report in a table and runs the numbered requests that fill or print it. Content
 * reaches model_ piece by piece through ClearReport, AddColumn and AddRow, or whole through
 * ShowReport; SetReportTitle and ShowReport announce the title with reportTitleChanged. The print
 * mode is kept both in printMode_ and in the model's table, so a change has to reach both.
 * Requests are looked up in handlers_, which starts as a copy of the program-wide defaults. The
 * first showing of a view starts the timer for the over-limit alarm.
 */
#include "reports/CDepotView.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QShowEvent>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include "app/AppState.h"
#include "reports/ReportModel.h"

namespace kestrel {

namespace {

constexpr const char* kStartTitle = "信息提示栏";

// The map is built on the first call, so a registration made while static objects are still being
// set up finds it ready.
std::map<int, CDepotView::RequestHandler>& DefaultHandlers() {
    static std::map<int, CDepotView::RequestHandler> handlers;
    return handlers;
}

std::vector<std::string> ToCells(const QStringList& cells) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(cells.size()));
    for (const QString& c : cells) out.push_back(c.toStdString());
    return out;
}

// Plays a WAV file and returns when it has finished (or could not be played).
void PlaySoundSynchronously(const QString& path) {
    if (!QFileInfo(path).isFile())
        return;
    QSoundEffect effect;
    // Declared after effect, the loop is destroyed first, which drops the connections bound to it
    // while effect still exists.
    QEventLoop loop;
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect.isPlaying())
            loop.quit();
    });
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Error)
            loop.quit();
        // Loading may finish after setSource returns, so playback starts from this signal; the
        // isPlaying test keeps a running sound from being started again.
        if (effect.status() == QSoundEffect::Ready && !effect.isPlaying())
            effect.play();
    });
    // A sound that never reports its end does not hold the program up for long.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    effect.setSource(QUrl::fromLocalFile(path));
    // An error raised inside setSource has already called quit, which does nothing before exec;
    // without this test the wait would last the full 30 seconds.
    if (effect.status() == QSoundEffect::Error)
        return;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

CDepotView::CDepotView(AppState& state, QWidget* parent)
    : QTableView(parent), state_(state), model_(std::make_unique<ReportModel>()) {
    setModel(model_.get());
    // A report-style list: grid lines, header drag and drop, whole-row selection.
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With the fixed row height a long text is cut with an ellipsis rather than wrapped.
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setAlternatingRowColors(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Fixed row heights keep a million rows cheap to lay out.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The map is copied here, so a default registered later does not reach this view.
    for (const auto& [request, handler] : DefaultHandlers()) handlers_[request] = handler;
    ResetToStart();
}

CDepotView::~CDepotView() {
    // model_ is destroyed before the QTableView base, so the view lets go of it first.
    setModel(nullptr);
}

void CDepotView::ResetToStart() {
    printMode_ = 100;
    model_->MutableTable().printMode = 100;
    ClearReport();
    // Set after the clearing, so the start title is what remains and what the signal carries.
    SetReportTitle(QString::fromUtf8(kStartTitle));
}

void CDepotView::ClearReport() {
    model_->Clear();
}

void CDepotView::AddColumn(const QString& heading, Align align, int width) {
    model_->AddColumn(ReportColumn{heading.toStdString(), align, width});
    // resizeSection takes the model's column number, so the width lands on the new column even
    // when headers were dragged into another order.
    horizontalHeader()->resizeSection(model_->columnCount() - 1, width);
}

int CDepotView::ColumnCountShown() const {
    return model_->columnCount();
}

// A column out of range gives an empty text. A heading of 400 Chinese characters at three bytes
// each is 1200 bytes and is cut to 341 characters, 1023 bytes.
QString CDepotView::ColumnHeading(int column) const {
    const auto& columns = model_->Table().columns;
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return {};
    QString heading = QString::fromStdString(columns[static_cast<size_t>(column)].heading);
    // At most 1024 bytes, cut on a character boundary.
    while (heading.toUtf8().size() > 1024) heading.chop(1);
    return heading;
}

Align CDepotView::ColumnAlignment(int column) const {
    const auto& columns = model_->Table().columns;
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return Align::Left;
    return columns[static_cast<size_t>(column)].align;
}

void CDepotView::AddRow(const QStringList& cells) {
    model_->AddRow(ToCells(cells));
}

void CDepotView::SetCellText(int row, int column, const QString& text) {
    model_->SetCell(row, column, text.toStdString());
}

int CDepotView::RowCountShown() const {
    return model_->rowCount();
}

QString CDepotView::CellText(int row, int column) const {
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

// Mode and title are taken out before the table is moved away. The widths need the new columns in
// place, and printMode_ is set before the signal so that a slot reads the new mode.
void CDepotView::ShowReport(ReportTable table) {
    const int mode = table.printMode;
    const QString title = QString::fromStdString(table.title);
    model_->SetTable(std::move(table));
    ApplyColumnWidths();
    printMode_ = mode;
    Q_EMIT reportTitleChanged(title);
}

void CDepotView::ApplyColumnWidths() {
    const auto& columns = model_->Table().columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        horizontalHeader()->resizeSection(static_cast<int>(i), columns[i].width);
    }
}

const ReportTable& CDepotView::Report() const {
    return model_->Table();
}

void CDepotView::SetReportTitle(const QString& title) {
    model_->MutableTable().title = title.toStdString();
    Q_EMIT reportTitleChanged(title);
}

QString CDepotView::ReportTitle() const {
    return QString::fromStdString(model_->Table().title);
}

int CDepotView::PrintMode() const {
    return printMode_;
}

void CDepotView::SetPrintMode(int mode) {
    printMode_ = mode;
    model_->MutableTable().printMode = mode;
}

// Replaces the handler for this view alone. An empty function switches the request off, since
// HasRequestHandler and SendRequest both test for it.
void CDepotView::SetRequestHandler(int request, RequestHandler handler) {
    handlers_[request] = std::move(handler);
}

void CDepotView::RegisterDefaultRequestHandler(int request, RequestHandler handler) {
    DefaultHandlers()[request] = std::move(handler);
}

bool CDepotView::HasRequestHandler(int request) const {
    const auto it = handlers_.find(request);
    return it != handlers_.end() && it->second;
}

// False means that no handler was found; true says that one ran, not that its report succeeded.
bool CDepotView::SendRequest(int request, long param1, long param2) {
    const auto it = handlers_.find(request);
    if (it == handlers_.end() || !it->second)
        return false;
    // A copy: the handler may replace handlers of this view while it runs.
    RequestHandler handler = it->second;
    handler(*this, param1, param2);
    return true;
}

// The handler is looked up when the queued call runs, not when it is posted, and a missing one
// goes unreported.
void CDepotView::PostRequest(int request, long param1, long param2) {
    // Queued on the event loop; dropped when the view is gone before it runs.
    QMetaObject::invokeMethod(
        this, [this, request, param1, param2] { SendRequest(request, param1, param2); },
        Qt::QueuedConnection);
}

void CDepotView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    QTimer::singleShot(kAlarmDelayMs, this, &CDepotView::RunStartupAlarm);
}

// shownOnce_ belongs to one view, while alarmShown lies in the shared state and keeps a later view
// from repeating the alarm. Without a handler the flag stays unset, so another view may still try.
void CDepotView::RunStartupAlarm() {
    if (!state_.alarmAtStartup || state_.alarmShown || !state_.HasRight(RightAlarm))
        return;
    if (!SendRequest(RequestOverLimit))
        return;
    // Set before the sound, whose event loop can run other timers, including another view's alarm.
    state_.alarmShown = true;
    // The over-limit report has three rows of its own; more means a goods line is outside
    // its limits.
    if (!state_.alarmSoundPath.empty() && RowCountShown() > 3) {
        PlaySoundSynchronously(QString::fromStdString(state_.alarmSoundPath));
    }
}

}  // namespace kestrel
