// The command table: menus, toolbar and navigation bar agree with it, and the rights check.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/app/CommandTable.h"
#include "core/common/AppState.h"
#include "core/reports/QueryConditions.h"

namespace kestrel {
namespace {

void CollectMenuIds(const std::vector<MenuEntry>& entries, std::multiset<int>& ids) {
    for (const MenuEntry& e : entries) {
        if (e.id > 0)
            ids.insert(e.id);
        if (e.id < 0)
            CollectMenuIds(e.entries, ids);
    }
}

TEST(CommandTableTest, EveryCommandIsInTheMenusOnceExceptTheToolbarTools) {
    std::multiset<int> ids;
    for (const MenuDef& menu : MainMenu()) CollectMenuIds(menu.entries, ids);
    std::set<int> seen;
    for (const CommandInfo& c : Commands()) {
        EXPECT_TRUE(seen.insert(c.id).second) << "duplicate " << c.id;
        const size_t expected = (c.id == cmd::Calculator || c.id == cmd::Editor) ? 0 : 1;
        EXPECT_EQ(ids.count(c.id), expected) << c.id;
    }
    EXPECT_EQ(ids.size(), Commands().size() - 2);
    for (int id : ToolbarCommands()) {
        if (id != 0) {
            EXPECT_NE(FindCommand(id), nullptr) << id;
        }
    }
}

TEST(CommandTableTest, EveryNavigationItemReachesItsCommand) {
    const auto& folders = NavigationFolders();
    ASSERT_EQ(folders.size(), 9u);
    std::set<int> commands;
    for (const auto& folder : folders) {
        for (const auto& item : folder.items) {
            // Each item runs a command of the table, and no two items the same one.
            EXPECT_TRUE(commands.insert(item.commandId).second) << item.caption;
            EXPECT_NE(FindCommand(item.commandId), nullptr) << item.caption;
            EXPECT_GE(item.image, 0);
            EXPECT_LE(item.image, 12);
        }
    }
    EXPECT_EQ(FindNavItem(0, 6), nullptr);
    EXPECT_EQ(FindNavItem(-1, 0), nullptr);
}

// The rights of the rights dialog and the commands each of them allows, as users are told.
// Rights 44 to 47 allow features inside the stock forms, not commands.
const std::map<Right, std::set<int>> kGuarded = {
    {RightInput, {32771}},
    {RightOutput, {32772}},
    {RightName, {32775}},
    {RightClient, {32776}},
    {RightGoods, {32777}},
    {RightTaster, {32829}},
    {RightFund, {32845}},
    {RightMode, {32778}},
    {RightPrnt, {32831}},
    {RightPower, {32779}},
    {RightMisc, {32780}},
    {RightStocks, {32781}},
    {RightAlarm, {32782}},
    {RightInquire, {32834}},
    {RightGather, {32835}},
    {RightGoodsFlowDetail, {32846}},
    {RightPaper, {32836}},
    {RightIndetail, {32795}},
    {RightOutdetail, {32793}},
    {RightInclientgather, {32783}},
    {RightInclientdetail, {32784}},
    {RightIngoodsgather, {32785}},
    {RightIngoodsdetail, {32786}},
    {RightInclientgoodsgather, {32838}},
    {RightInclientgoodsdetail, {32839}},
    {RightOutclientgather, {32787}},
    {RightOutclientdetail, {32788}},
    {RightOutgoodsgather, {32789}},
    {RightOutgoodsdetail, {32790}},
    {RightOutclientgoodsgather, {32837}},
    {RightOutclientgoodsdetail, {32840}},
    {RightGainclientgather, {32791}},
    {RightGainclientdetail, {32801}},
    {RightGaingoodsgather, {32792}},
    {RightGaingoodsdetail, {32802}},
    {RightGainclientgoodsgather, {32841}},
    {RightGainclientgoodsdetail, {32842}},
    {RightGainday, {32822}},
    {RightGainmonth, {32823}},
    {RightGainyear, {32794}},
    {RightStocksnum, {32820}},
    {RightStocksvalue, {32821}},
    {RightGraphday, {32824}},
    {RightGraphmonth, {32825}},
    {RightGraphyear, {32826}},
    {RightSeller, {32843}},
    {RightWasteaccount, {32844}},
};

TEST(CommandTableTest, EachRightAllowsExactlyItsCommands) {
    std::set<int> guarded;
    for (const auto& [right, ids] : kGuarded) guarded.insert(ids.begin(), ids.end());
    // Every guarded command is one of the table's, and every command of the table is guarded.
    for (const CommandInfo& c : Commands()) {
        if (c.access == Access::Right) {
            EXPECT_TRUE(guarded.count(c.id)) << c.id << " " << c.text << " needs no listed right";
        }
    }
    for (int id : guarded) {
        ASSERT_NE(FindCommand(id), nullptr) << id;
        EXPECT_EQ(FindCommand(id)->access, Access::Right) << id;
    }
    // A clerk holding one right may run that right's commands and the open ones, nothing else.
    for (int r = 0; r < RightCount; ++r) {
        SCOPED_TRACE(r);
        AppState clerk;
        clerk.loginName = "clerk";
        clerk.rights[static_cast<size_t>(r)] = true;
        const auto it = kGuarded.find(static_cast<Right>(r));
        for (const CommandInfo& c : Commands()) {
            const bool expected =
                c.access == Access::Anyone ||
                (c.access == Access::Right && it != kGuarded.end() && it->second.count(c.id));
            EXPECT_EQ(CommandAllowed(c, clerk), expected) << c.id << " " << c.text;
        }
    }
}

// A chart row without its menu command, or with a period mode the period dialog does not know,
// would be a chart no one can ask for.
TEST(CommandTableTest, EveryChartIsAskedForByOneCommandWithItsPeriod) {
    for (const ChartInfo& chart : ChartCatalogue()) {
        SCOPED_TRACE(chart.name);
        std::vector<const CommandInfo*> asking;
        for (const CommandInfo& c : Commands())
            if (c.chart == &chart)
                asking.push_back(&c);
        ASSERT_EQ(asking.size(), 1u);
        EXPECT_EQ(asking[0]->right, chart.right);
        EXPECT_EQ(asking[0]->pane, Pane::Chart);
        if (chart.period == ReportPeriod::None) {
            EXPECT_EQ(asking[0]->request, chart.request);  // drawn at once
            continue;
        }
        EXPECT_EQ(asking[0]->request, 0);  // the period dialog sends it
        const PeriodMode* mode = FindPeriodMode(chart.periodMode);
        ASSERT_NE(mode, nullptr);
        EXPECT_TRUE(mode->chart);
        EXPECT_EQ(mode->request, chart.request);
    }
}

TEST(CommandTableTest, MaintenanceIsForTheAdministratorOnly) {
    AppState clerk;
    clerk.loginName = "clerk";
    clerk.rights.fill(true);
    AppState admin;  // with no right flags: these commands go by the name alone
    admin.loginName = "管理员";
    for (int id : {cmd::History, cmd::SuperAdmin, cmd::UpgradeDatabase}) {
        const CommandInfo* c = FindCommand(id);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(CommandAllowed(*c, clerk)) << id;
        EXPECT_TRUE(CommandAllowed(*c, admin)) << id;
    }
}

}  // namespace
}  // namespace kestrel
