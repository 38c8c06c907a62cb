#include "gui/reports/ReportModel.h"

#include <QString>

namespace kestrel {

ReportModel::ReportModel(QObject* parent) : QAbstractTableModel(parent) {
    totalsFont_.setBold(true);
}

void ReportModel::SetTotalsFont(const QFont& font) {
    totalsFont_ = font;
    totalsFont_.setBold(true);
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.columns.size());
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
            const auto& row = table_.rows[static_cast<size_t>(index.row())];
            const auto column = static_cast<size_t>(index.column());
            if (column >= row.size())
                return QString();
            const std::string& text = row[column];
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                QtAlignment(table_.columns[static_cast<size_t>(index.column())].align));
        case Qt::FontRole: {
            // Totals rows stand out from the rows they sum.
            if (!table_.IsTotalRow(static_cast<size_t>(index.row())))
                return {};
            return totalsFont_;
        }
        default:
            return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const ReportColumn& column = table_.columns[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(column.heading);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(QtAlignment(column.align));
    return {};
}

void ReportModel::Clear() {
    beginResetModel();
    table_.rows.clear();
    table_.totalRows.clear();
    table_.columns.clear();
    endResetModel();
}

void ReportModel::AddColumn(ReportColumn column) {
    const int at = columnCount();
    beginInsertColumns(QModelIndex(), at, at);
    table_.columns.push_back(std::move(column));
    endInsertColumns();
}

void ReportModel::AddRow(std::vector<std::string> cells) {
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    table_.rows.push_back(std::move(cells));
    endInsertRows();
}

bool ReportModel::SetCell(int row, int column, std::string text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    auto& cells = table_.rows[static_cast<size_t>(row)];
    if (cells.size() <= static_cast<size_t>(column))
        cells.resize(static_cast<size_t>(column) + 1);
    cells[static_cast<size_t>(column)] = std::move(text);
    const QModelIndex at = index(row, column);
    Q_EMIT dataChanged(at, at, {Qt::DisplayRole});
    return true;
}

void ReportModel::SetTable(ReportTable table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
}

}  // namespace kestrel
