/*
 * Presents one CompactReport to Qt's views as a flat table. The report sits behind a shared
 * pointer that is set from construction on, so the methods use it without a null check. AddColumn,
 * AddRow, SetCell and Clear edit the current report in place, while SetTable and SetReport put a
 * new one in its place. Each of these changes is announced to the attached views through the
 * model's signals.
 */
#include "gui/reports/ReportModel.h"

#include <QString>

namespace kestrel {

ReportModel::ReportModel(QObject* parent)
    : QAbstractTableModel(parent), report_(std::make_shared<CompactReport>()) {
    totalsFont_.setBold(true);
}

// Bold is set again because the given font replaces the one prepared in the constructor.
void ReportModel::SetTotalsFont(const QFont& font) {
    totalsFont_ = font;
    totalsFont_.setBold(true);
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children; Qt expects 0 here for a
    // flat model.
    return parent.isValid() ? 0 : static_cast<int>(report_->RowCount());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(report_->Layout().columns.size());
}

Qt::Alignment ReportModel::QtAlignment(Align align) {
    switch (align) {
        case Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case Align::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            const std::string text = CellText(index.row(), index.column());
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                QtAlignment(Layout().columns[static_cast<size_t>(index.column())].align));
        case Qt::FontRole: {
            // Totals rows stand out from the rows they sum.
            if (!report_->IsTotalRow(static_cast<size_t>(index.row())))
                return {};
            // Other rows return an empty value above, which lets the view use its own font.
            return totalsFont_;
        }
        default:
            return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        // Row headers and sections out of range go to Qt's default, which numbers from one: row 0
        // is headed 1.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const ReportColumn& column = Layout().columns[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(column.heading);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(QtAlignment(column.align));
    return {};
}

std::string ReportModel::CellText(int row, int column) const {
    std::string text;
    // Negative numbers are stopped before the cast, since -1 as size_t would become the largest
    // possible index.
    if (row >= 0 && column >= 0)
        report_->AppendCell(text, static_cast<size_t>(row), static_cast<size_t>(column));
    return text;
}

void ReportModel::Clear() {
    // The reset tells views to drop their indexes and selection, as both rows and columns
    // disappear at once.
    beginResetModel();
    report_->ClearRows();
    report_->MutableLayout().columns.clear();
    endResetModel();
}

void ReportModel::AddColumn(ReportColumn column) {
    // The count before the insertion is the index of the new column: with three columns it is 3.
    // Qt must be told of it before the layout changes, and AddRow follows the same order.
    const int at = columnCount();
    beginInsertColumns(QModelIndex(), at, at);
    report_->MutableLayout().columns.push_back(std::move(column));
    endInsertColumns();
}

void ReportModel::AddRow(std::vector<std::string> cells) {
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    report_->AddRow(cells);
    endInsertRows();
}

bool ReportModel::SetCell(int row, int column, std::string text) {
    // Unlike AddRow this never extends the table; a position outside it changes nothing, sends no
    // signal and returns false.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    report_->SetCell(static_cast<size_t>(row), static_cast<size_t>(column), text);
    const QModelIndex at = index(row, column);
    Q_EMIT dataChanged(at, at, {Qt::DisplayRole});
    return true;
}

void ReportModel::SetTable(const ReportTable& table) {
    // Goes through SetReport so that the reset and the swap of the pointer are done in one place.
    SetReport(CompactReport::FromTable(table));
}

void ReportModel::SetReport(CompactReport report) {
    beginResetModel();
    // A new value: a print job may still hold the rows shown before.
    report_ = std::make_shared<CompactReport>(std::move(report));
    endResetModel();
}

}  // namespace kestrel
