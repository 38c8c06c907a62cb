// The table of what each right lets its role do on a server is one table in the code
// (common/RightPrivileges.h); docs/server-engine.md shows it as written from there, and every
// row names real tables and privileges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "core/app/ServerUsers.h"
#include "core/common/RightPrivileges.h"
#include "core/data/JournalTables.h"
#include "core/data/Schema.h"

using namespace kestrel;

namespace {

TEST(RightPrivilegesTest, EveryRightHasOneRowOfRealTablesAndPrivileges) {
    std::set<int> seen;
    const std::set<std::string> privileges = {"SELECT", "INSERT", "UPDATE", "DELETE"};
    auto check = [&](const TableGrant& g) {
        const std::string table = g.tables;
        EXPECT_TRUE(FindTableDef(table) || table == "kestrel_schema" || table == "input*" ||
                    table == "output*")
            << table;
        // A privilege may name the columns it takes in: "UPDATE (a, b)".
        std::string text = g.privileges;
        if (const size_t open = text.find(" ("); open != std::string::npos) {
            const TableDef* def = FindTableDef(table);
            ASSERT_TRUE(def && text.back() == ')') << table << ": " << text;
            std::stringstream columns(text.substr(open + 2, text.size() - open - 3));
            for (std::string column; std::getline(columns, column, ',');) {
                column.erase(0, column.find_first_not_of(' '));
                EXPECT_TRUE(std::any_of(def->columns.begin(), def->columns.end(),
                                        [&](const ColumnDef& c) { return c.name == column; }))
                    << table << ": " << column;
            }
            text.erase(open);
        }
        std::stringstream list(text);
        std::string word;
        while (std::getline(list, word, ',')) {
            word.erase(0, word.find_first_not_of(' '));
            EXPECT_TRUE(privileges.count(word)) << table << ": " << word;
        }
    };
    for (const TableGrant& g : EveryUserGrants()) {
        check(g);
        // Every user reads; what they may change comes from their rights alone.
        EXPECT_STREQ(g.privileges, "SELECT") << g.tables;
        EXPECT_STRNE(g.tables, "power");
    }
    for (const RightGrants& row : RightPrivileges()) {
        EXPECT_TRUE(seen.insert(row.right).second) << RightColumns()[row.right];
        for (const TableGrant& g : row.grants) {
            check(g);
            // power is the administrator's alone.
            EXPECT_STRNE(g.tables, "power") << RightColumns()[row.right];
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kRightColumnCount));
    // No right changes a journal line; only the posting rights take one away (their form's
    // 撤消), each in its own direction.
    for (const RightGrants& row : RightPrivileges())
        for (const TableGrant& g : row.grants)
            if (GrantCovers(g, "input202401") || GrantCovers(g, "output202401")) {
                const bool removes = std::string(g.privileges).find("DELETE") != std::string::npos;
                const bool changes = std::string(g.privileges).find("UPDATE") != std::string::npos;
                EXPECT_FALSE(changes) << RightColumns()[row.right];
                const bool posts = GrantCovers(g, "input202401") ? row.right == RightInput
                                                                 : row.right == RightOutput;
                EXPECT_EQ(removes, posts) << RightColumns()[row.right];
            }
    EXPECT_FALSE(GrantCovers({"input*", "SELECT"}, "input202413"));
    EXPECT_FALSE(GrantCovers({"input*", "SELECT"}, "output202401"));
}

TEST(RightPrivilegesTest, TheServerPageShowsTheTableOfTheCode) {
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through CTest";
    const std::string path = std::string(source) + "/docs/server-engine.md";
    std::ifstream in(path);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string page = whole.str();
    const std::string begin = "<!-- right-privileges begin -->\n";
    const std::string end = "<!-- right-privileges end -->";
    const size_t from = page.find(begin);
    const size_t to = page.find(end);
    ASSERT_NE(from, std::string::npos) << path;
    ASSERT_NE(to, std::string::npos) << path;
    const std::string shown = page.substr(from + begin.size(), to - from - begin.size());
    const std::string table = RightPrivilegesMarkdown();
    if (shown != table && std::getenv("KESTREL_UPDATE_DOCS")) {
        page.replace(from + begin.size(), to - from - begin.size(), table);
        std::ofstream(path, std::ios::trunc) << page;
        return;
    }
    EXPECT_EQ(shown, table) << path
                            << " is stale: run this test with KESTREL_UPDATE_DOCS=1 to write it";
}

}  // namespace
