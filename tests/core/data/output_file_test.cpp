// Outputs written whole or not at all, whatever the path names: regular files, links, devices,
// pipes, folders, standard output, and a filesystem that is full.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/data/OutputFile.h"
#include "core/data/Temporaries.h"
#include "fixtures/TempDir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Reads to end of file, so on a pipe it returns only once the writer has closed its end. A path
// that cannot be opened gives an empty string, not an error.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes text to path through an OutputFile; false with the reason.
bool Write(const std::string& path, const std::string& text, std::string* error) {
    // Commit is reached only when every step before it succeeded; on an early return the
    // destructor of out ends the output uncommitted.
    OutputFile out(path);
    if (!out.Open(error))
        return false;
    {
        std::ofstream file(out.WritePath(), std::ios::binary);
        file << text;
        // Short texts sit in the stream's buffer, so without this flush a refused write would
        // surface only in the stream's destructor, which reports nothing. The enclosing block then
        // closes the stream before Commit runs.
        file.flush();
        if (!file) {
            *error = "short write";
            return false;
        }
    }
    return out.Commit(error);
}

// Directory order is unspecified; sorting lets the tests compare the whole folder with one
// expected list, so a leftover temporary shows up as an extra name.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OutputFile, ReplacesARegularFileWholeAndKeepsItsPermissions) {
    TempDir dir;
    const std::string path = dir.File("report.csv");
    std::ofstream(path) << "old";
    ::chmod(path.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(Write(path, "new content", &error)) << error;
    EXPECT_EQ(Read(path), "new content");
    // The mask keeps the permission bits alone: 0640 is read and write for the owner and read for
    // the group. A replacement that kept a new file's default mode would fail here.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(Write(dir.File("new.csv"), "fresh", &error)) << error;
    EXPECT_EQ(Read(dir.File("new.csv")), "fresh");
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"new.csv", "report.csv"}));
}

TEST(OutputFile, AWriterThatFailsLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.File("report.csv");
    std::ofstream(path) << "old";
    {
        OutputFile out(path);
        std::string error;
        ASSERT_TRUE(out.Open(&error)) << error;
        // The unnamed stream is closed at the end of this statement, so the partial content is
        // already on disk when out is destroyed.
        std::ofstream(out.WritePath()) << "half";
        // No Commit: the writer gave up.
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"report.csv"});
}

TEST(OutputFile, ALinkStaysALinkAndItsTargetGetsTheContent) {
    TempDir dir;
    fs::create_directories(dir.File("real"));
    std::ofstream(dir.File("real/out.csv")) << "old";
    // This target is relative, so it resolves against the link's own folder, not the working
    // directory. The second link is absolute and names a file that does not exist yet.
    fs::create_symlink("real/out.csv", dir.File("link.csv"));
    fs::create_symlink(dir.File("real/none.csv"), dir.File("dangling.csv"));
    std::string error;
    ASSERT_TRUE(Write(dir.File("link.csv"), "through the link", &error)) << error;
    ASSERT_TRUE(Write(dir.File("dangling.csv"), "made", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir.File("link.csv")));
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling.csv")));
    EXPECT_EQ(Read(dir.File("real/out.csv")), "through the link");
    EXPECT_EQ(Read(dir.File("real/none.csv")), "made");
}

TEST(OutputFile, DevicesAndPipesAreWrittenThroughNeverReplaced) {
    TempDir dir;
    const std::string null = dir.File("null"), full = dir.File("full");
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make device nodes here (needs root)";
    fs::create_symlink(full, dir.File("to-full"));
    std::string error;
    EXPECT_TRUE(Write(null, "gone", &error)) << error;
    // A device that takes nothing: the failure is told, and the node stays a node.
    for (const std::string& path : {full, dir.File("to-full")}) {
        // Cleared each round so that the message of the first path cannot satisfy the check for
        // the second.
        error.clear();
        EXPECT_FALSE(Write(path, "never", &error));
        // Write's own message is only "short write", so the system's reason has to come from Open
        // or Commit.
        EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    }
    for (const std::string& path : {null, full}) EXPECT_TRUE(fs::is_character_file(path)) << path;
    EXPECT_TRUE(fs::is_symlink(dir.File("to-full")));

    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a pipe for reading blocks until a writer opens it, and the reverse, so the two ends
    // need separate threads. The received text may be looked at only after the join.
    std::thread reader([&] { received = Read(fifo); });
    EXPECT_TRUE(Write(fifo, "down the pipe", &error)) << error;
    reader.join();
    EXPECT_EQ(received, "down the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(OutputFile, RefusesAFolderAndALoopOfLinks) {
    TempDir dir;
    // Each link names the other, so following either never reaches a file.
    fs::create_symlink(dir.File("b"), dir.File("a"));
    fs::create_symlink(dir.File("a"), dir.File("b"));
    for (const std::string& path : {dir.Path().string(), dir.File("a"), std::string()}) {
        OutputFile out(path);
        std::string error;
        EXPECT_FALSE(out.Open(&error)) << path;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(fs::is_directory(dir.Path()));
}

TEST(OutputFile, DashIsStandardOutput) {
    TempDir dir;
    const std::string captured = dir.File("stdout");
    // Text already buffered for the real standard output must leave before the descriptor is
    // redirected, or it would land in the captured file.
    fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDOUT_FILENO);
    std::string error;
    // The result is kept and checked after the descriptor is restored, so that a failure message
    // reaches the real output.
    const bool ok = Write("-", "to the terminal", &error);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(file);
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(Read(captured), "to the terminal");
    EXPECT_FALSE(fs::exists(dir.File("-")));
}

TEST(OutputFile, StaleTemporariesBesideTheTargetAreRemoved) {
    TempDir dir;
    const std::string path = dir.File("report.xlsx");
    // x.tmp-PID-HOST-UNIQUE: this machine's name as the temporaries carry it.
    const std::string ours = TemporaryNameBeside("x", "tmp").substr(6);
    // The leading "x.tmp-" is six characters, so ours starts at the process id. With
    // "123-my-box-q1" afterPid is 4 and the last dash is at 10, which gives the host "my-box";
    // searching from the end allows dashes in the host name.
    const size_t afterPid = ours.find('-') + 1;
    const std::string host = ours.substr(afterPid, ours.rfind('-') - afterPid);
    // The number is above any process id Linux hands out, so this owner cannot be running, while
    // the next name carries this test's own live process.
    const std::string dead = "report.xlsx.tmp-999999999-" + host + "-abcdef";
    const std::string live = "report.xlsx.tmp-" + std::to_string(getpid()) + "-" + host + "-abcdef";
    const std::string earlier = "report.xlsx.tmp-Ab3dEf";
    const std::string otherFile = "other.xlsx.tmp-999999999-" + host + "-abcdef";
    for (const std::string& name : {dead, live, earlier, otherFile})
        std::ofstream(dir.File(name)) << "half";
    fs::last_write_time(dir.File(earlier),
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    std::string error;
    ASSERT_TRUE(Write(path, "whole", &error)) << error;
    // The dead owner's file and the two-hour-old one are gone; the live owner's file and the one
    // beside another target stay.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{otherFile, "report.xlsx", live}));
}

// A small filesystem of our own, filled up: the output fails and says why, the old file stays
// and nothing is left behind.
TEST(OutputFile, AFullFilesystemKeepsTheOldFile) {
    TempDir dir;
    const std::string mount = dir.File("small");
    fs::create_directories(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small filesystem here: " << std::strerror(errno);
    // Declared after dir, so it is destroyed first and the mount is gone before the temporary
    // folder is cleaned up, also when an assertion ends the test early.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mount};
    const std::string path = mount + "/report.csv";
    std::ofstream(path) << "the old report";
    {
        std::ofstream filler(mount + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Flushing each block makes the full filesystem show as a stream failure, which ends the
        // loop.
        while (filler << block && filler.flush()) {
        }
    }
    fs::remove(mount + "/filler");
    // Of 256 KiB this takes 200, leaving at most 56, too little for the 100 KiB written next.
    std::ofstream(mount + "/filler2", std::ios::binary) << std::string(200 * 1024, 'y');
    std::string error;
    EXPECT_FALSE(Write(path, std::string(100 * 1024, 'z'), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Read(path), "the old report");
    EXPECT_EQ(Names(mount), (std::vector<std::string>{"filler2", "report.csv"}));
}

}  // namespace
}  // namespace kestrel
