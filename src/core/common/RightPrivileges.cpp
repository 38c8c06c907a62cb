#include "core/common/RightPrivileges.h"

#include "core/data/JournalTables.h"
#include "core/data/Schema.h"

namespace kestrel {

namespace {

constexpr const char* kRead = "SELECT";
constexpr const char* kAll = "SELECT, INSERT, UPDATE, DELETE";
// Rows added and changed, never removed (a form that keeps one row, a counter).
constexpr const char* kKeep = "SELECT, INSERT, UPDATE";
// A record: rows added, never changed or removed.
constexpr const char* kAppend = "SELECT, INSERT";
// A posting: the journal line is added, never changed; the form's 撤消 takes a line of its open
// voucher back out again.
constexpr const char* kPost = "SELECT, INSERT, DELETE";

const std::vector<TableGrant> kReadJournals = {{"input*", kRead}, {"output*", kRead}};
const std::vector<TableGrant> kReadStockIn = {{"input*", kRead}};
const std::vector<TableGrant> kReadStockOut = {{"output*", kRead}};

}  // namespace

const std::vector<TableGrant>& EveryUserGrants() {
    // The main window, the forms' lists and the stock alarm read these whatever the user's
    // rights (and the stock of a past day the stock moved by renamed goods); power's rights are
    // read at login, its password column never (see below).
    static const std::vector<TableGrant> grants = {
        {"goods", kRead},          {"goodsimage", kRead},   {"warehouse", kRead},
        {"clientin", kRead},       {"clientout", kRead},    {"modein", kRead},
        {"modeout", kRead},        {"taster", kRead},       {"name", kRead},
        {"decimal", kRead},        {"misc", kRead},         {"paper", kRead},
        {"print_input", kRead},    {"print_output", kRead}, {"shop", kRead},
        {"kestrel_schema", kRead}, {"goodsmove", kRead},
    };
    return grants;
}

std::vector<std::string> PowerColumnsEveryUserReads() {
    std::vector<std::string> columns = {"user"};
    for (const std::string& right : RightColumns()) columns.push_back(right);
    return columns;
}

const std::vector<RightGrants>& RightPrivileges() {
    static const std::vector<RightGrants> rights = [] {
        std::vector<RightGrants> r = {
            {RightInput,
             {{"input*", kPost}, {"warehouse", kKeep}, {"paper", kKeep}},
             "posts stock-in lines: the journal line, the stock line and the voucher counter; "
             "undoes a line of the open voucher"},
            {RightOutput,
             {{"output*", kPost}, {"warehouse", kAll}, {"paper", kKeep}},
             "posts stock-out lines (a stock line sold out is removed); undoes a line of the open "
             "voucher"},
            {RightName, {{"name", kKeep}}, "keeps the company's name and address"},
            {RightClient,
             {{"clientin", kAll}, {"clientout", kAll}, {"paper", kKeep}},
             "keeps the suppliers and customers and their number counters"},
            {RightGoods,
             {{"goods", kAll},
              {"goodsimage", "SELECT, INSERT, DELETE"},
              {"warehouse", "SELECT, UPDATE"},
              {"goodsmove", kAppend},
              {"paper", kKeep}},
             "keeps the goods and their pictures; a renamed goods takes its stock lines along, "
             "each move recorded"},
            {RightTaster, {{"taster", kAll}}, "keeps the staff"},
            {RightFund,
             {{"fundin", kAll}, {"fundout", kAll}},
             "keeps the accounts payable and receivable"},
            {RightMode,
             {{"modein", kAll}, {"modeout", kAll}},
             "keeps the stock-in and stock-out modes"},
            {RightPrnt,
             {{"print_input", kKeep}, {"print_output", kKeep}},
             "keeps the print formats"},
            {RightPower, {}, "on a server only the administrator manages users"},
            {RightMisc, {{"decimal", kKeep}, {"misc", kKeep}}, "changes the shop's settings"},
            {RightStocks,
             {{"input*", kRead},
              {"output*", kRead},
              {"decimal", "UPDATE (stocks_zero, stocks_location, stocks_close)"}},
             "the stock report, also on a past day; its dialog keeps its choices"},
            {RightAlarm, {}, "the over-limit report reads the stock lines"},
            {RightInquire, kReadJournals, "searches both journals"},
            {RightGather, kReadJournals, "stocktaking and the goods in/out detail report"},
            {RightPaper, kReadJournals, "finds vouchers of both directions"},
            {RightIndetail, kReadStockIn, "the stock-in journal"},
            {RightOutdetail, kReadStockOut, "the stock-out journal"},
        };
        // The stock-in reports read the stock-in journals, the sales and gross-profit reports
        // the stock-out journals (which keep each line's cost).
        for (Right in : {RightInclientgather, RightInclientdetail, RightIngoodsgather,
                         RightIngoodsdetail, RightInclientgoodsgather, RightInclientgoodsdetail})
            r.push_back({in, kReadStockIn, "a stock-in report"});
        for (Right out : {RightOutclientgather, RightOutclientdetail, RightOutgoodsgather,
                          RightOutgoodsdetail, RightOutclientgoodsgather, RightOutclientgoodsdetail,
                          RightGainclientgather, RightGainclientdetail, RightGaingoodsgather,
                          RightGaingoodsdetail, RightGainclientgoodsgather,
                          RightGainclientgoodsdetail, RightGainday, RightGainmonth, RightGainyear})
            r.push_back({out, kReadStockOut, "a sales or gross-profit report"});
        r.push_back({RightStocksnum, {}, "a chart of the stock lines"});
        r.push_back({RightStocksvalue, {}, "a chart of the stock lines"});
        for (Right chart : {RightGraphday, RightGraphmonth, RightGraphyear})
            r.push_back({chart, kReadStockOut, "a sales chart"});
        // The form undoes a loaded voucher's line only for a holder of its direction's right
        // too, whose privileges are those of any undo.
        r.push_back({RightInputundo,
                     {},
                     "undoes a line of a loaded stock-in voucher, with the stock-in right"});
        r.push_back({RightOutputundo,
                     {},
                     "undoes a line of a loaded stock-out voucher, with the stock-out right"});
        r.push_back({RightStockprice, {}, "the stock-out form shows the stock line's average"});
        r.push_back({RightStockamount, {}, "the stock-out form shows the stock line's quantity"});
        r.push_back({RightSeller, kReadJournals, "the purchaser and seller report"});
        r.push_back({RightWasteaccount, kReadJournals, "compares a goods's two journals"});
        return r;
    }();
    return rights;
}

bool GrantCovers(const TableGrant& grant, const std::string& table) {
    const std::string tables = grant.tables;
    if (tables == "input*")
        return IsJournalTableName(table, StockDirection::In);
    if (tables == "output*")
        return IsJournalTableName(table, StockDirection::Out);
    return tables == table;
}

}  // namespace kestrel
