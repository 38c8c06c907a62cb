#pragma once
// Every Jet-dialect query text the program runs through the access layer, each a named row of
// one table. The code runs the named constants below (filling their placeholders with
// FillQuery); the queries test runs every row of the table on a new database, so a text that
// does not translate, or names a column the tables lack, fails there without anyone copying it
// into the test.
//
// A text's placeholders (%s, %d, %ld) are filled by the code that runs it, in order; `fills`
// says what they hold, a word for each (a word may stand for two or three placeholders):
//   table            any table of the database or a monthly journal
//   partner, fund    the stock-in or the stock-out table of partners (clientin, clientout) or of
//                    funds (fundin, fundout)
//   journal          a monthly journal table (input... or output...)
//   columns+journal  a select list of the journal's columns ("[date], [goods]"), then the journal
//   column           a column of that journal; column2: the same column twice
//   goods-column     a column of goods; partner-column: a column of the partner tables
//   key              goods or warehouse, then its category column and its name column
//   from, to         the date literals "#y-m-d h:m:s#" of a period's start and end
//   number           a whole number
// A part of a text that code puts together names in `after` the row it is appended to; the
// test runs it appended to that row's text (and so on up).
//
// The data layer's own engine statements (creating and upgrading the schema, the file checks)
// are SQLite texts that never pass the translator; they are not in this table.
#include <string>
#include <string_view>

namespace kestrel::query {

struct QueryText {
    std::string_view name;
    const char* text;
    const char* fills = "";
    std::string_view after = {};
};

// clang-format off
inline constexpr QueryText kQueryTexts[] = {
    // Settings, users, company
    {"decimal", "SELECT * FROM [decimal]"},
    {"misc", "SELECT * FROM [misc]"},
    {"company", "SELECT * FROM name"},
    {"users", "SELECT * FROM power"},
    {"user", "SELECT * FROM power WHERE [user] = ?"},
    {"counters", "SELECT * FROM paper"},
    {"table", "SELECT * FROM %s", "table"},

    // Goods
    {"goods", "SELECT * FROM goods"},
    {"goods.list", "SELECT * FROM goods ORDER BY group, number, name"},
    {"goods.list.choices", "SELECT [group], [name], [number], [unit], [inprice], [outprice], "
                           "[entry] FROM goods ORDER BY group, number, name"},
    {"goods.named.choices", "SELECT [group], [name], [number], [unit], [inprice], [outprice], "
                            "[entry] FROM goods WHERE [group] = ? AND [name] = ? ORDER BY number"},
    {"goods.named.choices.no-category",
     "SELECT [group], [name], [number], [unit], [inprice], [outprice], [entry] FROM goods "
     "WHERE ([group] IS NULL OR [group] = '') AND [name] = ? ORDER BY number"},
    {"goods.by-barcode", "SELECT [group], [name], [number], [unit], [inprice], [outprice], "
                         "[entry] FROM goods WHERE [entry] = ? ORDER BY group, number, name"},
    {"goods.barcode-users", "SELECT [goodsid], [group], [name], [entry] FROM goods "
                            "WHERE [entry] = ? ORDER BY group, name"},
    {"goods.search", "SELECT * FROM goods WHERE [%s] LIKE ? ORDER BY group, number, name",
     "goods-column"},
    {"key", "SELECT * FROM %s WHERE [%s] = ? AND [%s] = ?", "key"},
    {"key.no-category", "SELECT * FROM %s WHERE [%s] IS NULL AND [%s] = ?", "key"},
    {"key.no-name", "SELECT * FROM %s WHERE [%s] = ? AND [%s] IS NULL", "key"},
    {"key.neither", "SELECT * FROM %s WHERE [%s] IS NULL AND [%s] IS NULL", "key"},
    {"goods.choices",
     "SELECT [group], [name], [number], [entry] FROM goods ORDER BY [group], [name]"},
    {"goods.records", "SELECT [group], [name], [number], [unit], [limitdown], [limitup], "
                      "[location] FROM goods ORDER BY group, number, name"},
    {"pictures.of", "SELECT * FROM goodsimage WHERE [id] = %ld", "number"},
    {"pictures.none", "SELECT * FROM goodsimage WHERE [no] < 0"},
    {"pictures.one", "SELECT * FROM goodsimage WHERE [no] = %ld", "number"},

    // Staff, partners, funds
    {"staff", "SELECT * FROM taster"},
    {"staff.of", "SELECT * FROM taster WHERE [person] = %d", "number"},
    {"staff.of.named", " AND [name] = ?", "", "staff.of"},
    {"staff.names", "SELECT * FROM taster WHERE [person] = %d ORDER BY name", "number"},
    {"partners.list", "SELECT * FROM %s ORDER BY name, user", "partner"},
    {"partners.by-name", "SELECT * FROM %s ORDER BY name", "partner"},
    {"partners.names", "SELECT [name] FROM %s ORDER BY [name]", "partner"},
    {"partners.named", "SELECT * FROM %s WHERE [name] = ?", "partner"},
    {"partners.search", "SELECT * FROM %s WHERE [%s] LIKE ?", "partner partner-column"},
    {"partners.search.or", " OR [%s] LIKE ?", "partner-column", "partners.search"},
    {"partners.search.order", " ORDER BY name, user", "", "partners.search.or"},
    {"fund.period", "SELECT * FROM %s WHERE [clientid] = ? AND [date] >= %s AND [date] <= %s",
     "fund from to"},
    {"fund.entry", "SELECT * FROM %s WHERE [no] = %ld", "fund number"},

    // Stock lines
    {"stock", "SELECT * FROM warehouse"},
    {"stock.list", "SELECT * FROM warehouse ORDER BY group, goods, spec"},
    {"stock.line", "SELECT * FROM warehouse WHERE [group] = ? AND [goods] = ? ORDER BY [no]"},
    {"stock.line.no-category",
     "SELECT * FROM warehouse WHERE [group] IS NULL AND [goods] = ? ORDER BY [no]"},
    {"stock.of-goods", "SELECT * FROM warehouse WHERE [goods] = ? ORDER BY [no]"},
    {"stock.numbered", "SELECT * FROM warehouse WHERE [no] = ?"},
    {"stock.amounts", "SELECT [group], [goods], [amount] FROM warehouse"},
    {"stock.report", "SELECT [group], [goods], [spec], [unit], [amount], [total] FROM warehouse"},
    {"stock.report.category", " WHERE [group] = ?", "", "stock.report"},
    {"stock.report.goods", " AND [goods] = ?", "", "stock.report.category"},
    {"stock.report.no-goods", " AND ([goods] IS NULL OR [goods] = '')", "",
     "stock.report.category"},
    // The batch decides among the lines of one goods, so both engines list them alike.
    {"stock.report.order", " ORDER BY group, goods, spec", "", "stock.report"},

    // Journals
    {"journal.none", "SELECT * FROM %s WHERE [no] < 0", "journal"},
    {"journal.line", "SELECT * FROM %s WHERE [no] = %ld", "journal number"},
    {"journal.posting-key", "SELECT [no], [paper] FROM %s WHERE [postkey] = ?", "journal"},
    {"journal.voucher", "SELECT * FROM %s WHERE [paper] = ? ORDER BY [no]", "journal"},
    {"journal.voucher-partners", "SELECT [client] FROM %s WHERE [paper] = ?", "journal"},
    {"journal.voucher-partners.more", " UNION ALL SELECT [client] FROM %s WHERE [paper] = ?",
     "journal", "journal.voucher-partners"},
    {"journal.by-date", "SELECT * FROM %s order by date", "journal"},
    {"journal.month", "SELECT * FROM [%s]", "journal"},
    {"journal.numbered", "SELECT * FROM [%s] WHERE [no] = ?", "journal"},
    {"journal.day-goods",
     "SELECT * FROM [%s] WHERE [date] >= ? AND [date] <= ? AND [goods] LIKE ? ORDER BY date, "
     "client, group, goods",
     "journal"},

    // The operation log
    {"log", "SELECT * FROM log"},
    {"log.none", "SELECT * FROM log WHERE [operate] IS NULL AND [operate] IS NOT NULL"},
    {"log.from", " WHERE [date] >= ?", "", "log"},
    {"log.from.to", " AND [date] <= ?", "", "log.from"},
    {"log.to", " WHERE [date] <= ?", "", "log"},

    // The stock moved by renamed goods
    {"goodsmove", "SELECT * FROM goodsmove"},
    {"goodsmove.none", "SELECT * FROM goodsmove WHERE [goods] IS NULL AND [goods] IS NOT NULL"},
    {"goodsmove.after",
     "SELECT [group], [goods], [spec], [newgroup], [newgoods], [amount], [total] FROM goodsmove "
     "WHERE [date] > %s",
     "to"},

    // Reports over the journals: the selected columns of a month, of a period, and the
    // conditions and orders the generators append to a period's text. The journal's %s is
    // left in the text for the journal reader, which puts each month's table in its place.
    {"report.month", "SELECT %s FROM %s", "columns+journal"},
    {"report.period", "SELECT %s FROM %s WHERE [date] >= %s AND [date] <= %s",
     "columns+journal from to"},
    {"report.until", "SELECT %s FROM %s WHERE [date] <= %s", "columns+journal to"},
    {"report.after", "SELECT %s FROM %s WHERE [date] > %s", "columns+journal to"},
    // The lines of a journal whose date is not a day of its month (empty, not a date, another
    // month's): the period texts above cannot see them.
    {"report.undated", "SELECT [no] FROM %s WHERE [date] IS NULL OR [date] < %s OR [date] > %s",
     "journal from to"},
    {"report.value", " AND [%s] = ?", "column", "report.period"},
    {"report.empty", " AND ([%s] IS NULL OR [%s] = '')", "column2", "report.period"},
    {"report.partner", " AND [client] = ?", "", "report.period"},
    {"report.person", " AND [person1] = ?", "", "report.period"},
    {"report.range", " AND [%s] >= ? AND [%s] <= ?", "column2", "report.period"},
    {"report.contains", " AND [%s] LIKE ?", "column", "report.period"},
    {"report.order.by-date", " order by date", "", "report.period"},
    {"report.order.date-group", " ORDER BY date, group", "", "report.period"},
    {"report.order.date-client", " ORDER BY date, client", "", "report.period"},
    {"report.order.client", " ORDER BY client", "", "report.period"},
    {"report.order.goods", " ORDER BY group, goods, spec", "", "report.period"},
    {"report.order.client-goods", " ORDER BY client, group, number, goods, spec", "",
     "report.period"},
    {"report.order.date-goods", " ORDER BY date, group, number, goods, spec", "",
     "report.period"},
    {"report.order.voucher", " ORDER BY date, paper, client", "", "report.period"},
    {"report.order.voucher-goods", " ORDER BY date, paper, group, number, goods, spec", "",
     "report.period"},
    {"report.order.voucher-lines", " ORDER BY date, paper, client, group, goods, spec", "",
     "report.period"},
    {"report.order.listing", " ORDER BY date, paper, client, group, number, goods, spec", "",
     "report.period"},
    {"report.lookup", "SELECT %s FROM %s WHERE [%s] = ? ORDER BY date, client, group, goods",
     "columns+journal column"},
    {"report.lookup.empty",
     "SELECT %s FROM %s WHERE [%s] IS NULL ORDER BY date, client, group, goods",
     "columns+journal column"},
};
// clang-format on

// The text of the named row; a name not in the table does not compile.
consteval const char* Named(std::string_view name) {
    for (const QueryText& q : kQueryTexts)
        if (q.name == name)
            return q.text;
    throw "no query text of that name";
}

inline constexpr const char* kDecimal = Named("decimal");
inline constexpr const char* kMisc = Named("misc");
inline constexpr const char* kCompany = Named("company");
inline constexpr const char* kUsers = Named("users");
inline constexpr const char* kUser = Named("user");
inline constexpr const char* kCounters = Named("counters");
inline constexpr const char* kTable = Named("table");

inline constexpr const char* kGoods = Named("goods");
inline constexpr const char* kGoodsList = Named("goods.list");
inline constexpr const char* kGoodsListChoices = Named("goods.list.choices");
inline constexpr const char* kGoodsNamedChoices = Named("goods.named.choices");
inline constexpr const char* kGoodsNamedChoicesNoCategory =
    Named("goods.named.choices.no-category");
inline constexpr const char* kGoodsSearch = Named("goods.search");
inline constexpr const char* kGoodsByBarcode = Named("goods.by-barcode");
inline constexpr const char* kGoodsBarcodeUsers = Named("goods.barcode-users");
inline constexpr const char* kKey = Named("key");
inline constexpr const char* kKeyNoCategory = Named("key.no-category");
inline constexpr const char* kKeyNoName = Named("key.no-name");
inline constexpr const char* kKeyNeither = Named("key.neither");
inline constexpr const char* kGoodsChoices = Named("goods.choices");
inline constexpr const char* kGoodsRecords = Named("goods.records");
inline constexpr const char* kPicturesOf = Named("pictures.of");
inline constexpr const char* kPicturesNone = Named("pictures.none");
inline constexpr const char* kPictureOne = Named("pictures.one");

inline constexpr const char* kStaff = Named("staff");
inline constexpr const char* kStaffOf = Named("staff.of");
inline constexpr const char* kStaffOfNamed = Named("staff.of.named");
inline constexpr const char* kStaffNames = Named("staff.names");
inline constexpr const char* kPartnersList = Named("partners.list");
inline constexpr const char* kPartnersByName = Named("partners.by-name");
inline constexpr const char* kPartnerNames = Named("partners.names");
inline constexpr const char* kPartnersNamed = Named("partners.named");
inline constexpr const char* kPartnersSearch = Named("partners.search");
inline constexpr const char* kPartnersSearchOr = Named("partners.search.or");
inline constexpr const char* kPartnersSearchOrder = Named("partners.search.order");
inline constexpr const char* kFundPeriod = Named("fund.period");
inline constexpr const char* kFundEntry = Named("fund.entry");

inline constexpr const char* kStock = Named("stock");
inline constexpr const char* kStockList = Named("stock.list");
inline constexpr const char* kStockLine = Named("stock.line");
inline constexpr const char* kStockLineNoCategory = Named("stock.line.no-category");
inline constexpr const char* kStockOfGoods = Named("stock.of-goods");
inline constexpr const char* kStockNumbered = Named("stock.numbered");
inline constexpr const char* kStockAmounts = Named("stock.amounts");
inline constexpr const char* kStockReport = Named("stock.report");
inline constexpr const char* kStockReportCategory = Named("stock.report.category");
inline constexpr const char* kStockReportGoods = Named("stock.report.goods");
inline constexpr const char* kStockReportNoGoods = Named("stock.report.no-goods");
inline constexpr const char* kStockReportOrder = Named("stock.report.order");

inline constexpr const char* kJournalNone = Named("journal.none");
inline constexpr const char* kJournalLine = Named("journal.line");
inline constexpr const char* kJournalPostingKey = Named("journal.posting-key");
inline constexpr const char* kJournalVoucher = Named("journal.voucher");
inline constexpr const char* kJournalVoucherPartners = Named("journal.voucher-partners");
inline constexpr const char* kJournalVoucherPartnersMore = Named("journal.voucher-partners.more");
inline constexpr const char* kJournalByDate = Named("journal.by-date");
inline constexpr const char* kJournalMonth = Named("journal.month");
inline constexpr const char* kJournalNumbered = Named("journal.numbered");
inline constexpr const char* kJournalDayGoods = Named("journal.day-goods");

inline constexpr const char* kLog = Named("log");
inline constexpr const char* kLogNone = Named("log.none");
inline constexpr const char* kLogFrom = Named("log.from");
inline constexpr const char* kLogFromTo = Named("log.from.to");
inline constexpr const char* kLogTo = Named("log.to");

inline constexpr const char* kGoodsMoves = Named("goodsmove");
inline constexpr const char* kGoodsMovesNone = Named("goodsmove.none");
inline constexpr const char* kGoodsMovesAfter = Named("goodsmove.after");

inline constexpr const char* kReportMonth = Named("report.month");
inline constexpr const char* kReportPeriod = Named("report.period");
inline constexpr const char* kReportUntil = Named("report.until");
inline constexpr const char* kReportAfter = Named("report.after");
inline constexpr const char* kReportUndated = Named("report.undated");
inline constexpr const char* kReportValue = Named("report.value");
inline constexpr const char* kReportEmpty = Named("report.empty");
inline constexpr const char* kReportPartner = Named("report.partner");
inline constexpr const char* kReportPerson = Named("report.person");
inline constexpr const char* kReportRange = Named("report.range");
inline constexpr const char* kReportContains = Named("report.contains");
inline constexpr const char* kOrderByDate = Named("report.order.by-date");
inline constexpr const char* kOrderDateGroup = Named("report.order.date-group");
inline constexpr const char* kOrderDateClient = Named("report.order.date-client");
inline constexpr const char* kOrderClient = Named("report.order.client");
inline constexpr const char* kOrderGoods = Named("report.order.goods");
inline constexpr const char* kOrderClientGoods = Named("report.order.client-goods");
inline constexpr const char* kOrderDateGoods = Named("report.order.date-goods");
inline constexpr const char* kOrderVoucher = Named("report.order.voucher");
inline constexpr const char* kOrderVoucherGoods = Named("report.order.voucher-goods");
inline constexpr const char* kOrderVoucherLines = Named("report.order.voucher-lines");
inline constexpr const char* kOrderListing = Named("report.order.listing");
inline constexpr const char* kReportLookup = Named("report.lookup");
inline constexpr const char* kReportLookupEmpty = Named("report.lookup.empty");

// The text with its placeholders filled in, printf-style.
std::string FillQuery(const char* text, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kestrel::query
