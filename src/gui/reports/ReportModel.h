#pragma once
// The report view's model: one ReportTable shown as a table of texts. Cells are kept as UTF-8
// strings and turned into QStrings only when the view asks for a visible cell, so a report of
// a million rows costs little more than its texts.
#include <QAbstractTableModel>
#include <QFont>
#include <string>
#include <vector>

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

    const ReportTable& Table() const { return table_; }
    ReportTable& MutableTable() { return table_; }

    // Rows and columns removed; the title and print mode stay.
    void Clear();
    void AddColumn(ReportColumn column);
    void AddRow(std::vector<std::string> cells);
    // Sets one cell of an existing row; a row shorter than the column grows.
    bool SetCell(int row, int column, std::string text);
    // Replaces the whole table.
    void SetTable(ReportTable table);

    static Qt::Alignment QtAlignment(Align align);
    // The font of totals rows: the view's own, in bold.
    void SetTotalsFont(const QFont& font);

private:
    ReportTable table_;
    QFont totalsFont_;
};

}  // namespace kestrel
