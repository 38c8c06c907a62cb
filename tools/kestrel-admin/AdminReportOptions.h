#pragma once
// The arguments of a report as kestrel-admin report reads them (REQUEST, the period, the
// conditions, --customers/--suppliers, --db): shared with kestrel-admin print, which prints the
// same report.
#include <string>
#include <vector>

#include "core/reports/ReportRequest.h"

namespace kestrel::admin {

struct ReportArguments {
    const ReportInfo* kind = nullptr;
    ReportRequest request;
    std::string db;
    std::string output, format;  // --output and --format, when asked for
};

// Reads the arguments; --format and --output only when withOutput. On a bad or missing option
// says why on standard error after `who` ("kestrel-admin report: ") and returns 2; else 0.
int ParseReportArguments(const std::vector<std::string>& args, const std::string& who,
                         bool withOutput, ReportArguments& out);

}  // namespace kestrel::admin
