// The user's folders by the XDG base directories, and the log file kept in one of them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "core/app/ProgramLog.h"
#include "core/app/UserFolders.h"
#include "fixtures/TempDir.h"

namespace fs = std::filesystem;

namespace kestrel {
namespace {

// Sets an environment variable for one scope and puts back what was there.
class ScopedEnv {
public:
    // A null value unsets the variable for the scope. The old value is copied into a string before
    // setenv runs, because the pointer from getenv may no longer hold once the environment
    // changes.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Objects of one scope are destroyed in reverse order, so two for the same variable unwind
    // properly: the inner one puts back the outer one's value, then the outer one puts back the
    // original.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty means the variable was not set at all, which is different from set to an empty string,
    // and makes the destructor unset it.
    std::optional<std::string> old_;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(UserFoldersTest, TheVariablesWhenAbsoluteElseTheFoldersUnderHome) {
    struct Case {
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/u/data", "/srv/u/data/kestrel"},
        {nullptr, "/home/clerk/.local/share/kestrel"},
        {"", "/home/clerk/.local/share/kestrel"},
        // A relative value is ignored, as the XDG rules say.
        {"relative/data", "/home/clerk/.local/share/kestrel"},
    };
    ScopedEnv home("HOME", "/home/clerk");
    for (const Case& c : cases) {
        ScopedEnv data("XDG_DATA_HOME", c.value);
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(UserDataFolder(), c.expected);
    }
    // Each variable is set or unset here explicitly, so the results do not depend on the
    // environment the tests are started in.
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv config("XDG_CONFIG_HOME", "/etc/xdg-user");
    ScopedEnv state("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(UserConfigFolder(), "/etc/xdg-user/kestrel");
    EXPECT_EQ(UserStateFolder(), "/home/clerk/.local/state/kestrel");
    EXPECT_EQ(DefaultDatabasePath(), "/home/clerk/.local/share/kestrel/Depot.mdb");
    EXPECT_EQ(DefaultLogPath(), "/home/clerk/.local/state/kestrel/kestrel.log");

    // With neither HOME nor the variables there is no folder to name: the database falls back to a
    // bare name in the working folder, while the log gets no path at all.
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(UserStateFolder(), "");
    EXPECT_EQ(DefaultDatabasePath(), "Depot.mdb");
    EXPECT_EQ(DefaultLogPath(), "");
}

TEST(LogFileTest, LinesAreStampedTheFolderIsPrivateAndOldFilesRotateAway) {
    test::TempDir dir;
    // Neither state nor state/kestrel exists yet, so the first Append has to make both.
    const std::string path = dir.File("state/kestrel/kestrel.log");
    LogFile log(path, 200);
    ASSERT_TRUE(log.Append("kestrel: first"));
    const std::string first = ReadAll(path);
    // "YYYY-MM-DD HH:MM:SS kestrel: first\n"
    ASSERT_EQ(first.size(), 20 + std::string("kestrel: first\n").size());
    EXPECT_EQ(first.substr(4, 1) + first.substr(7, 1) + first.substr(13, 1), "--:");
    EXPECT_EQ(first.substr(20), "kestrel: first\n");
    struct stat st {};
    ASSERT_EQ(stat(dir.File("state/kestrel").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: all for the owner, none for
    // group and others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // 50-byte lines: four fill the 200 bytes, the fifth starts a new file.
    const std::string line(29, 'x');
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(log.Append(line + std::to_string(i % 10)));
    EXPECT_TRUE(fs::exists(path + ".1"));
    EXPECT_TRUE(fs::exists(path + ".2"));
    EXPECT_FALSE(fs::exists(path + ".3"));
    for (const std::string& f : {path, path + ".1", path + ".2"}) EXPECT_LE(fs::file_size(f), 250u);
    // The last pass has i = 19, so the newest line ends in 9 and must be in the file without a
    // number.
    EXPECT_NE(ReadAll(path).find(line + "9\n"), std::string::npos);

    // A log that cannot be written says so; the program goes on.
    std::ofstream(dir.File("blocked")) << "a file, not a folder";
    EXPECT_FALSE(LogFile(dir.File("blocked/kestrel.log")).Append("x"));
}

TEST(ProgramLogTest, WholeLinesOfSeveralThreadsGoToTheFile) {
    test::TempDir dir;
    const std::string path = dir.File("log/kestrel.log");
    ASSERT_TRUE(OpenProgramLog(path));
    EXPECT_EQ(ProgramLogPath(), path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, as the loop variable changes while the threads
        // run.
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                ProgramLog() << "kestrel: thread " << t << " line " << i << " end\n";
        });
    }
    for (std::thread& t : threads) t.join();
    // An empty path closes the log. This comes after the joins, or lines still being written would
    // miss the file.
    OpenProgramLog("");
    EXPECT_EQ(ProgramLogPath(), "");
    ProgramLog() << "kestrel: after closing\n";

    std::istringstream lines(ReadAll(path));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        if (count == 0) {
            EXPECT_NE(line.find("log opened"), std::string::npos) << line;
            continue;
        }
        // The stamp takes the first 20 characters and "kestrel: thread " the next 16. Lines mixed
        // by two threads would fail here, at the ending or in the count.
        EXPECT_EQ(line.substr(20, 16), "kestrel: thread ") << line;
        EXPECT_EQ(line.substr(line.size() - 4), " end") << line;
    }
    // One opening line and 4 * 50 thread lines; the line written after closing would make it 202.
    EXPECT_EQ(count, 1 + 4 * 50);
    EXPECT_FALSE(OpenProgramLog(dir.File("log/kestrel.log/inside")));
    EXPECT_EQ(ProgramLogPath(), "");
}

}  // namespace
}  // namespace kestrel
