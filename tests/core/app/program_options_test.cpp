// The desktop program's command line: what is taken, what is refused, and the texts it prints.
#include <gtest/gtest.h>

#include <sstream>

#include "core/app/ProgramOptions.h"

namespace kestrel {
namespace {

// Each case must parse without an error, and options not given must leave their fields false or
// empty. The form with '=' takes a value that begins with a dash, as in "-odd name.mdb"; as a
// separate word after --db such a value could be mistaken for an option.
TEST(ProgramOptionsTest, TakesTheDatabaseInBothFormsAndTheTwoPrintingOptions) {
    struct Case {
        std::vector<std::string> args;
        bool help, version;
        std::string database;
    };
    const Case cases[] = {
        {{}, false, false, ""},
        {{"--db", "/srv/shop/Depot.mdb"}, false, false, "/srv/shop/Depot.mdb"},
        {{"--db=/srv/shop/Depot.mdb"}, false, false, "/srv/shop/Depot.mdb"},
        {{"--db=-odd name.mdb"}, false, false, "-odd name.mdb"},
        {{"--db", "postgresql://kestrel@db:5432/depot"},
         false,
         false,
         "postgresql://kestrel@db:5432/depot"},
        {{"--help"}, true, false, ""},
        {{"-h"}, true, false, ""},
        {{"--version"}, false, true, ""},
        {{"-v", "--db", "a.mdb"}, false, true, "a.mdb"},
    };
    for (const Case& c : cases) {
        const ProgramOptions o = ParseProgramOptions(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.help, c.help);
        EXPECT_EQ(o.version, c.version);
        EXPECT_EQ(o.database, c.database);
    }
}

// The error text names the offending word. After "--" the next word is no longer read as an
// option, so "--db" there is a stray argument and not an option lacking its value; a lone "-" is a
// stray argument too.
TEST(ProgramOptionsTest, RefusesAMissingValueAnUnknownOptionAndStrayWords) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--db"}, "--db needs a database file or server"},
        {{"--db="}, "--db needs a database file or server"},
        // An option where the value should be is not taken as the path.
        {{"--db", "--help"}, "--db needs a database file or server"},
        {{"--database", "a.mdb"}, "unknown option \"--database\""},
        {{"Depot.mdb"}, "unexpected argument \"Depot.mdb\""},
        {{"--", "--db"}, "unexpected argument \"--db\""},
        {{"-"}, "unexpected argument \"-\""},
    };
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(ParseProgramOptions(args).error, error);
    }
    // The first error is the one said; --help is still seen (it prints before anything else).
    const ProgramOptions both = ParseProgramOptions({"--bogus", "--help", "x"});
    // Three words, two of them wrong: "--bogus" sets the error and "x" does not replace it.
    EXPECT_EQ(both.error, "unknown option \"--bogus\"");
    EXPECT_TRUE(both.help);
}

TEST(ProgramOptionsTest, HelpFitsATerminalAndTheVersionIsTheProgramsOwn) {
    std::istringstream lines(ProgramHelpText());
    int count = 0;
    // The width is counted in bytes, without the line end.
    for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 80u) << line;
    // An empty text would pass the loop above without a single check, so the number of lines is
    // tested as well.
    EXPECT_GT(count, 5);
    EXPECT_NE(ProgramHelpText().find("--db PATH"), std::string::npos);
    EXPECT_EQ(ProgramVersionText(), std::string("kestrel ") + KESTREL_VERSION + "\n");
}

}  // namespace
}  // namespace kestrel
