#pragma once
// The voucher list of a stock form: a table model over the form's open voucher (its lines, then
// the totals row). Headings, alignments and widths are those of the direction's list.
#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "core/stock/VoucherValue.h"

namespace kestrel {

struct VoucherColumnSpec {
    const char* heading;
    Qt::Alignment align;
    int width;  // 0: hidden
};

// The list columns of a direction, in order.
std::vector<VoucherColumnSpec> VoucherListColumns(StockDirection direction);

class VoucherTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The value is the form's and outlives the model.
    explicit VoucherTableModel(const VoucherValue& voucher, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The voucher changed: rows and totals are read again.
    void Refresh();
    bool IsTotalsRow(int row) const { return row == rowCount() - 1; }
    QString Text(int row, int column) const;

private:
    const VoucherValue& voucher_;
    std::vector<VoucherColumnSpec> columns_;
};

}  // namespace kestrel
