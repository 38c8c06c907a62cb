// A till on the database server behind a misbehaving network (tests/fixtures/FaultProxy.h): the
// connection cut right after COMMIT left, with the answer lost.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "core/app/Login.h"
#include "core/app/UserAdmin.h"
#include "core/common/AppState.h"
#include "core/data/EngineErrors.h"
#include "core/data/PgConnection.h"
#include "core/data/ReadSnapshot.h"
#include "core/data/ServerSession.h"
#include "core/reports/ReportRequest.h"
#include "core/stock/LedgerCheck.h"
#include "core/stock/LedgerFixture.h"
#include "core/stock/PostingKey.h"
#include "core/stock/VoucherImport.h"
#include "fixtures/FaultProxy.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

const DateTime kMarch = DateTime::Make(2024, 3, 5);

// A database on the test cluster, reached directly (Direct) and through a proxy (Till).
class ServerFaults : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER(Engine::Server);
        direct_ = std::make_unique<LedgerDatabase>(Engine::Server);
        proxy_ = std::make_unique<FaultProxy>(ServerCluster::Get().SocketFolder());
        ASSERT_TRUE(proxy_->Listening());
        till_ = std::make_unique<OpenDatabase>(proxy_->Uri(direct_->Path()));
        ASSERT_TRUE(till_->db.IsConnected());
        direct_->AddGoods("饮料", "可乐", 2, 3, "个");
        direct_->AddGoods("零食", "薯片", 4, 6, "个");
        direct_->AddVoucherChoices();
    }
    StockLedger TillLedger() { return StockLedger(till_->db, till_->catalog); }

    std::unique_ptr<LedgerDatabase> direct_;
    std::unique_ptr<FaultProxy> proxy_;
    std::unique_ptr<OpenDatabase> till_;
};

// The session settings of the connections a test makes, back to the defaults afterwards.
class SessionSettingsFor {
public:
    explicit SessionSettingsFor(const ServerSessionSettings& s) { SetServerSessionSettings(s); }
    ~SessionSettingsFor() { SetServerSessionSettings({}); }
};

TEST_F(ServerFaults, APostingWhoseCommitAnswerIsLostIsFoundSavedAndNotPostedAgain) {
    StockLedger ledger = TillLedger();
    JournalLine line = Line(kMarch, "饮料", "可乐", 10, 2.5);
    PostingKeyKeeper keeper;
    keeper.Stamp(line);
    proxy_->CutAfterNextCommit();
    const PostResult r = ledger.PostStockInLine(line);
    EXPECT_EQ(proxy_->CommitsCut(), 1);
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, "入库操作成功！提交的应答丢失了，重新连接后核实：已保存。");
    EXPECT_GT(r.lineNumber, 0);
    keeper.Settled(r.ok);
    EXPECT_EQ(direct_->Rows("input202403"), 1);

    // The form's second click on the same line (had it not been told) finds it.
    JournalLine again = Line(kMarch, "饮料", "可乐", 10, 2.5);
    again.key = line.key;
    const PostResult second = ledger.PostStockInLine(again);
    EXPECT_TRUE(second.alreadyPosted) << second.text;
    EXPECT_EQ(direct_->Rows("input202403"), 1);
    EXPECT_DOUBLE_EQ(direct_->Stock("饮料", "可乐").amount, 10);
}

TEST_F(ServerFaults, AConnectionLostWhileIdleIsMadeAgainAtTheNextPosting) {
    StockLedger ledger = TillLedger();
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 1, 2.5)).ok);
    // A server restart or a network cut between two postings: the program learns of it only at
    // the next transaction's start, which makes the connection again and goes on.
    proxy_->CutAll();
    const int before = proxy_->Accepted();
    const PostResult r = ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 2, 2.5));
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_GT(proxy_->Accepted(), before);
    EXPECT_EQ(direct_->Rows("input202403"), 2);
}

TEST_F(ServerFaults, AnImportWhoseCommitAnswersAreLostCountsItsLinesAndARerunSkipsThem) {
    const std::string file =
        "direction,date,voucher,mode,partner,category,goods,quantity,price\n"
        "in,2024-03-02,A,采购入库,甲公司,饮料,可乐,10,2.5\n"
        "in,2024-03-02,A,采购入库,甲公司,零食,薯片,5,4\n"
        "out,2024-03-03,B,销售出库,乙商店,饮料,可乐,3,3\n";
    auto import = [&](std::string& report) {
        std::istringstream in(file);
        std::ostringstream out;
        VoucherImportSummary s = ImportVouchersCsv(till_->db, till_->catalog, in, "v.csv", out, {},
                                                   DateTime::Make(2024, 6, 30));
        report = out.str();
        return s;
    };
    std::string report;
    proxy_->CutAfterNextCommit();
    const VoucherImportSummary first = import(report);
    EXPECT_EQ(proxy_->CommitsCut(), 1);
    EXPECT_EQ(first.posted, 3) << report;
    EXPECT_EQ(first.refused, 0) << report;
    EXPECT_NE(report.find("asked again, its 2 lines are saved"), std::string::npos) << report;
    EXPECT_EQ(direct_->Rows("input202403"), 2);
    EXPECT_EQ(direct_->Rows("output202403"), 1);

    const VoucherImportSummary again = import(report);
    EXPECT_EQ(again.posted, 0) << report;
    EXPECT_EQ(again.skipped, 3) << report;
    EXPECT_EQ(direct_->Rows("input202403"), 2);
    EXPECT_DOUBLE_EQ(direct_->Stock("饮料", "可乐").amount, 7);
}

TEST_F(ServerFaults, TheFirstActionsAfterAServerRestartWorkInAnOpenProgram) {
    // An open program, idle while the server is restarted (its sessions ended with a notice),
    // or crashes and comes back: the next action, whatever it is, is made on a new connection.
    OpenDatabase program(direct_->Path());
    StockLedger ledger(program.db, program.catalog);
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 1, 2.5)).ok);
    ServerCluster& cluster = ServerCluster::Get();

    ASSERT_TRUE(cluster.Restart());
    std::vector<std::string> users;  // the login dialog's list (切换操作员)
    EXPECT_TRUE(UserAdmin(program.db).ListUsers(users)) << program.db.LastErrorText();
    EXPECT_FALSE(users.empty());

    ASSERT_TRUE(cluster.Restart());
    {
        ReadSnapshot report(program.db);
        EXPECT_TRUE(report.Active()) << program.db.LastErrorText();
    }
    ASSERT_TRUE(cluster.Restart());
    const PostResult posted = ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 2, 2.5));
    EXPECT_TRUE(posted.ok) << posted.text;

    ASSERT_TRUE(cluster.Kill());
    ASSERT_TRUE(cluster.Start());
    const PostResult afterCrash = ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 4, 2.5));
    EXPECT_TRUE(afterCrash.ok) << afterCrash.text;

    // A server that stays away is said in words, with the client library's text after them.
    ASSERT_TRUE(cluster.Kill());
    const PostResult away = ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 8, 2.5));
    AppState state;  // the login dialog of 切换操作员
    state.database = &program.db;
    const bool listed = ListLoginUsers(state).has_value();
    const std::string loginText = LoginUsersFailureText(state);
    ReportRequest stock;
    stock.request = 1228;
    stock.stockScope = ReportRequest::StockScope::All;
    const ReportResult report = RunReport(program.db, program.catalog, stock);
    ASSERT_TRUE(cluster.Start());
    EXPECT_FALSE(listed);
    EXPECT_EQ(loginText.rfind("数据库无法打开！\n数据库服务器没有在运行", 0), 0u) << loginText;
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.error.rfind("数据库无法读取：数据库服务器没有在运行", 0), 0u) << report.error;
    EXPECT_FALSE(away.ok);
    EXPECT_EQ(away.text.rfind("入库操作失败！数据库服务器没有在运行", 0), 0u) << away.text;
    EXPECT_NE(away.text.find("（the connection to the database server was lost: "),
              std::string::npos)
        << away.text;
    EXPECT_EQ(direct_->Rows("input202403"), 3);
    EXPECT_DOUBLE_EQ(direct_->Stock("饮料", "可乐").amount, 7);
}

TEST_F(ServerFaults, TheServersTimeoutsAreSaidInWords) {
    ServerSessionSettings quick;
    quick.statementSeconds = 1;
    quick.idleInTransactionSeconds = 1;
    SessionSettingsFor settings(quick);
    OpenDatabase program(direct_->Path());
    auto reason = [&](const CADODataBase& db) {
        return EngineReasonText(static_cast<int>(db.LastErrorCode()), db.LastErrorDescription(),
                                ReasonOrigin::Server);
    };
    {
        CADORecordset slow(program.db);
        EXPECT_FALSE(slow.OpenQuery("SELECT pg_sleep(3)"));
        const std::string text =
            EngineReasonText(static_cast<int>(slow.LastErrorCode()),
                             ErrorReason(slow.LastErrorText()), ReasonOrigin::Server);
        EXPECT_EQ(text.rfind("服务器上的这项操作超过了时限（ServerStatementTimeout）", 0), 0u)
            << text;
        EXPECT_NE(text.find("statement timeout [SQLSTATE 57014]"), std::string::npos) << text;
    }
    ASSERT_EQ(program.db.BeginWork(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(program.db.CommitWork());
    EXPECT_EQ(reason(program.db).rfind("本机在事务中停顿太久", 0), 0u) << reason(program.db);
    // The next action is made on a new connection.
    EXPECT_EQ(program.db.BeginWork(), 1) << reason(program.db);
    program.db.RollbackWork();
}

// A voucher file of count lines: vouchers of five stock-in lines of 可乐 and 薯片, and after every
// fourth voucher one stock-out; the third line names goods that do not exist (refused).
std::string VoucherFile(int count) {
    std::ostringstream out;
    out << "direction,date,voucher,mode,partner,category,goods,quantity,price\n";
    for (int i = 0; i < count; ++i) {
        const int voucher = i / 6;
        if (i == 2)
            out << "in,2024-03-02,V" << voucher << ",采购入库,甲公司,饮料,无此货品,1,1\n";
        else if (i % 6 == 5 && voucher % 4 == 3)
            out << "out,2024-03-03,S" << voucher << ",销售出库,乙商店,饮料,可乐,1,3\n";
        else
            out << "in,2024-03-02,V" << voucher << ",采购入库,甲公司,"
                << (i % 2 ? "饮料,可乐" : "零食,薯片") << ",2,2.5\n";
    }
    return out.str();
}

// Journal lines on the server, read on a connection of their own (-1: the server is away).
long JournalLines(const std::string& uri) {
    OpenDatabase reader(uri);
    long lines = 0;
    for (const char* table : {"input202403", "output202403"}) {
        CADORecordset rs(reader.db);
        if (!rs.OpenQuery(std::string("SELECT * FROM ") + table))
            return -1;
        lines += rs.RowCount();
    }
    return lines;
}

TEST_F(ServerFaults, AnImportWaitsForAServerThatStopsAndComesBackAndPostsEveryLineOnce) {
    const int count = 1200;
    const std::string file = VoucherFile(count);
    ServerCluster& cluster = ServerCluster::Get();
    // The server stops once the import is under way and is started again 1.5 s later.
    std::thread outage([&] {
        for (int i = 0; i < 500 && JournalLines(direct_->Path()) < 200; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cluster.Kill();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        cluster.Start();
    });
    OpenDatabase importer(direct_->Path());
    std::istringstream in(file);
    std::ostringstream report;
    const VoucherImportSummary s = ImportVouchersCsv(importer.db, importer.catalog, in, "v.csv",
                                                     report, {}, DateTime::Make(2024, 6, 30));
    outage.join();
    ASSERT_TRUE(cluster.Running());
    EXPECT_FALSE(s.stopped) << report.str();
    EXPECT_EQ(s.refused, 1) << report.str();
    ASSERT_EQ(s.refusals.size(), 1u);
    EXPECT_EQ(s.refusals.front().line, 4);  // the only one: no line refused for the outage
    EXPECT_EQ(s.posted + s.skipped, count - 1) << report.str();
    EXPECT_NE(report.str().find("waiting up to 60 s for the database server"), std::string::npos)
        << report.str();
    EXPECT_NE(report.str().find("the database server answers again after"), std::string::npos)
        << report.str();
    EXPECT_EQ(JournalLines(direct_->Path()), count - 1);
    const LedgerCheckReport check = CheckLedger(direct_->Db(), direct_->Catalog());
    EXPECT_TRUE(check.problems.empty()) << check.problems.front();
}

TEST_F(ServerFaults, AnImportOverCutConnectionsPostsTheVouchersTheyLostAgainOnce) {
    const int count = 900;
    const std::string file = VoucherFile(count);
    // The network fails five times while the import runs, each time just before a voucher's
    // COMMIT (a cut at any moment may fall between two vouchers and lose nothing), then once
    // more at whatever moment.
    std::thread cuts([&] {
        int dropped = 0;
        for (long at : {60, 200, 350, 500, 650}) {
            for (int i = 0; i < 500 && JournalLines(direct_->Path()) < at; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            proxy_->CutBeforeNextCommit();
            ++dropped;
            for (int i = 0; i < 500 && proxy_->CommitsDropped() < dropped; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        proxy_->CutAll();
    });
    std::istringstream in(file);
    std::ostringstream report;
    const VoucherImportSummary s = ImportVouchersCsv(till_->db, till_->catalog, in, "v.csv", report,
                                                     {}, DateTime::Make(2024, 6, 30));
    cuts.join();
    EXPECT_FALSE(s.stopped) << report.str();
    EXPECT_EQ(s.refused, 1) << report.str();
    EXPECT_EQ(s.posted + s.skipped, count - 1) << report.str();
    EXPECT_EQ(proxy_->CommitsDropped(), 5);
    EXPECT_NE(report.str().find("lines are posted again"), std::string::npos) << report.str();
    EXPECT_EQ(JournalLines(direct_->Path()), count - 1);
    const LedgerCheckReport check = CheckLedger(direct_->Db(), direct_->Catalog());
    EXPECT_TRUE(check.problems.empty()) << check.problems.front();
}

TEST_F(ServerFaults, AnImportStopsAtTheLineWhereTheServerStayedAwayAndARerunDoublesNothing) {
    ServerSessionSettings quick;
    quick.reconnectWaitSeconds = 2;
    SessionSettingsFor settings(quick);
    const int count = 600;
    const std::string file = VoucherFile(count);
    ServerCluster& cluster = ServerCluster::Get();
    std::thread outage([&] {
        for (int i = 0; i < 500 && JournalLines(direct_->Path()) < 100; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cluster.Kill();
    });
    auto import = [&](std::string& report) {
        OpenDatabase importer(direct_->Path());
        std::istringstream in(file);
        std::ostringstream out;
        const VoucherImportSummary s = ImportVouchersCsv(importer.db, importer.catalog, in, "v.csv",
                                                         out, {}, DateTime::Make(2024, 6, 30));
        report = out.str();
        return s;
    };
    std::string report;
    const VoucherImportSummary first = import(report);
    outage.join();
    ASSERT_TRUE(cluster.Start());
    EXPECT_TRUE(first.stopped) << report;
    EXPECT_GT(first.stoppedAt, 4);
    EXPECT_NE(report.find("v.csv:" + std::to_string(first.stoppedAt) +
                          ": the import stopped at line " + std::to_string(first.stoppedAt) +
                          ": the database server did not answer again within 2 s"),
              std::string::npos)
        << report;
    EXPECT_EQ(first.refused, 1) << report;  // the goods that do not exist, nothing for the outage
    ASSERT_EQ(first.refusals.size(), 1u);
    std::ostringstream rejects;
    WriteRefusedLines(rejects, first);
    EXPECT_NE(rejects.str().find("无此货品"), std::string::npos);
    const long afterFirst = JournalLines(direct_->Path());
    EXPECT_GE(afterFirst, first.posted);  // its uncertain last voucher may be in as well

    // Once the server is back, the file again: what was saved is skipped, nothing doubles.
    const VoucherImportSummary again = import(report);
    EXPECT_FALSE(again.stopped) << report;
    EXPECT_EQ(again.skipped, afterFirst) << report;
    EXPECT_EQ(again.posted, count - 1 - afterFirst) << report;
    EXPECT_EQ(JournalLines(direct_->Path()), count - 1);
    const LedgerCheckReport check = CheckLedger(direct_->Db(), direct_->Catalog());
    EXPECT_TRUE(check.problems.empty()) << check.problems.front();
}

TEST_F(ServerFaults, ATillFrozenInsideItsTransactionLosesTheLockInsteadOfHoldingTheShop) {
    ServerSessionSettings quick;
    quick.idleInTransactionSeconds = 1;
    SessionSettingsFor settings(quick);
    OpenDatabase frozen(proxy_->Uri(direct_->Path()));
    ASSERT_EQ(frozen.db.BeginWork(), 1);  // holds the write lock
    proxy_->Freeze();                     // and its host hangs

    // Another till posts: it waits for the lock (10 s at most) and gets it once the server has
    // ended the frozen session.
    StockLedger ledger = direct_->Ledger();
    const auto start = std::chrono::steady_clock::now();
    const PostResult r = ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 5, 2.5));
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(r.ok) << r.text;
    EXPECT_LT(waited, 10.0);
    // The frozen till, back, finds its transaction gone: nothing of it is reported saved.
    proxy_->Thaw();
    EXPECT_FALSE(frozen.db.CommitWork());
    EXPECT_EQ(direct_->Rows("input202403"), 1);
}

TEST_F(ServerFaults, AWaitForTheLockSaysWhoHoldsItAndTheUsersConnectionOptionsAreKept) {
    ServerSessionSettings quick;
    quick.lockWaitSeconds = 1;
    SessionSettingsFor settings(quick);
    // The user's own options and program name in the URI stay (they used to be replaced).
    OpenDatabase holder(direct_->Path() + "&application_name=till-3&options=-c%20work_mem%3D5MB");
    auto* server = dynamic_cast<pg::Connection*>(holder.db.EngineConnection().get());
    ASSERT_NE(server, nullptr);
    PGresult* shown = server->Query(
        "SELECT current_setting('work_mem'), current_setting('application_name'), "
        "current_setting('idle_in_transaction_session_timeout'), "
        "current_setting('statement_timeout')",
        {});
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(PQgetvalue(shown, 0, 0), "5MB");
    EXPECT_STREQ(PQgetvalue(shown, 0, 1), "till-3");
    EXPECT_STREQ(PQgetvalue(shown, 0, 2), "30s");
    EXPECT_STREQ(PQgetvalue(shown, 0, 3), "5min");
    PQclear(shown);

    ASSERT_EQ(holder.db.BeginWork(), 1);
    OpenDatabase waiter(direct_->Path());
    StockLedger ledger(waiter.db, waiter.catalog);
    const PostResult r = ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 5, 2.5));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text.rfind("入库操作失败！数据库正被另一个程序使用", 0), 0u) << r.text;
    EXPECT_NE(r.text.find("等待写锁超时"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("持有写锁的是 till-3（客户端 本机，用户 kestrel"), std::string::npos)
        << r.text;
    holder.db.RollbackWork();
    EXPECT_TRUE(ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 5, 2.5)).ok);
}

TEST_F(ServerFaults, AReadInOneSnapshotSeesNoneOfAPostingMadeWhileItReads) {
    StockLedger ledger = direct_->Ledger();
    ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "饮料", "可乐", 5, 2.5)).ok);
    auto rows = [&](const char* sql) {
        CADORecordset rs(till_->db);
        return rs.OpenQuery(sql) ? rs.RowCount() : -1;
    };
    {
        ReadSnapshot snapshot(till_->db);
        ASSERT_TRUE(snapshot.Active());
        EXPECT_EQ(rows("SELECT * FROM warehouse"), 1);
        // Another till posts a new goods' first line, and a new month's, meanwhile: it takes the
        // write lock (the snapshot holds none) and commits.
        ASSERT_TRUE(ledger.PostStockInLine(Line(kMarch, "零食", "薯片", 3, 4)).ok);
        ASSERT_TRUE(
            ledger.PostStockInLine(Line(DateTime::Make(2024, 4, 1), "零食", "薯片", 1, 4)).ok);
        EXPECT_EQ(rows("SELECT * FROM input202403"), 1);
        EXPECT_EQ(rows("SELECT * FROM warehouse"), 1);
        EXPECT_EQ(JournalTables(till_->db, StockDirection::In),
                  std::vector<std::string>{"input202403"});
    }
    EXPECT_EQ(rows("SELECT * FROM input202403"), 2);
    EXPECT_EQ(rows("SELECT * FROM warehouse"), 2);
    const LedgerCheckReport check = CheckLedger(till_->db, till_->catalog);
    EXPECT_TRUE(check.problems.empty()) << check.problems.front();
    EXPECT_EQ(check.journalLines, 3);
}

}  // namespace
