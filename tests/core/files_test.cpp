/*
 * Checks how files are written and read when the disk, the folder or whatever sits at the name
 * does not cooperate. Each test sets up real files, links, FIFOs and folders in a temporary
 * directory, calls the function and then looks at both its answer and what is left on disk. Child
 * processes are used where a limit must not reach the test itself, or where a FIFO needs someone
 * at its other end.
 */
#include "platform/core/files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "store/temp_dir.hpp"

namespace chomp::test {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that the bytes come back unchanged. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string contentsOf(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An output is there whole, or the name keeps what it had before (nothing, or an older
// file), with no half-written file left beside it.
TEST(WholeFiles, AFailedWriteLeavesNoPartialFile) {
    // 512 KiB is eight times the 64 KiB limit set in the child, so on the "full disk" the write
    // breaks off partway and not at the start.
    const std::string big(512 * 1024, 'p');
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> prepare;  // returns the name to write
        bool fullDisk;
        bool written;
    };
    auto plain = [](const fs::path& d) { return d / "out.png"; };
    auto older = [](const fs::path& d) {
        std::ofstream(d / "out.png") << "older";
        return d / "out.png";
    };
    const std::vector<Case> cases = {
        {"a plain write", plain, false, true},
        {"over an older file", older, false, true},
        {"a full disk", plain, true, false},
        {"a full disk over an older file", older, true, false},
        {"a missing folder", [](const fs::path& d) { return d / "none" / "out.png"; }, false,
         false},
        {"a folder under the name",
         [](const fs::path& d) {
             fs::create_directory(d / "out.png");
             return d / "out.png";
         },
         false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp("chomp-files");
        const fs::path dir = temp.path;
        const fs::path target = c.prepare(dir);
        // Noted after prepare has run and before the write, so that a refused write can be checked
        // against exactly what stood there. A folder at the name does not count as a file.
        const bool hadFile = fs::is_regular_file(target);
        const std::string before = hadFile ? contentsOf(target) : "";
        // In a child, so that the file size limit (a disk that fills up) stays there.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (c.fullDisk) {
                // Passing the size limit raises SIGXFSZ, which by default ends the process.
                // Ignored, it lets the write fail with an error, as it would on a full disk.
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{64 * 1024, 64 * 1024};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::string why;
            bool ok = writeWholeFile(target.string(), big, why);
            // 0 means written, 1 refused with a reason and 2 refused without one, which fails the
            // test. _exit skips destructors and exit handlers, so the child does not clean up or
            // report on behalf of the parent.
            _exit(ok ? 0 : why.empty() ? 2 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child ended by a signal has no exit code to read, so this must hold before the next
        // check.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.written ? 0 : 1) << "1: refused with a reason";
        if (c.written)
            EXPECT_TRUE(contentsOf(target) == big);
        else if (hadFile)
            EXPECT_EQ(contentsOf(target), before);
        else
            EXPECT_FALSE(fs::is_regular_file(target));
        for (auto& e : fs::recursive_directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".partial"), std::string::npos) << e.path();
    }
}

// Whatever is at the name, opening never waits and reading stops at the limit.
TEST(BoundedReads, OnlyRegularFilesWithinTheLimitAreRead) {
    TempDir temp("chomp-files");
    const fs::path d = temp.path;
    std::ofstream(d / "small") << "hello";
    std::ofstream(d / "big") << std::string(2000, 'b');
    fs::create_directory(d / "folder");
    // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
    fs::create_symlink(d / "small", d / "link");
    // The link is followed to the five bytes of "small". "big" has 2000 bytes against a limit of
    // 1000, and /dev/zero never ends, so it has to be refused by its kind.
    struct Case {
        std::string path;
        FileRead result;
        const char* why;
    } cases[] = {
        {(d / "small").string(), FileRead::Ok, ""},
        {(d / "link").string(), FileRead::Ok, ""},
        {(d / "none").string(), FileRead::Missing, ""},
        {(d / "big").string(), FileRead::Refused, "larger than 1000 bytes"},
        {(d / "folder").string(), FileRead::Refused, "a folder"},
        {(d / "fifo").string(), FileRead::Refused, "a FIFO"},
        {"/dev/zero", FileRead::Refused, "a character device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out, why;
        EXPECT_EQ(readBoundedFile(c.path, 1000, out, why), c.result);
        // An empty expected text is found in any string, so this checks the reason only for the
        // refused cases.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (c.result == FileRead::Ok) {
            EXPECT_EQ(out, "hello");
        }
    }
}

// An output file replaces only a regular file; anything else at the name is written to as it
// stands, or refused.
TEST(OutputFiles, WhatIsAtTheNameIsNeverReplaced) {
    TempDir temp("chomp-files");
    const fs::path d = temp.path;
    std::ofstream(d / "target") << "old";
    fs::create_symlink(d / "target", d / "link");
    // "gone" does not exist yet, so this link points to nothing until the write through it creates
    // the file.
    fs::create_symlink(d / "gone", d / "dangling");
    fs::create_directory(d / "folder");
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
    std::string why;
    EXPECT_TRUE(writeOutputFile((d / "link").string(), "new", why)) << why;
    EXPECT_TRUE(fs::is_symlink(d / "link")) << "the link stays";
    EXPECT_EQ(contentsOf(d / "target"), "new") << "its target is written";
    EXPECT_TRUE(writeOutputFile("/dev/null", "x", why)) << why;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // /dev/full accepts being opened but fails each write for lack of space, so this covers an
    // error that comes after a successful open.
    EXPECT_FALSE(writeOutputFile("/dev/full", "x", why));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(writeOutputFile((d / "dangling").string(), "made", why)) << why;
    EXPECT_TRUE(fs::is_symlink(d / "dangling"));
    EXPECT_EQ(contentsOf(d / "gone"), "made") << "made where the link points";
    EXPECT_FALSE(outputFileProblem((d / "folder").string()).empty());
    for (const char* name : {"folder", "fifo"}) {
        SCOPED_TRACE(name);
        // Cleared so that a reason left from an earlier call cannot pass for one given now.
        why.clear();
        EXPECT_FALSE(writeOutputFile((d / name).string(), "x", why));
        EXPECT_FALSE(why.empty());
    }
    EXPECT_TRUE(fs::is_fifo(d / "fifo")) << "a FIFO nobody reads is refused, not replaced";
    // A FIFO with a reader gets the bytes.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Opening waits until the parent opens the FIFO for writing, and reading ends when the
        // parent closes it.
        std::ifstream in(d / "fifo");
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        _exit(got == "piped" ? 0 : 1);
    }
    bool sent = false;
    // The child may not have opened its end yet, and a FIFO without a reader is refused. The write
    // is tried up to 200 times, 10 ms apart, for about two seconds.
    for (int i = 0; i < 200 && !sent; ++i) {
        sent = writeOutputFile((d / "fifo").string(), "piped", why);
        if (!sent) usleep(10000);
    }
    EXPECT_TRUE(sent) << why;
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace chomp::test
