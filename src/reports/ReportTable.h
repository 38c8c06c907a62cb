#pragma once
// One report as a table value: the view shows it, the printer prints it and the exporter
// writes it. Plain data, no Qt; texts are UTF-8.
#include <string>
#include <vector>

namespace kestrel {

enum class Align { Left, Right, Center };

struct ReportColumn {
    std::string heading;
    Align align = Align::Left;
    int width = 100;  // pixels at 96 per inch
};

struct ReportTable {
    std::vector<ReportColumn> columns;
    std::vector<std::vector<std::string>> rows;
    std::string title;  // report title, also shown in the information bar
    int printMode = 100;

    void Clear() {
        columns.clear();
        rows.clear();
        title.clear();
        printMode = 100;
    }
};

}  // namespace kestrel
