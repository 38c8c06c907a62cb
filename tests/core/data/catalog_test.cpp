// The schema catalog, a new database's shape, and compaction into a new file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "core/data/CADORecordset.h"
#include "fixtures/Databases.h"
#include "fixtures/ServerCluster.h"
#include "fixtures/TempDir.h"

using namespace kestrel;

namespace {

// Reads the column names and declared types through a read-only SQLite connection of its own, so
// the check does not lean on the classes under test. The rows come in table order. An unknown
// table or a failed open gives an empty list, which the caller's size check reports. The table
// name goes into the SQL between quotes, so it must hold no quote itself.
std::vector<std::pair<std::string, std::string>> DeclaredColumns(const std::string& path,
                                                                 const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("SELECT name, type FROM pragma_table_info('" + table + "')").c_str(),
                       -1, &st, nullptr);
    std::vector<std::pair<std::string, std::string>> cols;
    while (sqlite3_step(st) == SQLITE_ROW)
        cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                          reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return cols;
}

}  // namespace

TEST(Catalog, NewDatabaseHasEveryTableAndColumnWithItsType) {
    test::TempDir dir;
    const std::string path = dir.File("Depot.mdb");
    test::MakeDatabase(path);
    for (const auto& table : DatabaseTables()) {
        auto cols = DeclaredColumns(path, table.name);
        // The counts must match before the loop starts, because the loop uses one index for both
        // lists and would read past the end of the shorter one.
        ASSERT_EQ(cols.size(), table.columns.size()) << table.name;
        for (size_t i = 0; i < cols.size(); ++i) {
            EXPECT_EQ(cols[i].first, table.columns[i].name);
            // The declared text is converted back with a flag telling whether the expected column
            // is an AutoNumber, so the result follows from the text and that flag together.
            EXPECT_EQ(ColumnTypeFromDeclared(cols[i].second,
                                             table.columns[i].type == ColumnType::AutoNumber),
                      table.columns[i].type)
                << table.name << "." << cols[i].first << " " << cols[i].second;
        }
    }
    test::OpenDatabase open(path);
    CADORecordset power(open.db);
    ASSERT_TRUE(power.OpenQuery("SELECT * FROM power"));
    ASSERT_EQ(power.RowCount(), 1);
    // The password starts as "x", so an empty value afterwards shows that ReadField really wrote
    // to it. In the same way input starts at 0 while -1 is expected.
    std::string user, password = "x";
    int input = 0;
    power.ReadField("user", user);
    power.ReadField("password", password);
    power.ReadField("input", input);
    EXPECT_EQ(user, kAdministrator);
    EXPECT_EQ(password, "");
    EXPECT_EQ(input, -1);
    std::string error;
    EXPECT_FALSE(CreateNewDatabase(path, &error));  // never over an existing file
    EXPECT_NE(error.find("already exists"), std::string::npos);
}

// Tests of this class run once for each engine. The parameter picks the database they work on and,
// where the engines differ, the spelling of names they expect.
class CatalogOnEngine : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override { SKIP_WITHOUT_SERVER(GetParam()); }
    bool OnServer() const { return GetParam() == test::Engine::Server; }
};

INSTANTIATE_TEST_SUITE_P(BothEngines, CatalogOnEngine, test::BothEngines(), test::EngineName);

TEST_P(CatalogOnEngine, TablesJournalsAndColumns) {
    // The last argument lists what to leave out: the whole misc table, and the address and zip
    // columns of name. That gives the shape of an older database, which the checks below rely on:
    // misc is not found, and name starts with two columns.
    test::TestDatabase database(GetParam(), {{"misc"}, {{"name", "address"}, {"name", "zip"}}});
    ASSERT_TRUE(database.Ready());
    test::OpenDatabase open(database.Source());
    CADOXCatalog& cat = open.catalog;
    EXPECT_FALSE(cat.HasTable("misc"));
    // The server stores names in lower case, so there this also shows that a lookup in capitals
    // finds the table.
    EXPECT_TRUE(cat.HasTable("DECIMAL"));

    // Journals in calendar order, listed case-insensitively among the other tables.
    for (const char* name : {"output202602", "input202601", "Input202512"}) {
        CADOXTable t(cat);
        // A new table is first defined, then given its fields, and only then appended to the
        // catalog. The three names are added latest first, so the order expected below cannot
        // simply be the order of creation.
        ASSERT_TRUE(t.DefineTable(name));
        for (const auto& c : JournalColumns(std::string(name).find("output") == 0)) {
            CADOXField f(t);
            f.SetFieldName(c.name);
            f.SetFieldType(c.type);
            ASSERT_TRUE(t.AppendField(f));
        }
        ASSERT_TRUE(cat.AppendTable(t));
    }
    std::vector<std::string> journals;
    for (long i = 0; i < cat.TableCount(); ++i) {
        std::string name;
        cat.TableNameAt(i, name);
        // The prefix is tested on a lower-case copy, while the name itself is kept as listed,
        // since the expected spelling depends on the engine.
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(tolower(c));
        if (lower.rfind("input", 0) == 0 || lower.rfind("output", 0) == 0)
            journals.push_back(name);
    }
    // The server folds every name to lower case (the file engine keeps a name as written and
    // finds it without regard to case).
    EXPECT_EQ(journals, (std::vector<std::string>{OnServer() ? "input202512" : "Input202512",
                                                  "input202601", "output202602"}));

    CADOXTable out(cat, "output202602");
    ASSERT_TRUE(out.IsOpened());
    ASSERT_EQ(out.ColumnCount(), 20);
    // Positions count from zero, so this is the eighth column.
    EXPECT_EQ(out.ColumnNameAt(7), "inprice");
    CADOXField no(out, "no");
    EXPECT_EQ(no.FieldType(), 3);
    CADOXField remark(out, "remark");
    EXPECT_EQ(remark.FieldType(), 203);

    // The new journal is usable on the data connection once it is reopened.
    ASSERT_TRUE(open.db.Connect(""));
    CADORecordset rs(open.db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM output202602"));
    ASSERT_TRUE(rs.BeginAppend());
    rs.WriteField("goods", "铅笔");
    ASSERT_TRUE(rs.SaveRow());
    long first = 0;
    // The test never wrote "no", so the value read after SaveRow is the number the database gave
    // the row. It is 1 because the journal was created just above and this is its first row.
    rs.ReadField("no", first);
    EXPECT_EQ(first, 1);

    // Adding missing columns to an older table, and a new misc table.
    CADOXTable name(cat, "name");
    ASSERT_EQ(name.ColumnCount(), 2);
    for (const char* col : {"address", "zip"}) {
        CADOXField f(name);
        f.SetFieldName(col);
        f.SetFieldType(202);
        f.SetFieldSize(255);
        f.SetAllowZeroLength(true);
        ASSERT_TRUE(name.AppendField(f));
    }
    // A second table object is opened so that the count is read afresh: the two original columns
    // and the two just added make 4.
    CADOXTable reopened(cat, "name");
    EXPECT_EQ(reopened.ColumnCount(), 4);
    CADOXField yes(reopened);
    yes.SetFieldName("phone");
    EXPECT_FALSE(reopened.AppendField(CADOXField(reopened, "zip")));  // already there

    // Dropping a table by its position in a fresh walk.
    long before = cat.TableCount();
    for (long i = 0; i < cat.TableCount(); ++i) {
        std::string n;
        cat.TableNameAt(i, n);
        // The position is used as soon as it is found and the loop ends right after the drop,
        // because removing a table changes the count and may shift the tables behind it.
        if (n == "input202601") {
            ASSERT_TRUE(cat.DropTableAt(i));
            break;
        }
    }
    EXPECT_EQ(cat.TableCount(), before - 1);
    EXPECT_FALSE(cat.HasTable("input202601"));
}

// After a failed open the catalog object stays usable: questions about tables get false or 0, not
// an error the caller must catch.
TEST(Catalog, ClosedCatalogAnswersFalse) {
    CADOXCatalog cat;
    EXPECT_FALSE(cat.OpenCatalog(MakeConnectionText("/nonexistent/Depot.mdb", "")));
    EXPECT_FALSE(cat.HasTable("goods"));
    EXPECT_EQ(cat.TableCount(), 0);
}

TEST(Compaction, CompactsIntoANewFileLeavingTheSourceAlone) {
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb"), tmp = dir.File("Depot.tmp");
    test::MakeDatabase(db);
    {
        // The surrounding block ends this connection before the compaction starts, so the file is
        // not held open by the test itself.
        test::OpenDatabase open(db);
        CADORecordset rs(open.db);
        ASSERT_TRUE(rs.OpenQuery("SELECT * FROM modein"));
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(rs.BeginAppend());
            rs.WriteField("name", "采购" + std::to_string(i));
            ASSERT_TRUE(rs.SaveRow());
        }
    }
    // Both texts carry a password although the file was made without one. The compaction must
    // still succeed, and the copy is opened below by its path alone.
    const auto dbText = MakeConnectionText(db, "file-password");
    const auto tmpText = MakeConnectionText(tmp, "file-password");
    const auto sizeBefore = std::filesystem::file_size(db);
    ASSERT_TRUE(CompactDatabaseFile(dbText, tmpText));
    EXPECT_EQ(std::filesystem::file_size(db), sizeBefore);  // source unchanged
    EXPECT_FALSE(CompactDatabaseFile(dbText, tmpText));     // refuses an existing target

    test::OpenDatabase copy(tmp);
    CADORecordset rs(copy.db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM modein"));
    EXPECT_EQ(rs.RowCount(), 50);
}

// A child process commits one row, adds a second in an open transaction and kills itself. The
// parent then opens the file and must find just the first row.
TEST(Durability, ACommittedPostingSurvivesAKilledProcess) {
    test::TempDir dir;
    const std::string db = dir.File("Depot.mdb");
    test::MakeDatabase(db);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The connection is opened inside the child, since a SQLite connection must not be carried
        // across a fork. The early ways out use _exit, so the child does not run the exit handlers
        // or flush the buffers it inherited from the test program.
        CADODataBase conn;
        if (!conn.Connect(MakeConnectionText(db, "")))
            _exit(3);
        conn.BeginWork();
        CADORecordset rs(conn);
        rs.OpenQuery("SELECT * FROM modeout");
        rs.BeginAppend();
        rs.WriteField("name", "零售");
        rs.SaveRow();
        if (!conn.CommitWork())
            _exit(4);
        // A second transaction left open when the process dies.
        conn.BeginWork();
        rs.BeginAppend();
        rs.WriteField("name", "未提交");
        rs.SaveRow();
        // SIGKILL cannot be caught, so no destructor gets to roll back or close anything. The
        // _exit below is reached only if the signal fails.
        kill(getpid(), SIGKILL);
        _exit(5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that left through one of its _exit calls was not signalled, so a failed connect or
    // commit stops the test here and not at the row count.
    ASSERT_TRUE(WIFSIGNALED(status));
    test::OpenDatabase open(db);
    CADORecordset rs(open.db);
    ASSERT_TRUE(rs.OpenQuery("SELECT * FROM modeout"));
    ASSERT_EQ(rs.RowCount(), 1);
    std::string name;
    rs.ReadField("name", name);
    EXPECT_EQ(name, "零售");
}
