#pragma once
// What a report is asked for: the view's request number and the conditions its dialog (or
// kestrel-admin report) gathered. The query dialogs fill one of these, the generators read it;
// the same value comes from the command line, so both paths run the same generator.
#include <string>

#include "data/DateTime.h"
#include "reports/ReportTable.h"

namespace kestrel {

class CADODataBase;

struct ReportRequest {
    int request = 0;  // the report view's request number (1227 ... 1279)

    // Period of CQueryDlg requests: calendar dates, the time of day ignored.
    DateTime from;
    DateTime to;

    // Conditions set by the query dialogs (empty: not asked).
    std::string partner;
    std::string category;
    std::string goods;

    // Period fields of the daily and monthly sales comparisons (CPeriodDlg).
    int year = 0, firstMonth = 0, lastMonth = 0, firstDay = 0, lastDay = 0;
    // Yearly sales comparison.
    int firstYear = 0, lastYear = 0;

    bool customers = true;  // partner list (1234): customers, else suppliers

    // Number formats: decimal places of quantities and of prices and amounts (table `decimal`).
    int quantityDecimals = 2;
    int priceDecimals = 2;
};

struct ReportResult {
    bool ok = false;
    std::string error;  // why the report could not be made (a month whose query failed, ...)
    ReportTable table;
};

// Runs the generator of request.request on the database. Unknown request: ok = false.
ReportResult RunReport(CADODataBase& db, const ReportRequest& request);

}  // namespace kestrel
