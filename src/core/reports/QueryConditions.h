#pragma once
// What the two report query dialogs ask and what they send: for each query kind the lists it
// offers and the request it makes, the partner and goods choices read from the master tables
// in the order people scan them, the years offered and the checks of a period. CQueryDlg and
// CPeriodDlg are thin over these; the values they gather become one ReportRequest.
#include <string>
#include <vector>

#include "core/data/DateTime.h"
#include "core/reports/ReportRequest.h"

namespace kestrel {

class CADODataBase;

// A query kind (0 to 21) is a report of the catalogue with a queryKind: the dialog offers the
// partners of its partner condition and, when it reads the goods, the category and goods lists.
// The report of that kind, or nullptr for any other value.
const ReportInfo* FindQueryKind(int kind);

// Partner names of suppliers or customers, in GBK order (a table that cannot be read: none).
std::vector<std::string> ReadPartnerChoices(CADODataBase& db, PartnerChoice which);

// The goods as (category, name) records, with the categories they use.
struct GoodsChoices {
    struct Record {
        std::string category, name;
        std::string code, barcode;  // what a clerk may type to find the goods
    };
    std::vector<Record> records;          // in the table's category, name order
    std::vector<std::string> categories;  // each once, GBK order; goods without one add none
    // The names of the goods of that category (byte-for-byte match), GBK order.
    std::vector<std::string> NamesOf(const std::string& category) const;
    // The goods of that category themselves, in the same order as NamesOf.
    std::vector<Record> RecordsOf(const std::string& category) const;
};
GoodsChoices ReadGoodsChoices(CADODataBase& db);

// The request of a query kind with the dialog's period and texts (a list the kind does not
// offer gives an empty text).
ReportRequest MakeQueryRequest(const ReportInfo& kind, const DateTime& from, const DateTime& to,
                               const std::string& partner, const std::string& category,
                               const std::string& goods);

// CPeriodDlg's modes: those of the daily, monthly and yearly sales comparisons and of the
// matching charts (the catalogues' periodMode).
struct PeriodMode {
    int mode = -1;
    int request = 0;  // the comparison's report request or the chart's request
    int unit = 0;     // 0 days, 1 months, 2 years
    bool chart = false;
};
const PeriodMode* FindPeriodMode(int mode);

// The years both year lists offer: 2000 up to the year after the current one.
std::vector<int> OfferedYears(int currentYear);

// The period chosen in CPeriodDlg.
struct PeriodChoice {
    int startYear = 0, endYear = 0;
    int startMonth = 0, endMonth = 0;
    int startDay = 0, endDay = 0;
};
// The check of a mode: the message to show, or empty when the period passes. Equal values pass.
std::string CheckPeriod(const PeriodMode& mode, const PeriodChoice& choice);
// The report request of modes 0 to 2 with the period written into it.
ReportRequest MakePeriodRequest(const PeriodMode& mode, const PeriodChoice& choice);

}  // namespace kestrel
