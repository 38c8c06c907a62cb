// kestrel-admin's command line as a command-line user expects it: --help for every command on
// standard output within 80 columns, --version, --opt=value, --, an option without its value
// refused, one exit status rule, --output beside the older output names, no Qt noise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fixtures/AdminRun.h"
#include "fixtures/TempDir.h"

namespace fs = std::filesystem;

namespace kestrel {
namespace {

using test::AdminOutcome;
using test::RunAdmin;
using test::TempDir;

// Runs the tool with right and wrong command lines and checks exit status, standard output and
// standard error separately. EveryCommand is the list shared by the help test, which runs each
// entry, and the manual page test, which uses the one-word entries; a new command is covered by
// both only once it is added here. The list is built on the first call and handed out by
// reference. Tests that need a database make their own with init, and those that change the
// working folder or the environment put it back before their first check of the result.
const std::vector<std::vector<std::string>>& EveryCommand() {
    static const std::vector<std::vector<std::string>> commands = {{"init"},
                                                                   {"demo"},
                                                                   {"copy"},
                                                                   {"import"},
                                                                   {"import", "goods"},
                                                                   {"import", "partners"},
                                                                   {"import", "modes"},
                                                                   {"import", "vouchers"},
                                                                   {"export"},
                                                                   {"export", "goods"},
                                                                   {"export", "partners"},
                                                                   {"check"},
                                                                   {"audit"},
                                                                   {"compact"},
                                                                   {"report"},
                                                                   {"print"},
                                                                   {"chart"},
                                                                   {"upgrade"},
                                                                   {"backup"},
                                                                   {"restore"}};
    return commands;
}

// Holds the rules common to all help texts: success, nothing on standard error, a usage line and
// no line too long. The parameter what names the command line in a failure message.
void ExpectHelp(const AdminOutcome& r, const std::string& what) {
    EXPECT_EQ(r.status, 0) << what << r.err;
    EXPECT_EQ(r.err, "") << what;
    // Leaves out the first letter so that both "Usage" and "usage" match.
    EXPECT_NE(r.out.find("sage"), std::string::npos) << what << r.out;
    std::istringstream lines(r.out);
    // size() counts bytes, not columns, so a line with characters outside ASCII reaches the limit
    // of 80 sooner than its width on screen would.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << what << ": " << line;
}

TEST(AdminCommandLine, EveryCommandAnswersHelpOnStandardOutput) {
    TempDir dir;
    ExpectHelp(RunAdmin({"--help"}, dir), "--help");
    ExpectHelp(RunAdmin({"help"}, dir), "help");
    for (const auto& command : EveryCommand()) {
        std::vector<std::string> args = command;
        std::string shown;
        // Builds a label for failure messages, such as "import goods " with a blank at the end, to
        // which "--help" is added below.
        for (const auto& a : command) shown += a + " ";
        args.push_back("--help");
        const AdminOutcome r = RunAdmin(args, dir);
        ExpectHelp(r, shown + "--help");
        // "help COMMAND" says the same.
        std::vector<std::string> viaHelp = {"help"};
        // For {"import", "goods"} this gives help import goods, whose output must equal that of
        // import goods --help to the byte.
        viaHelp.insert(viaHelp.end(), command.begin(), command.end());
        EXPECT_EQ(RunAdmin(viaHelp, dir).out, r.out) << shown;
        // --help before anything else wins over what is missing or wrong.
        args.insert(args.end(), {"--db", dir.File("nothing.mdb")});
        // The arguments now read, for example, import goods --help --db nothing.mdb. The database
        // does not exist, yet help must still be given with status 0.
        EXPECT_EQ(RunAdmin(args, dir).status, 0) << shown;
    }
    // No file is made for a --help or a - on the way.
    std::set<std::string> made;
    // The folder is listed once, after all the help runs, so a file left by one of them is still
    // seen.
    for (const auto& e : fs::directory_iterator(dir.Path())) made.insert(e.path().filename());
    for (const char* name : {"--help", "-", "nothing.mdb"}) EXPECT_EQ(made.count(name), 0u) << name;

    const AdminOutcome version = RunAdmin({"--version"}, dir);
    EXPECT_EQ(version.status, 0);
    // Compares the whole output, newline included, so an extra word or line fails. The first
    // operand is made a std::string because two literals cannot be joined with +.
    EXPECT_EQ(version.out, std::string("kestrel-admin ") + KESTREL_VERSION + "\n");
}

TEST(AdminCommandLine, UsageErrorsExitTwoAndSayWhatIsWrong) {
    TempDir dir;
    const std::string db = dir.File("shop.mdb");
    ASSERT_EQ(RunAdmin({"init", db}, dir).status, 0);
    struct Case {
        std::vector<std::string> args;
        std::string said;  // part of standard error
    };
    // Where a case passes db, that file exists, so the refusal must come from the arguments. The
    // three cases with missing.mdb test the opposite: good arguments and no database.
    const Case cases[] = {
        {{}, "A subcommand is required"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"import"}, "A subcommand is required"},
        {{"import", "goods", "--db", db}, "FILE is required"},
        // An option without its value: the next option is not taken for it.
        {{"print", "voucher", "--direction", "in", "--db", db, "--pdf", "x.pdf", "--voucher"},
         "--voucher"},
        {{"report", "stock", "--all", "--db"}, "--db"},
        {{"check", "--db", db, "--fast"}, "--fast"},
        {{"backup", "--db", db, "--keep", "many"}, "--keep"},
        {{"report", "stock", "--all", "--db", dir.File("missing.mdb")}, "missing.mdb"},
        {{"check", "--db", dir.File("missing.mdb")}, "missing.mdb"},
        {{"backup", "--db", dir.File("missing.mdb")}, "missing.mdb"},
        {{"chart", "daily", "--db", db, "--output", "chart.gif"}, ".png or .svg"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        const AdminOutcome r = RunAdmin(c.args, dir);
        EXPECT_EQ(r.status, 2) << shown << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << shown << "\n" << r.err;
        // The message belongs on standard error alone, so that a script reading standard output
        // never takes an error for a result.
        EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_FALSE(fs::exists(dir.File("x.pdf")));
    // Three of the cases name this file; opening a database that is not there must not create it.
    EXPECT_FALSE(fs::exists(dir.File("missing.mdb")));
}

TEST(AdminCommandLine, BothOptionFormsTheEndOfOptionsAndTheOutputNamesAgree) {
    TempDir dir;
    const std::string db = dir.File("shop.mdb");
    ASSERT_EQ(RunAdmin({"init", db}, dir).status, 0);
    std::ofstream(dir.File("--goods.csv")) << "category,name,unit\n饮料,可乐,瓶\n";
    // After --, a file whose name starts with "--" is a file (named from the folder it is in).
    const fs::path previous = fs::current_path();
    // Given with its folder, the name would no longer start with "--" and the case would prove
    // nothing, so the run has to start from the folder itself.
    fs::current_path(dir.Path());
    const AdminOutcome imported =
        RunAdmin({"import", "goods", "--db=" + db, "--", "--goods.csv"}, dir);
    // The working folder belongs to the whole process. It is put back before the ASSERT, which
    // would otherwise leave the test with the folder still changed and affect later tests.
    fs::current_path(previous);
    ASSERT_EQ(imported.status, 0) << imported.err;

    const AdminOutcome spaced = RunAdmin({"report", "stock", "--all", "--db", db}, dir);
    const AdminOutcome joined = RunAdmin({"report", "stock", "--all", "--db=" + db}, dir);
    ASSERT_EQ(spaced.status, 0) << spaced.err;
    EXPECT_EQ(joined.status, 0) << joined.err;
    // Both runs read the same unchanged database, so --db FILE and --db=FILE must print the same
    // report.
    EXPECT_EQ(spaced.out, joined.out);

    // --output everywhere, the older names still taken.
    const std::pair<std::vector<std::string>, std::vector<std::string>> same[] = {
        {{"backup", "--db", db, "--output", dir.File("a.mdb")},
         {"backup", "--db", db, "--to", dir.File("b.mdb")}},
        {{"export", "goods", dir.File("a.csv"), "--db", db},
         {"export", "goods", "--db=" + db, dir.File("b.csv")}},
    };
    for (const auto& [first, second] : same) {
        EXPECT_EQ(RunAdmin(first, dir).status, 0) << first[0];
        EXPECT_EQ(RunAdmin(second, dir).status, 0) << second[0];
    }
    EXPECT_TRUE(fs::is_regular_file(dir.File("a.mdb")));
    EXPECT_TRUE(fs::is_regular_file(dir.File("b.mdb")));
    // The imported goods are in the database by now, and both exports of them must be equal byte
    // for byte. For the backups only the existence of the files is checked.
    EXPECT_EQ(test::ReadWholeFile(dir.File("a.csv")), test::ReadWholeFile(dir.File("b.csv")));
}

// Drawing needs Qt; run as from cron or ssh (no XDG_RUNTIME_DIR), it says nothing of Qt's.
TEST(AdminCommandLine, DrawingWithoutARuntimeFolderSaysNothingOfQt) {
    TempDir dir;
    const std::string db = dir.File("shop.mdb");
    ASSERT_EQ(RunAdmin({"init", db}, dir).status, 0);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied before unsetenv, after which the text that old points to may no longer be valid. From
    // then on old only tells whether the variable was set at all.
    const std::string kept = old ? old : "";
    unsetenv("XDG_RUNTIME_DIR");
    const AdminOutcome viaOutput = RunAdmin(
        {"print", "partners", "--customers", "--db", db, "--output", dir.File("a.pdf")}, dir);
    const AdminOutcome viaPdf = RunAdmin(
        {"print", "partners", "--customers", "--db", db, "--pdf=" + dir.File("b.pdf")}, dir);
    // Put back before the checks. A variable that was set but empty is restored as empty, and one
    // that was not set stays unset.
    if (old)
        setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    for (const AdminOutcome* r : {&viaOutput, &viaPdf}) {
        EXPECT_EQ(r->status, 0) << r->err;
        // Qt starts its warning about a missing runtime folder with this class name; the next
        // check looks for the variable's name in case the wording differs.
        EXPECT_EQ(r->err.find("QStandardPaths"), std::string::npos) << r->err;
        EXPECT_EQ(r->err.find("XDG_RUNTIME_DIR"), std::string::npos) << r->err;
    }
    // rfind with position 0 can match only at the very start, so this tests for the signature that
    // opens a PDF file. An empty file gives npos and fails.
    EXPECT_EQ(test::ReadWholeFile(dir.File("a.pdf")).rfind("%PDF", 0), 0u);
    EXPECT_EQ(test::ReadWholeFile(dir.File("b.pdf")).rfind("%PDF", 0), 0u);
}

// The manual page names every command the tool has.
TEST(AdminCommandLine, TheManualPageNamesEveryCommand) {
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    // Stops the test when the variable is not set, since making a std::string from a null pointer
    // below is undefined.
    ASSERT_NE(source, nullptr);
    const std::string page =
        test::ReadWholeFile(std::string(source) + "/packaging/kestrel-admin.1");
    for (const auto& command : EveryCommand()) {
        // Entries of two words, such as import goods, are skipped; their first word has an entry
        // of its own.
        if (command.size() != 1)
            continue;
        // .B is the manual page macro for bold type. The match is on part of the text, so ".B
        // import" is also found where more words follow on that line.
        EXPECT_NE(page.find(".B " + command[0]), std::string::npos) << command[0];
    }
}

}  // namespace
}  // namespace kestrel
