// A till on the database server behind a misbehaving network (tests/fixtures/FaultProxy.h): the
// connection cut right after COMMIT left, with the answer lost.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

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

}  // namespace
