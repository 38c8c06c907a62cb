/*
 * Exports a report to a file the user picks. The title is turned into a suggested file name, the
 * ending of the chosen name selects the format, and the report then sends its rows into the sink
 * that ExportReportStream provides. One message at the end tells the outcome; cancelling the file
 * dialog ends without one.
 */
#include "gui/print/ReportFileExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "core/reports/ReportExport.h"
#include "gui/ui/MessageService.h"

namespace kestrel {

using ui::MessageService;

namespace {

// A file name from the report title: no folder separators or characters file systems refuse.
QString FileNameOf(const QString& title) {
    QString name = title.trimmed();
    // The characters are replaced in place through the reference, control characters below 0x20
    // included: 1/2: A becomes 1_2_ A.
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') ||
            c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|') ||
            c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    // An empty title would otherwise suggest a file named only by its ending.
    return name.isEmpty() ? QStringLiteral("报表") : name;
}

}  // namespace

void ExportReportToChosenFile(const CompactReport& report, QWidget* parent) {
    const ReportTable& table = report.Layout();
    if (table.columns.empty()) {
        MessageService::Warn(parent, QStringLiteral("没有可以导出的报表，请先生成一个报表！"));
        return;
    }
    const QString suggested =
        QDir::home().filePath(FileNameOf(QString::fromStdString(table.title)) + ".xlsx");
    QString path = MessageService::ChooseSaveFile(
        parent, QStringLiteral("导出到Excel"), suggested,
        QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件，UTF-8 (*.csv)"));
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is already in lower case, so LIST.CSV is written as CSV too. Any other ending is
    // kept as part of the name: list.v2 becomes list.v2.xlsx.
    const bool csv = suffix == QLatin1String("csv");
    if (!csv && suffix != QLatin1String("xlsx"))
        path += QStringLiteral(".xlsx");
    const std::string file = QFile::encodeName(path).toStdString();
    std::string error, notice;
    const bool written = ExportReportStream(
        file, csv ? ExportFormat::Csv : ExportFormat::Xlsx, true,
        [&](ReportSink& sink, std::string*) {
            // Send returns nothing that is checked here; whether the rows were written is read
            // from the sink afterwards.
            report.Send(sink);
            return sink.Ok();
        },
        &error, &notice);
    if (!written) {
        MessageService::Warn(
            parent, QStringLiteral("导出失败：%1\n%2").arg(path, QString::fromStdString(error)));
        return;
    }
    // A cell cut at the worksheet's limit is said once, with the result.
    MessageService::Inform(
        parent, QStringLiteral("报表已导出到：\n%1").arg(path) +
                    (notice.empty() ? QString() : "\n" + QString::fromStdString(notice)));
}

}  // namespace kestrel
