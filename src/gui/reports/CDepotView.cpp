#include "gui/reports/CDepotView.h"

#include <QScrollBar>

#include <QAudioDevice>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMediaDevices>
#include <QShowEvent>
#include <QSoundEffect>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "core/common/AppState.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADOXCatalog.h"
#include "gui/reports/ReportModel.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

namespace {

constexpr const char* kStartTitle = "信息提示栏";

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

// The length of a WAV file from its header (byte rate and data size), or 0 when the header
// does not say.
qint64 WavDurationMs(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return 0;
    const auto u32 = [](const QByteArray& b, int at) {
        return static_cast<quint32>(static_cast<unsigned char>(b[at])) |
               static_cast<quint32>(static_cast<unsigned char>(b[at + 1])) << 8 |
               static_cast<quint32>(static_cast<unsigned char>(b[at + 2])) << 16 |
               static_cast<quint32>(static_cast<unsigned char>(b[at + 3])) << 24;
    };
    quint32 byteRate = 0;
    for (int chunks = 0; chunks < 64; ++chunks) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return 0;
        const quint32 size = u32(chunk, 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray fmt = file.read(size);
            if (fmt.size() < 12)
                return 0;
            byteRate = u32(fmt, 8);
            if (size % 2)
                file.read(1);
        } else if (chunk.startsWith("data")) {
            return byteRate ? static_cast<qint64>(size) * 1000 / byteRate : 0;
        } else if (!file.seek(file.pos() + size + size % 2)) {
            return 0;
        }
    }
    return 0;
}

// Plays a WAV file to its end and returns then, or at once when there is no sound output or
// the file cannot be played. A sound that never reports its end holds the program up no
// longer than its length says (30 s when the header does not tell).
void PlaySoundSynchronously(const QString& path) {
    if (!QFileInfo(path).isFile() || QMediaDevices::audioOutputs().isEmpty())
        return;
    QSoundEffect effect;
    QEventLoop loop;
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect.isPlaying())
            loop.quit();
    });
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Error)
            loop.quit();
        if (effect.status() == QSoundEffect::Ready && !effect.isPlaying())
            effect.play();
    });
    const qint64 length = WavDurationMs(path);
    QTimer::singleShot(
        static_cast<int>(length > 0 ? std::min<qint64>(length + 5000, 600000) : 30000), &loop,
        &QEventLoop::quit);
    effect.setSource(QUrl::fromLocalFile(path));
    if (effect.status() == QSoundEffect::Error)
        return;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

CDepotView::CDepotView(AppState& state, QWidget* parent)
    : QTableView(parent), state_(state), model_(std::make_unique<ReportModel>()) {
    setModel(model_.get());
    model_->SetTotalsFont(font());
    // A report-style list: grid lines, header drag and drop, whole-row selection.
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    for (const auto& [request, handler] : DefaultHandlers()) handlers_[request] = handler;
    ResetToStart();
}

CDepotView::~CDepotView() {
    setModel(nullptr);
}

void CDepotView::ResetToStart() {
    SetPrintMode(printmode::StartPage);
    ClearReport();
    SetReportTitle(QString::fromUtf8(kStartTitle));
}

void CDepotView::ClearReport() {
    model_->Clear();
}

void CDepotView::AddColumn(const QString& heading, Align align, int width) {
    model_->AddColumn(ReportColumn{heading.toStdString(), align, width});
    horizontalHeader()->resizeSection(model_->columnCount() - 1, width);
}

int CDepotView::ColumnCountShown() const {
    return model_->columnCount();
}

QString CDepotView::ColumnHeading(int column) const {
    const auto& columns = model_->Layout().columns;
    if (column < 0 || column >= static_cast<int>(columns.size()))
        return {};
    QString heading = QString::fromStdString(columns[static_cast<size_t>(column)].heading);
    // At most 1024 bytes, cut on a character boundary.
    while (heading.toUtf8().size() > 1024) heading.chop(1);
    return heading;
}

Align CDepotView::ColumnAlignment(int column) const {
    const auto& columns = model_->Layout().columns;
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

void CDepotView::ShowReport(const ReportTable& table) {
    ShowReport(CompactReport::FromTable(table));
}

void CDepotView::ShowReport(CompactReport report) {
    const QString title = QString::fromStdString(report.Layout().title);
    model_->SetReport(std::move(report));
    ApplyColumnWidths();
    // A new report starts at its first row and column, whatever the last one was scrolled to.
    scrollToTop();
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    Q_EMIT reportTitleChanged(title);
}

void CDepotView::ApplyColumnWidths() {
    // Each column at least as wide as the report asks, and wide enough for its heading and for
    // the texts of the first rows and the totals rows in the font in use (a sample, so that a
    // report of a million rows is not measured cell by cell).
    constexpr size_t kSampleRows = 200;
    constexpr int kMaxWidth = 480;
    const CompactReport& report = model_->Report();
    const ReportTable& layout = report.Layout();
    const QFontMetrics body(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldBody(bold);
    const QFontMetrics head(horizontalHeader()->font());
    const int pad = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 12;
    const auto textWidth = [](const QFontMetrics& m, const std::string& text) {
        return m.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
    std::string text;
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        int width =
            std::max(layout.columns[i].width, textWidth(head, layout.columns[i].heading) + pad + 8);
        const auto measure = [&](size_t row) {
            text.clear();
            report.AppendCell(text, row, i);
            if (!text.empty()) {
                const QFontMetrics& m = report.IsTotalRow(row) ? boldBody : body;
                width = std::max(width, std::min(kMaxWidth, textWidth(m, text) + pad));
            }
        };
        for (size_t row = 0; row < std::min(kSampleRows, report.RowCount()); ++row) measure(row);
        for (size_t row : report.TotalRows()) {
            if (row < report.RowCount())
                measure(row);
        }
        horizontalHeader()->resizeSection(static_cast<int>(i), width);
    }
}

bool CDepotView::RunReportRequest(ReportRequest request) {
    if (!state_.database) {
        ui::MessageService::Warn(this, QStringLiteral("数据库没有打开，无法生成报表！"));
        return false;
    }
    request.quantityDecimals = state_.quantityDecimals;
    request.priceDecimals = state_.priceDecimals;
    // The rows go into the compact store as the report makes them.
    CompactReport rows;
    ReportResult result;
    if (state_.catalog) {
        result = RunReport(*state_.database, *state_.catalog, request, rows);
    } else {
        CADOXCatalog catalog;
        if (state_.database->IsConnected() &&
            catalog.OpenCatalog(state_.database->ConnectionText()))
            result = RunReport(*state_.database, catalog, request, rows);
        else
            result.error = "无法打开数据库的表目录。";
    }
    if (!result.ok) {
        // No plausible empty report: the view goes back to its start page and says why.
        ResetToStart();
        ui::MessageService::Warn(this, QStringLiteral("无法生成报表：%1").arg(Q(result.error)));
        return false;
    }
    ShowReport(std::move(rows));
    // The report is shown, and what it could not count is said over it.
    if (!result.warning.empty())
        ui::MessageService::Warn(this, Q(result.warning));
    return true;
}

ReportTable CDepotView::Report() const {
    return model_->Table();
}

const CompactReport& CDepotView::Rows() const {
    return model_->Report();
}

std::shared_ptr<const CompactReport> CDepotView::SharedRows() const {
    return model_->SharedReport();
}

void CDepotView::SetReportTitle(const QString& title) {
    model_->MutableLayout().title = title.toStdString();
    Q_EMIT reportTitleChanged(title);
}

QString CDepotView::ReportTitle() const {
    return QString::fromStdString(model_->Layout().title);
}

int CDepotView::PrintMode() const {
    return model_->Layout().printMode;
}

void CDepotView::SetPrintMode(int mode) {
    model_->MutableLayout().printMode = mode;
}

PrintJob CDepotView::SourcePrintJob() {
    PrintJob job;
    job.heading = CurrentPageHeading(state_);
    job.mode = PrintMode();
    if (job.mode == printmode::PartnerList) {
        job.table = Report();
    } else if (printmode::IsReport(job.mode)) {
        // The compact rows are printed as they are, never copied as texts.
        job.table = Rows().Layout();
        job.rows = SharedRows();
    } else {
        job.mode = printmode::StartPage;
    }
    return job;
}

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

bool CDepotView::SendRequest(int request, long param1, long param2) {
    const auto it = handlers_.find(request);
    if (it == handlers_.end() || !it->second)
        return false;
    // A copy: the handler may replace handlers of this view while it runs.
    RequestHandler handler = it->second;
    handler(*this, param1, param2);
    return true;
}

void CDepotView::PostRequest(int request, long param1, long param2) {
    // Queued on the event loop; dropped when the view is gone before it runs.
    QMetaObject::invokeMethod(
        this, [this, request, param1, param2] { SendRequest(request, param1, param2); },
        Qt::QueuedConnection);
}

void CDepotView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        model_->SetTotalsFont(font());
}

void CDepotView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    QTimer::singleShot(kAlarmDelayMs, this, &CDepotView::RunStartupAlarm);
}

void CDepotView::RunStartupAlarm() {
    // Timer 20 ticks once per run: a view made later (the pane switched back from the chart
    // view, another operator logged in) does not try again.
    if (state_.alarmTimerFired)
        return;
    state_.alarmTimerFired = true;
    if (!state_.alarmAtStartup || state_.alarmShown || !state_.HasRight(RightAlarm))
        return;
    if (!SendRequest(RequestOverLimit))
        return;
    state_.alarmShown = true;
    // The over-limit report has three rows of its own; more means a goods line is outside
    // its limits.
    if (!state_.alarmSoundPath.empty() && RowCountShown() > 3) {
        PlaySoundSynchronously(QString::fromStdString(state_.alarmSoundPath));
    }
}

}  // namespace kestrel
