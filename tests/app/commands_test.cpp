// The command table: menus, toolbar and navigation bar agree with it, and the rights check.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/AppState.h"
#include "app/CommandTable.h"

namespace kestrel {
namespace {

// Compares the ids found in the menus, the toolbar and the navigation folders with the rows of
// Commands(). CollectMenuIds flattens the menu tree into a multiset, so an id listed twice stays
// countable instead of merging. The navigation test then checks sample positions in both
// directions, from position to message and from message to command. The rights test changes one
// AppState as it goes, so its expectations hold only in the order written.
void CollectMenuIds(const std::vector<MenuEntry>& entries, std::multiset<int>& ids) {
    for (const MenuEntry& e : entries) {
        if (e.id > 0)
            ids.insert(e.id);
        // A negative id marks an entry whose nested entries are searched while its own id is left
        // out. An id of 0 is passed over entirely.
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
    // The loop above asks only about ids of the table, so a menu id unknown to the table would
    // slip through it. The totals catch that: the two toolbar tools account for the 2, and one
    // stray entry makes the sizes differ.
    EXPECT_EQ(ids.size(), Commands().size() - 2);
    for (int id : ToolbarCommands()) {
        // 0 in the toolbar list is no command, so it is not looked up.
        if (id != 0) {
            EXPECT_NE(FindCommand(id), nullptr) << id;
        }
    }
}

TEST(CommandTableTest, NavigationItemsPostTheirCommandsMessages) {
    const auto& folders = NavigationFolders();
    ASSERT_EQ(folders.size(), 9u);
    // Keys are folder and item positions, both counted from 0; values are the message and the
    // command id.
    const std::map<std::pair<int, int>, std::pair<int, int>> samples = {
        {{0, 0}, {0x504, cmd::StockIn}},
        {{0, 3}, {0x508, cmd::ExportExcel}},
        {{0, 5}, {0x507, cmd::SwitchOperator}},
        {{1, 8}, {0x513, cmd::Misc}},
        {{2, 5}, {0x56b, cmd::SupplierGoodsDetail}},
        {{4, 5}, {0x57d, cmd::CustomerGoodsGainDetail}},
        {{6, 5}, {0x563, cmd::GoodsFlowDetail}},
        {{7, 0}, {0x52c, cmd::StockQuantityChart}},
        {{8, 3}, {0x53a, cmd::Help}},
    };
    for (const auto& [pos, expected] : samples) {
        const NavItem* item = FindNavItem(pos.first, pos.second);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->message, expected.first);
        EXPECT_EQ(item->commandId, expected.second);
        EXPECT_EQ(CommandOfNavMessage(item->message), expected.second);
    }
    std::set<int> messages;
    for (const auto& folder : folders) {
        for (const auto& item : folder.items) {
            // A message must be unique across all folders, because CommandOfNavMessage gets the
            // message alone and has to find one command from it.
            EXPECT_TRUE(messages.insert(item.message).second) << item.message;
            EXPECT_NE(FindCommand(item.commandId), nullptr) << item.caption;
            EXPECT_GE(item.image, 0);
            EXPECT_LE(item.image, 12);
        }
    }
    // Position 5 of folder 0 is among the samples above, so 6 tests the first position past its
    // end.
    EXPECT_EQ(FindNavItem(0, 6), nullptr);
    EXPECT_EQ(FindNavItem(-1, 0), nullptr);
    EXPECT_EQ(CommandOfNavMessage(0x509), 0);
}

TEST(CommandTableTest, RightsCheck) {
    AppState state;
    state.loginName = "clerk";
    const CommandInfo* stockIn = FindCommand(cmd::StockIn);
    const CommandInfo* detail = FindCommand(cmd::GoodsFlowDetail);
    const CommandInfo* about = FindCommand(cmd::About);
    const CommandInfo* history = FindCommand(cmd::History);
    EXPECT_FALSE(CommandAllowed(*stockIn, state));
    EXPECT_TRUE(CommandAllowed(*about, state));
    EXPECT_FALSE(CommandAllowed(*history, state));
    state.rights[RightInput] = true;
    state.rights[RightGoodsFlowDetail] = true;
    EXPECT_TRUE(CommandAllowed(*stockIn, state));
    EXPECT_TRUE(CommandAllowed(*detail, state));
    state.loginName = "管理员";
    EXPECT_TRUE(CommandAllowed(*history, state));
    EXPECT_EQ(FindCommand(cmd::StockReport)->pane, Pane::Report);
    EXPECT_EQ(FindCommand(cmd::StockReport)->request, 1228);
    EXPECT_EQ(FindCommand(cmd::YearSalesChart)->pane, Pane::Chart);
    EXPECT_EQ(FindCommand(cmd::YearSalesChart)->kind, 12);
}

}  // namespace
}  // namespace kestrel
