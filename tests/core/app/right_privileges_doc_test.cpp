// The table of what each right lets its role do on a server is one table in the code
// (common/RightPrivileges.h); docs/server-engine.md shows it as written from there, and every
// row names real tables and privileges.
#include <gtest/gtest.h>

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
        std::stringstream list(g.privileges);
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
    // Only the undo rights take journal lines away; postings only add them.
    for (const RightGrants& row : RightPrivileges())
        for (const TableGrant& g : row.grants)
            if (GrantCovers(g, "input202401") || GrantCovers(g, "output202401")) {
                const bool removes = std::string(g.privileges).find("DELETE") != std::string::npos;
                const bool changes = std::string(g.privileges).find("UPDATE") != std::string::npos;
                EXPECT_FALSE(changes) << RightColumns()[row.right];
                EXPECT_EQ(removes, row.right == RightInputundo || row.right == RightOutputundo)
                    << RightColumns()[row.right];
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
