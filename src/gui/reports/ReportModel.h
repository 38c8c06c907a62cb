#pragma once
// The report view's model: one report shown as a table of texts. The rows are kept compact
// (CompactReport: four bytes a cell, each distinct text once) and a cell becomes a QString only
// when the view asks for a visible one, so that a listing of a million rows fits in a fraction
// of the memory its texts would take.
#include <QAbstractTableModel>
#include <QFont>
#include <memory>
#include <string>
#include <vector>

#include "core/common/CompactReport.h"
#include "core/common/ReportTable.h"

namespace kestrel {

class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The report: its layout (columns, title, print mode, conditions) and its rows.
    const CompactReport& Report() const { return *report_; }
    // The same rows, for a print job that reads them while the view shows them.
    std::shared_ptr<const CompactReport> SharedReport() const { return report_; }
    const ReportTable& Layout() const { return report_->Layout(); }
    ReportTable& MutableLayout() { return report_->MutableLayout(); }
    // The report as a table of texts (made anew at each call).
    ReportTable Table() const { return report_->ToTable(); }
    // The text of a cell; empty for a cell that is not there.
    std::string CellText(int row, int column) const;

    // Rows and columns removed; the title and print mode stay.
    void Clear();
    void AddColumn(ReportColumn column);
    void AddRow(std::vector<std::string> cells);
    // Sets one cell of an existing row; a row shorter than the column grows.
    bool SetCell(int row, int column, std::string text);
    // Replaces the whole report.
    void SetTable(const ReportTable& table);
    void SetReport(CompactReport report);

    static Qt::Alignment QtAlignment(Align align);
    // The font of totals rows: the view's own, in bold.
    void SetTotalsFont(const QFont& font);

private:
    std::shared_ptr<CompactReport> report_;
    QFont totalsFont_;
};

}  // namespace kestrel
