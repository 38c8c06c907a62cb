// kestrel-admin demo PATH: a new database holding a small shop with a year of business.
//
// Everything is made here, deterministically (a fixed-seed generator of our own, so the same
// build makes the same shop): categories and goods, suppliers and customers, staff, modes, the
// company profile and settings, and a year of stock-in and stock-out vouchers posted line by
// line through the stock ledger, exactly as the forms post them.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "AdminCommand.h"
#include "core/app/ServerAddress.h"
#include "core/data/CADODataBase.h"
#include "core/data/CADORecordset.h"
#include "core/data/CADOXCatalog.h"
#include "core/data/Engine.h"
#include "core/data/FileSync.h"
#include "core/data/QueryTexts.h"
#include "core/data/Schema.h"
#include "core/data/Temporaries.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/StockLedger.h"

namespace kestrel::admin {
namespace {

// A small deterministic generator (64-bit LCG, upper bits), the same on every platform.
class Random {
public:
    // The seed is the whole starting state, so two generators given the same seed return the same
    // sequence. Demo passes one generator by reference through every helper, which makes each
    // value depend on how many draws came before it: adding or removing a draw changes all that
    // follow.
    explicit Random(uint64_t seed) : state_(seed) {}
    uint32_t Next() {
        // The unsigned multiplication and addition wrap modulo 2^64, which the language defines,
        // so no overflow check is needed.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // Shifting by 33 keeps the upper 31 bits, so results run from 0 to 2^31 - 1. Unit()
        // divides by 2^31 and relies on that range to stay under 1.
        return static_cast<uint32_t>(state_ >> 33);
    }
    // n must be positive: 0 would be a division by zero. Results run from 0 to n - 1.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // Both ends are included: Between(2, 6) is 2 + Below(5), so 2 to 6. hi must not be less than
    // lo.
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    double Unit() { return Next() / 2147483648.0; }  // [0, 1)

private:
    uint64_t state_;
};

// The strings are literals that live as long as the program, so plain pointers are enough here.
struct Category {
    const char* name;
    const char* unit;
    int priceLow, priceHigh;  // purchase price range in yuan
    std::vector<const char*> goods;
};

const std::vector<Category>& Categories() {
    // Built on the first call and shared afterwards. The order of the entries decides the goods'
    // ids and codes and which draws each of them gets, so an entry inserted in the middle changes
    // every good after it.
    static const std::vector<Category> c = {
        {"饮料", "瓶", 2, 8, {"可口可乐", "雪碧", "矿泉水", "橙汁", "绿茶", "苏打水", "椰汁"}},
        {"零食", "袋", 3, 25, {"薯片", "饼干", "瓜子", "牛肉干", "巧克力", "果冻"}},
        {"粮油", "袋", 12, 110, {"东北大米", "高筋面粉", "花生油", "挂面", "小米"}},
        {"调味品", "瓶", 3, 28, {"生抽酱油", "香醋", "料酒", "蚝油", "辣椒酱"}},
        {"乳制品", "盒", 4, 80, {"纯牛奶", "酸奶", "奶粉", "豆奶"}},
        {"酒类", "瓶", 6, 480, {"啤酒", "白酒", "红酒", "黄酒"}},
        {"日用品", "个", 2, 35, {"牙刷", "毛巾", "纸巾", "雨伞", "保鲜膜", "垃圾袋"}},
        {"清洁用品", "瓶", 5, 36, {"洗衣液", "洗洁精", "消毒液", "肥皂"}},
    };
    return c;
}

// The lengths of these four arrays are repeated as numbers where they are drawn from: Below(20)
// for both name arrays, Below(6) for cities, Below(8) for roads. A shortened array with its old
// number would be read past its end; a lengthened one would never give its new entries.
const char* kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                           "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "郑"};
const char* kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                        "勇", "艳", "杰", "涛", "明", "超", "霞", "平", "刚", "华"};
const char* kCities[] = {"厦门", "泉州", "漳州", "福州", "莆田", "龙岩"};
const char* kRoads[] = {"中山路",   "湖滨南路", "嘉禾路",   "厦禾路",
                        "莲前西路", "思明南路", "禾祥西路", "鹭江道"};

// The attribute lets the compiler check the arguments against the format string, counting the
// format as parameter 1 and the values from parameter 2.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Output longer than 511 bytes is cut off, not overrun, because vsnprintf is given the buffer
    // size and keeps one byte for the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string PersonName(Random& r) {
    std::string s = kSurnames[r.Below(20)];
    s += kGiven[r.Below(20)];
    // Half of the names get a second given-name character. Such a name takes one more draw than a
    // short one, so the number of draws per person is not fixed.
    if (r.Below(2))
        s += kGiven[r.Below(20)];
    return s;
}

// A three-digit prefix and eight drawn digits give 11 digits in all.
std::string Mobile(Random& r) {
    static const char* prefixes[] = {"135", "136", "138", "139", "150", "158", "186", "189"};
    std::string s = prefixes[r.Below(8)];
    for (int i = 0; i < 8; ++i) s += static_cast<char>('0' + r.Below(10));
    return s;
}

std::string Phone(Random& r) {
    // The number runs from 5000000 to 9999998, so it has seven digits without any padding.
    return Printf("0592-%07d", 5000000 + r.Below(4999999));
}

// Rounds to two decimals, with halves going away from zero: 3.456 becomes 345.6, then 346, then
// 3.46.
double Cents(double v) {
    return std::round(v * 100.0) / 100.0;
}

// What the voucher loop needs to know of each good, kept in memory so that it need not read the
// goods table back. popularity is not written to the database; it only scales the quantities
// delivered and sold.
struct Goods {
    std::string category, name, code, unit;
    double inPrice = 0, outPrice = 0;
    int popularity = 1;
};

// Appends one row to a table with the given text and number values.
class RowWriter {
public:
    // A constructor cannot return a failure, so a table that does not open is remembered in ok_
    // and reported by the first Add.
    RowWriter(CADODataBase& db, const std::string& table) : rs_(db) {
        ok_ = rs_.OpenQuery(query::FillQuery(query::kTable, table.c_str()));
    }
    // The values come in four lists by type so that each reaches the WriteField overload for its
    // type. A failure sticks: once ok_ is false, every later Add returns false without touching
    // the recordset, so rows after a failed one are not written.
    bool Add(const std::vector<std::pair<std::string, std::string>>& texts,
             const std::vector<std::pair<std::string, double>>& doubles = {},
             const std::vector<std::pair<std::string, long>>& longs = {},
             const std::vector<std::pair<std::string, int>>& ints = {}) {
        if (!ok_ || !rs_.BeginAppend())
            return ok_ = false;
        for (const auto& [c, v] : texts) rs_.WriteField(c, v);
        for (const auto& [c, v] : doubles) rs_.WriteField(c, v);
        for (const auto& [c, v] : longs) rs_.WriteField(c, v);
        for (const auto& [c, v] : ints) rs_.WriteField(c, v);
        return ok_ = rs_.SaveRow();
    }
    bool Ok() const { return ok_; }

private:
    CADORecordset rs_;
    bool ok_ = false;
};

// Orders stock by category, then goods, then batch, so all batches of one good stand next to each
// other in the map. Batches are named by date as yymmdd, which makes the first one the oldest; the
// sales loop depends on this order.
struct StockKey {
    std::string category, goods, batch;
    bool operator<(const StockKey& o) const {
        return std::tie(category, goods, batch) < std::tie(o.category, o.goods, o.batch);
    }
};

// Returns 2 when the arguments or the target are refused, 1 when making the shop fails, and 0 when
// it is complete. The order of the steps matters: master data and counters are written before any
// voucher is posted, and the ledger is checked before a file gets its final name.
int Demo(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    std::string path = TakeOption(args, "--db");
    // An option where the path belongs ("demo --help") is not a file name to create.
    if (path.empty() && args.size() == 1 && !args[0].empty() && args[0][0] != '-') {
        // Clearing args lets the bare path pass the check below, which treats anything left over
        // as a usage error.
        path = args[0];
        args.clear();
    }
    if (!args.empty() || path.empty()) {
        std::cerr << "usage: kestrel-admin demo PATH | demo --db PATH-OR-SERVER\n";
        return 2;
    }
    // On a server, the shop goes into an empty database (CreateNewDatabase refuses one that has
    // tables).
    const bool server = IsServerText(path);
    if (server && !CheckServerText(path, "demo"))
        return 2;
    std::error_code ec;
    // If the lookup itself fails, exists() returns false and the work goes on; link() at the end
    // still refuses a name that is taken.
    if (!server && std::filesystem::exists(path, ec)) {
        std::cerr << "kestrel-admin demo: \"" << path << "\" exists; the demo makes a new file\n";
        return 2;
    }
    // A file is built under a temporary name beside it and given its name only when complete:
    // a killed demo leaves no half-made shop at the path (and its temporary is removed by the
    // next demo there).
    const std::string target = path;
    // Its destructor cleans up on every return from here on, so the error paths need no removal of
    // their own. It is declared before db and catalog and is therefore destroyed after them, once
    // their connections are gone. For a server temp stays empty and nothing is removed.
    struct BuildFile {
        std::string temp;
        ~BuildFile() {  // once linked to its name, or on failure
            if (!temp.empty()) {
                std::error_code ignored;
                std::filesystem::remove(temp, ignored);
                std::filesystem::remove(temp + "-journal", ignored);
            }
        }
    } build;
    if (!server) {
        // A bare name such as shop.db has no parent path, so it is made absolute first to find the
        // folder to clean and build in. The temporary must be in the target's folder because
        // link() cannot cross file systems.
        const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
        RemoveStaleTemporaries(absolute.parent_path().string(), absolute.filename().string() + ".",
                               "new");
        build.temp = TemporaryNameBeside(absolute.string(), "new");
        // From here path is where the shop is built and target is the name the user asked for.
        path = build.temp;
    }
    std::string error;
    if (!CreateNewDatabase(server ? MakeConnectionText(path, "") : path, &error)) {
        std::cerr << "kestrel-admin demo: cannot create \"" << target << "\": " << error << "\n";
        return 1;
    }
    const std::string connection = MakeConnectionText(path, "");
    CADODataBase db;
    CADOXCatalog catalog;
    if (!db.Connect(connection) || !catalog.OpenCatalog(connection)) {
        std::cerr << "kestrel-admin demo: cannot open \"" << path << "\"\n";
        return 1;
    }
    // The file under its temporary name is nobody's shop yet: it is synced once, whole, before
    // it gets its name (below), so its thousand commits need not each wait for the disk. That
    // takes a demo on a disk from 15-40 s to under a second.
    if (!server && db.EngineConnection())
        db.EngineConnection()->Exec("PRAGMA synchronous=OFF");
    // Returns the exit status, so a caller can report and leave in one statement.
    auto failed = [&](const char* what) {
        std::cerr << "kestrel-admin demo: could not write " << what << "\n";
        return 1;
    };

    Random r(20240601);
    // Last year is complete, so no voucher is dated in the future. In a leap year the extra day
    // uses draws of its own, and the vouchers after 29 February differ from those of a common
    // year.
    const int year = DateTime::Now().year - 1;

    // Company profile and settings: batch numbers in use, two decimal places.
    if (!RowWriter(db, "name")
             .Add({{"name", "鹭岛惠民便利超市有限公司"},
                   {"address", "厦门市思明区湖滨南路 188 号"},
                   {"zip", "361004"},
                   {"phone", "0592-5551234"}}))
        return failed("the company profile");
    // Two places for amount and price agree with Cents(), which rounds the prices and amounts made
    // below; the two belong together. The empty lists are only there to reach the fourth
    // parameter, the int values.
    if (!RowWriter(db, "[decimal]")
             .Add({}, {}, {},
                  {{"amount", 2},
                   {"price", 2},
                   {"spec", -1},
                   {"paper1", 0},
                   {"user", -1},
                   {"stocks_minus", 0},
                   {"havepaper", 0},
                   {"stocks_zero", 0},
                   {"stocks_location", -1},
                   {"stocks_close", -1}}))
        return failed("the settings");
    if (!RowWriter(db, "[misc]").Add({}, {}, {}, {{"alarmstartup", 0}}))
        return failed("the alarm settings");

    // Modes and staff.
    {
        // The voucher loop repeats four of these six names as literals, so a mode renamed here has
        // to be renamed there too.
        RowWriter in(db, "modein"), out(db, "modeout");
        for (const char* m : {"采购入库", "退货入库", "盘盈入库"})
            if (!in.Add({{"name", m}}))
                return failed("the stock-in modes");
        for (const char* m : {"销售出库", "领用出库", "盘亏出库"})
            if (!out.Add({{"name", m}}))
                return failed("the stock-out modes");
    }
    // The sizes of these lists are written out as Below(2) and Below(3) in the voucher loop and
    // must follow any change here. The operators appear on vouchers only; no staff row is made for
    // them.
    const std::vector<std::string> approvers = {"周经理", "吴主管"};
    const std::vector<std::string> sellers = {"林晓燕", "陈志强", "黄丽娟"};
    const std::vector<std::string> purchasers = {"郑建国", "许文斌"};
    const std::vector<std::string> operators = {"张三", "李四"};
    {
        RowWriter staff(db, "taster");
        // The role goes into the person column: 0 for approvers, 1 for sellers, 2 for purchasers.
        auto add = [&](int role, const std::string& name, const char* duty) {
            return staff.Add(
                {{"name", name}, {"duty", duty}, {"mobile", Mobile(r)}, {"phone1", Phone(r)}}, {},
                {}, {{"person", role}});
        };
        for (const auto& n : approvers)
            if (!add(0, n, "经理"))
                return failed("the staff");
        for (const auto& n : sellers)
            if (!add(1, n, "销售员"))
                return failed("the staff");
        for (const auto& n : purchasers)
            if (!add(2, n, "采购员"))
                return failed("the staff");
    }

    // Goods.
    std::vector<Goods> goods;
    {
        RowWriter rows(db, "goods");
        long id = 1;
        for (const Category& c : Categories()) {
            for (const char* name : c.goods) {
                Goods g;
                g.category = c.name;
                g.name = name;
                g.code = Printf("G%04ld", id);
                g.unit = c.unit;
                // Spreads prices evenly on a logarithmic scale, so that a wide range is not mostly
                // expensive goods. For 6 to 480 a draw of 0.5 gives the square root of 6 * 480,
                // about 53.67, where an even spread would give 243.
                double price = std::exp(std::log(c.priceLow) +
                                        r.Unit() * (std::log(c.priceHigh) - std::log(c.priceLow)));
                // The ranges above start at 2 or more, so the floor of 0.5 would matter only for a
                // cheaper category.
                g.inPrice = std::max(0.5, Cents(price));
                // The markup is 20 to 50 percent: a purchase price of 10.00 and a draw of 0.5 give
                // 10.00 * 1.35 = 13.50.
                g.outPrice = Cents(g.inPrice * (1.2 + 0.3 * r.Unit()));
                g.popularity = 1 + r.Below(4);
                // Two fixed digits and eleven drawn ones make a 13-digit code.
                std::string barcode = "69";
                for (int i = 0; i < 11; ++i) barcode += static_cast<char>('0' + r.Below(10));
                if (!rows.Add({{"group", g.category},
                               {"name", g.name},
                               {"number", g.code},
                               {"entry", barcode},
                               {"unit", g.unit},
                               {"location", Printf("%c-%02d-%d", 'A' + r.Below(6), 1 + r.Below(12),
                                                   1 + r.Below(5))},
                               {"remark", r.Below(6) == 0 ? "畅销品" : ""}},
                              {{"limitup", 100.0 + 50 * r.Below(8)},
                               {"limitdown", 5.0 + 5 * r.Below(4)},
                               {"inprice", g.inPrice},
                               {"outprice", g.outPrice}},
                              {{"goodsid", id}}))
                    return failed("the goods");
                // Kept only after its row is saved, so the good at index i is the one with goodsid
                // i + 1, and the size of the list plus one is the next free id for the counters.
                goods.push_back(g);
                ++id;
            }
        }
    }

    // Suppliers and customers.
    std::vector<std::string> suppliers, customers;
    {
        RowWriter in(db, "clientin"), out(db, "clientout");
        const char* supplierWords[] = {"贸易", "食品", "商贸", "实业", "批发"};
        for (long i = 1; i <= 8; ++i) {
            // Drawn once and used in both the name and the address, so the two agree.
            std::string city = kCities[r.Below(6)];
            std::string name =
                city + Printf("%s%s有限公司", kRoads[r.Below(8)], supplierWords[r.Below(5)]);
            // The number at the end keeps names apart when the same city, road and word are drawn
            // twice. Vouchers refer to a partner by name, so two equal names could not be told
            // apart there.
            name = Printf("%s%ld", name.c_str(), i);
            suppliers.push_back(name);
            // The account is padded to a fixed length of 16 digits: a draw of 123456789 becomes
            // 4100000123456789.
            if (!in.Add({{"name", name},
                         {"user", PersonName(r)},
                         {"duty", "销售经理"},
                         {"phone1", Phone(r)},
                         {"mobile1", Mobile(r)},
                         {"address",
                          city + "市" + kRoads[r.Below(8)] + Printf("%d号", 1 + r.Below(400))},
                         {"zip", "361000"},
                         {"bank", "中国工商银行厦门分行"},
                         {"account", Printf("4100%012d", r.Below(1000000000))}},
                        {}, {{"clientid", i}}))
                return failed("the suppliers");
        }
        const char* customerWords[] = {"便利店", "超市", "餐厅", "小卖部", "酒家"};
        for (long i = 1; i <= 20; ++i) {
            std::string name = Printf("%s%s%s", kRoads[r.Below(8)], kSurnames[r.Below(20)],
                                      customerWords[r.Below(5)]);
            // As with the suppliers, the number makes each name unique; two digits are enough for
            // 20 customers.
            name = Printf("%s%02ld", name.c_str(), i);
            customers.push_back(name);
            if (!out.Add({{"name", name},
                          {"user", PersonName(r)},
                          {"phone1", Phone(r)},
                          {"mobile1", Mobile(r)},
                          {"address", std::string("厦门市") + kRoads[r.Below(8)] +
                                          Printf("%d号", 1 + r.Below(400))}},
                         {}, {{"clientid", i}}))
                return failed("the customers");
        }
    }
    // Counters: the next ids of the master data; voucher numbers start at 1.
    if (!RowWriter(db, "paper")
             .Add({}, {},
                  {{"input", 1L},
                   {"output", 1L},
                   {"clientin", static_cast<long>(suppliers.size() + 1)},
                   {"clientout", static_cast<long>(customers.size() + 1)},
                   {"goodsid", static_cast<long>(goods.size() + 1)}}))
        return failed("the counters");

    // A year of vouchers. Stock is tracked here so that nothing is issued that is not in
    // stock; the ledger checks it again anyway.
    LedgerSettings settings;
    // The ledger works with LedgerSettings as they are built by default, not with the settings row
    // written above.
    StockLedger ledger(db, catalog, settings);
    // The quantity left of each batch. A batch that is sold out stays in the map at zero, and the
    // sales loop steps over it.
    std::map<StockKey, double> stock;
    long posted = 0, vouchers = 0;
    // Posts one line and stores the voucher number the ledger returned in it. The caller reuses
    // the same JournalLine for the next line, which therefore goes in under that number; a new
    // voucher starts with a new JournalLine.
    auto post = [&](bool in, JournalLine& line) {
        PostResult res = in ? ledger.PostStockInLine(line) : ledger.PostStockOutLine(line);
        if (!res.ok) {
            std::cerr << "kestrel-admin demo: " << line.date.ToIso() << " " << line.goods << ": "
                      << res.text << "\n";
            return false;
        }
        line.voucher = res.voucher;
        ++posted;
        return true;
    };

    // Days run in order and deliveries come before sales within a day, so a sale can draw on goods
    // that arrived that morning but never on later ones.
    for (int month = 1; month <= 12; ++month) {
        const int days = DateTime::DaysInMonth(year, month);
        for (int day = 1; day <= days; ++day) {
            DateTime date = DateTime::Make(year, month, day);
            // Deliveries: a big opening order, then one or two a week.
            int deliveries = (month == 1 && day == 2) ? 4 : (r.Below(7) < 2 ? 1 : 0);
            for (int v = 0; v < deliveries; ++v) {
                // One object serves the whole voucher: the fields set here hold for all its lines,
                // and the inner loop overwrites only those of the goods.
                JournalLine line;
                line.date = date;
                line.mode = r.Below(30) == 0 ? "退货入库" : "采购入库";
                line.partner = suppliers[r.Below(static_cast<int>(suppliers.size()))];
                line.operatorName = operators[r.Below(2)];
                line.person1 = purchasers[r.Below(2)];
                line.approver = approvers[r.Below(2)];
                // 5 March 2023 gives 230305. Within one year the text order of such batches is
                // their date order. Deliveries of the same day share a batch.
                const std::string batch = Printf("%02d%02d%02d", year % 100, month, day);
                // The opening day posts 4 * 12 = 48 lines. Goods are drawn with repetition, so
                // some may still have no stock after it.
                const int lines = (month == 1 && day == 2) ? 12 : r.Between(2, 6);
                for (int l = 0; l < lines; ++l) {
                    const Goods& g = goods[r.Below(static_cast<int>(goods.size()))];
                    line.category = g.category;
                    line.goods = g.name;
                    line.code = g.code;
                    line.unit = g.unit;
                    line.batch = batch;
                    // The price paid varies by up to 5 percent around the list price: 10.00 with a
                    // draw of 0.25 gives 10.00 * 0.975 = 9.75.
                    line.price = Cents(g.inPrice * (0.95 + 0.1 * r.Unit()));
                    // Between 20 and 480 units: a draw of 5 for a good of popularity 3 gives 150.
                    // The amount is then worked out from the rounded price, 9.75 * 150 = 1462.50,
                    // so it agrees with the figures on the line.
                    line.quantity = 10.0 * r.Between(2, 12) * g.popularity;
                    line.amount = Cents(line.price * line.quantity);
                    line.remark = "";
                    if (!post(true, line))
                        return 1;
                    // Counted only once the ledger has taken the line. It adds instead of
                    // assigning because a good can come twice in one batch, in the same voucher or
                    // in another of that day.
                    stock[{g.category, g.name, batch}] += line.quantity;
                }
                ++vouchers;
            }
            // Sales: a few vouchers a day, oldest batch first.
            const int sales = r.Between(1, 4);
            for (int v = 0; v < sales; ++v) {
                JournalLine line;
                line.date = date;
                line.mode = r.Below(25) == 0 ? "领用出库" : "销售出库";
                line.partner = customers[r.Below(static_cast<int>(customers.size()))];
                line.operatorName = operators[r.Below(2)];
                line.person1 = sellers[r.Below(3)];
                line.approver = r.Below(4) == 0 ? approvers[r.Below(2)] : "";
                const int lines = r.Between(1, 4);
                // A voucher whose draws all hit goods without stock posts nothing and is not
                // counted.
                bool any = false;
                for (int l = 0; l < lines; ++l) {
                    const Goods& g = goods[r.Below(static_cast<int>(goods.size()))];
                    // Finds the oldest batch of the good, then moves past the empty ones: with
                    // 230102 at 0 and 230110 at 40 it stops at 230110. Comparing goods and
                    // category in the loop keeps it from running on into the next good.
                    auto it = stock.lower_bound({g.category, g.name, ""});
                    while (it != stock.end() && it->first.goods == g.name &&
                           it->first.category == g.category && it->second <= 0)
                        ++it;
                    // The good has no stock left, or has not been delivered yet, so this line is
                    // dropped and the voucher goes on with the next draw.
                    if (it == stock.end() || it->first.goods != g.name ||
                        it->first.category != g.category)
                        continue;
                    double want = static_cast<double>(r.Between(1, 6) * g.popularity);
                    // A line takes from one batch only and is cut to what is left there: 12 wanted
                    // with 5 left sells 5. The quantities are whole numbers, which a double holds
                    // exactly, so a batch ends at exactly zero.
                    double quantity = std::min(want, it->second);
                    line.category = g.category;
                    line.goods = g.name;
                    line.code = g.code;
                    line.unit = g.unit;
                    line.batch = it->first.batch;
                    line.price = g.outPrice;
                    line.quantity = quantity;
                    line.amount = Cents(line.price * quantity);
                    // This is the list purchase price of the good, not the varied price paid for
                    // the batch.
                    line.defaultInPrice = g.inPrice;
                    if (!post(false, line))
                        return 1;
                    it->second -= quantity;
                    any = true;
                }
                if (any)
                    ++vouchers;
            }
        }
    }

    // Checks the posted year as a whole before the file is given its name. A return here leaves
    // the target name unused, and the temporary file is removed on the way out.
    LedgerCheckReport check = CheckLedger(db, catalog);
    if (!check.Agrees()) {
        for (const auto& p : check.problems) std::cerr << p << "\n";
        return 1;
    }
    if (!server) {
        // Both connections are closed before the sync and the link, so nothing is still writing to
        // the file when it gets its name.
        db.Disconnect();
        catalog.CloseCatalog();
        // link() gives the whole file its name and never replaces a file that appeared meanwhile.
        if (!SyncFile(build.temp) || ::link(build.temp.c_str(), target.c_str()) != 0) {
            std::cerr << "kestrel-admin demo: cannot create \"" << target
                      << "\": " << std::strerror(errno) << "\n";
            return 1;
        }
        // The new name is an entry in the folder, so the folder is synced as well as the file. The
        // temporary name is then removed by build's destructor; the data stays, since target is a
        // second link to the same file.
        SyncFolder(std::filesystem::absolute(target, ec).parent_path().string());
    }
    std::cout << "Created the demo shop " << target << ": " << goods.size() << " goods in "
              << Categories().size() << " categories, " << suppliers.size() << " suppliers, "
              << customers.size() << " customers, " << vouchers << " vouchers of " << year << " ("
              << posted << " lines), " << check.stockLines
              << " stock lines; user 管理员 with an empty password.\n";
    return 0;
}

const RegisterCommand kDemo("demo", Command{"demo PATH | demo --db PATH-OR-SERVER",
                                            "Creates a new database holding a small shop with a "
                                            "year of vouchers, for trying the program out.",
                                            Demo});

}  // namespace
}  // namespace kestrel::admin
