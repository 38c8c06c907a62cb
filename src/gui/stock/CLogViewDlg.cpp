/*
 * Shows the operation log as a table for the whole time or for a chosen period, and prints,
 * previews or exports it. OnSearch turns the check box and the two date fields into bounds, asks
 * for a LogReport and puts its table into the model. Printing and exporting both read that model,
 * so they give the rows of the last search even if the dates were changed since. The constructor
 * ends with a search, so the dialog opens already filled.
 */
#include "gui/stock/CLogViewDlg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/common/AppState.h"
#include "core/reports/ReportExport.h"
#include "core/stock/Maintenance.h"
#include "gui/print/PrintJob.h"
#include "gui/reports/ReportModel.h"
#include "gui/ui/ControlId.h"
#include "gui/ui/DateField.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;
using ui::SetControlId;

CLogViewDlg::CLogViewDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("超级管理操作日志记录"));
    setProperty("dialogResource", 175);
    allTime_ = new QCheckBox(QStringLiteral("全部时间"), this);
    SetControlId(allTime_, IdAllTime);
    allTime_->setChecked(true);
    const QDate today = QDate::currentDate();
    // The period offered is the month up to today. addMonths keeps to real dates, so on 31 March
    // the start is the last day of February.
    from_ = new QDateEdit(today.addMonths(-1), this);
    to_ = new QDateEdit(today, this);
    SetControlId(from_, IdFrom);
    SetControlId(to_, IdTo);
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        // The box was ticked before its toggled signal was connected, so the fields have to be
        // disabled by hand to match it.
        d->setEnabled(false);
        ui::SetUpDateField(d);
        // The hint is read after SetUpDateField so that the width fits the field as it was set up.
        d->setMinimumWidth(d->sizeHint().width() + 16);
    }
    auto* search = new QPushButton(QStringLiteral("查询"), this);
    auto* exportButton = new QPushButton(QStringLiteral("导出"), this);
    auto* print = new QPushButton(QStringLiteral("打印"), this);
    auto* preview = new QPushButton(QStringLiteral("打印预览"), this);
    SetControlId(print, IdPrint);
    SetControlId(preview, IdPreview);
    print->setAutoDefault(false);
    preview->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    SetControlId(search, IdSearch);
    SetControlId(exportButton, IdExport);
    SetControlId(close, IdClose);
    // With auto-default off on the other buttons, Enter in a field runs 查询.
    search->setDefault(true);
    exportButton->setAutoDefault(false);
    close->setAutoDefault(false);

    model_ = new ReportModel(this);
    view_ = new QTableView(this);
    SetControlId(view_, IdList);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->setMinimumSize(1040, 360);

    auto* top = new QHBoxLayout;
    top->addWidget(allTime_);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("从："), this));
    top->addWidget(from_);
    top->addWidget(new QLabel(QStringLiteral("到："), this));
    top->addWidget(to_);
    top->addWidget(search);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(print);
    bottom->addWidget(preview);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    layout->addLayout(bottom);

    // Toggling the box just opens or closes the date fields; the table stays as it is until the
    // next 查询.
    connect(allTime_, &QCheckBox::toggled, this, [this](bool all) {
        from_->setEnabled(!all);
        to_->setEnabled(!all);
    });
    connect(search, &QPushButton::clicked, this, &CLogViewDlg::OnSearch);
    connect(exportButton, &QPushButton::clicked, this, &CLogViewDlg::OnExport);
    connect(print, &QPushButton::clicked, this,
            [this] { PrintToPrinter(PrintJobOfLog(), this, true); });
    connect(preview, &QPushButton::clicked, this, [this] { PreviewJob(PrintJobOfLog(), this); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    OnSearch();
}

// With 全部时间 ticked both bounds stay Null and no period is set; otherwise the two days are passed
// without a time of day.
void CLogViewDlg::OnSearch() {
    if (!state_.database)
        return;
    DateTime from = DateTime::Null(), to = DateTime::Null();
    if (!allTime_->isChecked()) {
        const QDate f = from_->date(), t = to_->date();
        from = DateTime::Make(f.year(), f.month(), f.day());
        to = DateTime::Make(t.year(), t.month(), t.day());
    }
    LogReport report = OperationLogReport(*state_.database, from, to, state_.quantityDecimals);
    if (!report.ok)
        MessageService::Warn(this, QString::fromStdString(report.message));
    // The table is replaced even after a failed report, so rows of an earlier search do not stay
    // under the new period.
    model_->SetTable(std::move(report.table));
    // The widths come from the layout of the table just set, so this has to follow SetTable. The
    // layout must have an entry for each column of the model.
    for (int c = 0; c < model_->columnCount(); ++c)
        view_->horizontalHeader()->resizeSection(
            c, model_->Layout().columns[static_cast<size_t>(c)].width);
}

// Builds the job at the time of the call from the model's current table, so 打印 and 打印预览 give the
// same rows.
PrintJob CLogViewDlg::PrintJobOfLog() const {
    PrintJob job;
    // The log prints as a report list, like every report of the view.
    job.mode = kLogPrintMode;
    job.heading.company = state_.company;
    job.heading.today = PrintDate::Today();
    job.table = model_->Table();
    return job;
}

// The extension of the chosen path decides the format: a path recognised as Xlsx is written as a
// workbook, and everything else as CSV. An empty path means the user cancelled.
void CLogViewDlg::OnExport() {
    const QString path = MessageService::ChooseSaveFile(
        this, QStringLiteral("导出"), QStringLiteral("操作日志.xlsx"),
        QStringLiteral("Excel 文件 (*.xlsx);;CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    const std::string file = path.toStdString();
    std::string error, notice;
    const bool ok = ExportFormatOfPath(file) == ExportFormat::Xlsx
                        ? ExportReportXlsx(model_->Table(), file, &error, &notice)
                        : ExportReportCsv(model_->Table(), file, true, &error);
    if (!ok) {
        MessageService::Warn(this,
                             QStringLiteral("导出失败：%1").arg(QString::fromStdString(error)));
        return;
    }
    // The notice is filled by the Xlsx export alone; when there is one it goes on a second line
    // under the path.
    MessageService::Inform(
        this, QStringLiteral("已导出到 %1").arg(path) +
                  (notice.empty() ? QString() : "\n" + QString::fromStdString(notice)));
}

}  // namespace kestrel
