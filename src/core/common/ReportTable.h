#pragma once
// One report as a table value: the view shows it, the printer prints it, the exporter writes it
// and kestrel-admin report prints it. Plain data, no Qt; texts are UTF-8. A report is computed
// once into this value; every output only renders it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {

enum class Align { Left, Right, Center };

// What a column holds, so that exports can write numbers as numbers with the report's decimals.
enum class ColumnKind { Text, Quantity, Price, Money, Date };

struct ReportColumn {
    std::string heading;
    Align align = Align::Left;
    int width = 100;  // pixels at 96 per inch
    ColumnKind kind = ColumnKind::Text;
    int decimals = -1;  // decimals of a number column's texts; -1: as the text shows them
};

struct ReportTable {
    std::vector<ReportColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::vector<size_t> totalRows;  // indexes into rows of the totals rows, ascending
    std::string title;              // report title, also shown in the information bar
    int printMode = 100;
    // The conditions the report was made with, as (label, value) pairs, in the order asked.
    std::vector<std::pair<std::string, std::string>> conditions;

    bool IsTotalRow(size_t row) const {
        return std::binary_search(totalRows.begin(), totalRows.end(), row);
    }
    // Appends a row and marks it as a totals row.
    void AddTotalRow(std::vector<std::string> cells) {
        totalRows.push_back(rows.size());
        rows.push_back(std::move(cells));
    }

    void Clear() {
        columns.clear();
        rows.clear();
        totalRows.clear();
        conditions.clear();
        title.clear();
        printMode = 100;
    }
};

}  // namespace kestrel
