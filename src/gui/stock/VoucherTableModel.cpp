/*
 * Presents a voucher as a read-only Qt table: one row per voucher line, then a totals row. The
 * voucher's direction picks the column set once, at construction, and headings, alignment and
 * column count all come from it. Cell texts are asked of the voucher on each call and matched to
 * columns by position alone. Nothing here notices a change in the voucher, so Refresh has to
 * follow each one.
 */
#include "gui/stock/VoucherTableModel.h"

#include <QFont>

namespace kestrel {

// The order must match the cells of RowTexts and TotalsTexts, since Text pairs them by index. Both
// directions share the first 17 columns; stock-in ends with 19, stock-out with 20, so indexes from
// 17 on mean different things in each. Columns with an empty heading and width 0 carry data that
// is not meant to be seen.
std::vector<VoucherColumnSpec> VoucherListColumns(StockDirection d) {
    const bool in = d == StockDirection::In;
    std::vector<VoucherColumnSpec> c = {
        {in ? "入库时间" : "出库时间", Qt::AlignLeft, 100},
        {"所属分类", Qt::AlignHCenter, 100},
        {"货品名称", Qt::AlignLeft, 200},
        {"货品编号", Qt::AlignLeft, 100},
        {"批次号", Qt::AlignLeft, 100},
        {in ? "入库方式" : "出库方式", Qt::AlignHCenter, 100},
        {"单位", Qt::AlignHCenter, 50},
        {"单价", Qt::AlignRight, 80},
        {"数量", Qt::AlignRight, 80},
        {"合计", Qt::AlignRight, 80},
        {"对方单位", Qt::AlignLeft, in ? 100 : 200},
        {"操作员", Qt::AlignLeft, 80},
        {in ? "采购员" : "销售员", Qt::AlignLeft, 80},
        {"审批人", Qt::AlignLeft, 80},
        {"备注", Qt::AlignLeft, 100},
        {"单号", Qt::AlignHCenter, 60},
        {"", Qt::AlignLeft, 0},  // line number
    };
    if (in) {
        c.push_back({"", Qt::AlignLeft, 0});  // supplier's address
        c.push_back({"", Qt::AlignLeft, 0});  // supplier's phones
    } else {
        c.push_back({"", Qt::AlignRight, 0});  // cost total
        c.push_back({"", Qt::AlignLeft, 0});   // customer's address
        c.push_back({"", Qt::AlignLeft, 0});   // customer's phones
    }
    return c;
}

VoucherTableModel::VoucherTableModel(const VoucherValue& voucher, QObject* parent)
    : QAbstractTableModel(parent),
      voucher_(voucher),
      columns_(VoucherListColumns(voucher.Direction())) {}

int VoucherTableModel::rowCount(const QModelIndex& parent) const {
    // The extra row is the totals: 3 lines give 4 rows, and an empty voucher still has one.
    return parent.isValid() ? 0 : int(voucher_.LineCount()) + 1;
}

int VoucherTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QString VoucherTableModel::Text(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    const VoucherRow cells =
        IsTotalsRow(row) ? voucher_.TotalsTexts() : voucher_.RowTexts(size_t(row));
    // A row with fewer cells than columns yields empty text instead of a read past its end.
    return size_t(column) < cells.size() ? QString::fromStdString(cells[size_t(column)])
                                         : QString();
}

QVariant VoucherTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    switch (role) {
        case Qt::DisplayRole:
            return Text(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(columns_[size_t(index.column())].align | Qt::AlignVCenter);
        case Qt::FontRole:
            if (IsTotalsRow(index.row())) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        default:
            return {};
    }
}

QVariant VoucherTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers fall to the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(columns_[size_t(section)].heading);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(columns_[size_t(section)].align | Qt::AlignVCenter);
    return {};
}

void VoucherTableModel::Refresh() {
    // A full reset makes attached views reread the row count and cells; it also drops their
    // selection.
    beginResetModel();
    endResetModel();
}

}  // namespace kestrel
