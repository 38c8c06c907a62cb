/*
 * Keeps the choice of optional voucher columns in the first row of one table per stock direction,
 * and turns item numbers into labels, headings and list columns. kItems ties this together: the
 * getters index it by PrintItem, and loading and saving walk it in the same order. LoadPrintItems
 * first asks the catalog whether the table exists and what type column spec has, because that type
 * decides which column holds the batch flag. SavePrintItems writes both columns, so a later load
 * finds the state in either.
 */
#include "core/print/PrintFormat.h"

#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/QueryTexts.h"

namespace kestrel {

namespace {

struct ItemDef {
    const char* label;
    const char* heading;
    int listColumn;
    const char* column;  // column of print_input / print_output
};

// Indexed by PrintItem, so the entries must stay in the order of that enum. The list columns do
// not ascend: the unit (6) prints after the quantity (8).
constexpr ItemDef kItems[kPrintItemCount] = {
    {"所属分类", "所属分类", 1, "group"},  {"货品名称", "货品名称", 2, "goods"},
    {"货品编码", "货品编号", 3, "number"}, {"批次号", "批次号", 4, "spec"},
    {"单价", "单价", 7, "price"},          {"数量", "数量", 8, "amount"},
    {"单位", "单位", 6, "unit"},           {"合计", "合计", 9, "total"},
    {"备注", "备注", 14, "remark"},
};

bool ValidItem(int item) {
    return item >= 0 && item < kPrintItemCount;
}

// Whether column spec of the table is of the yes/no type (older files kept a text there).
bool SpecIsYesNo(CADOXCatalog& catalog, const char* table) {
    CADOXTable t(catalog);
    // A table the catalog cannot open counts as having the yes/no type, so the flag is then read
    // from spec.
    if (!t.OpenTable(table))
        return true;
    for (const FieldDefinition& f : t.Fields()) {
        if (f.name == "spec")
            return f.type == ColumnType::YesNo;
    }
    return false;
}

// The fallback applies only when the column cannot be read at all; a column that is there but null
// or empty means off. Texts are compared exactly, so "true" in lower case is off too.
bool ReadFlag(CADORecordset& rs, const char* column, bool fallback) {
    EngineValue v;
    if (!rs.ReadValue(column, v))
        return fallback;
    switch (v.kind) {
        case ValueKind::Empty:
        case ValueKind::Null:
            return false;
        case ValueKind::Text:
            return v.text == "1" || v.text == "-1" || v.text == "T" || v.text == "True";
        case ValueKind::Real32:
        case ValueKind::Real64:
            return v.real != 0;
        default:
            return v.integer != 0;
    }
}

}  // namespace

const char* PrintItemLabel(int item) {
    return ValidItem(item) ? kItems[item].label : "";
}

const char* PrintItemHeading(int item) {
    return ValidItem(item) ? kItems[item].heading : "";
}

int PrintItemListColumn(int item) {
    return ValidItem(item) ? kItems[item].listColumn : -1;
}

const char* PrintFormatTable(StockDirection direction) {
    return direction == StockDirection::In ? "print_input" : "print_output";
}

PrintItemsRead LoadPrintItems(CADODataBase& db, CADOXCatalog& catalog, StockDirection direction) {
    PrintItemsRead result;
    const char* table = PrintFormatTable(direction);
    result.tableExists = catalog.HasTable(table);
    if (!result.tableExists)
        return result;
    CADORecordset rs(db);
    // A failed query gives the same result as a table without a row: tableExists true and every
    // item on.
    if (!rs.OpenQuery(query::FillQuery(query::kTable, table)))
        return result;
    if (rs.RowCount() > 0) {
        rs.ToFirst();
        const bool specFlag = SpecIsYesNo(catalog, table);
        for (int i = 0; i < kPrintItemCount; ++i) {
            const char* column = kItems[i].column;
            if (i == ItemBatch && !specFlag)
                column = "spec1";
            result.items.on[size_t(i)] = ReadFlag(rs, column, true);
        }
    }
    rs.CloseQuery();
    return result;
}

bool SavePrintItems(CADODataBase& db, StockDirection direction, const PrintItems& items,
                    std::string* error) {
    CADORecordset rs(db);
    if (!rs.OpenQuery(query::FillQuery(query::kTable, PrintFormatTable(direction)))) {
        if (error)
            *error = rs.LastErrorText();
        return false;
    }
    if (rs.RowCount() <= 0) {
        if (!rs.BeginAppend()) {
            if (error)
                *error = rs.LastErrorText();
            return false;
        }
    } else {
        rs.ToFirst();
        rs.BeginEdit();
    }
    bool written = true;
    for (int i = 0; i < kPrintItemCount; ++i) {
        const int value = items.on[size_t(i)] ? 1 : 0;
        // The write stands before "&& written" so that the remaining fields are still written
        // after one has failed; SaveRow then runs only if all of them succeeded.
        written = rs.WriteField(kItems[i].column, value) && written;
        if (i == ItemBatch)
            written = rs.WriteField("spec1", value) && written;
    }
    const bool saved = written && rs.SaveRow();
    if (!saved) {
        if (error)
            *error = rs.LastErrorText();
        rs.CancelRow();
    }
    rs.CloseQuery();
    return saved;
}

}  // namespace kestrel
