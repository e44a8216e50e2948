/*
 * Checks that writeWholeFile either leaves the complete new file or leaves what was there
 * untouched. Each case gets its own temporary folder, prepares a target path in it and says
 * whether the write should succeed. A forked child does the write and passes the result back as
 * its exit code. The parent waits for it, then inspects the target and the folder, which both
 * processes share on disk.
 */
#include "platform/core/files.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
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

std::string contentsOf(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An output is there whole, or the name keeps what it had before (nothing, or an older
// file), with no half-written file left beside it.
TEST(WholeFiles, AFailedWriteLeavesNoPartialFile) {
    // 512 KiB is eight times the 64 KiB limit set in the child, so the full disk cases cannot fit
    // it.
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
        // False for a folder under the name, so that case ends in the last branch below, which
        // only asks that no regular file appeared.
        const bool hadFile = fs::is_regular_file(target);
        const std::string before = hadFile ? contentsOf(target) : "";
        // In a child, so that the file size limit (a disk that fills up) stays there.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (c.fullDisk) {
                // By default SIGXFSZ kills the process at the limit. Ignored, it lets the write
                // fail with an error that writeWholeFile can report.
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{64 * 1024, 64 * 1024};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::string why;
            bool ok = writeWholeFile(target.string(), big, why);
            // _exit skips destructors and exit handlers, so the child neither removes the parent's
            // temporary folder nor runs on into the remaining tests. Code 2 means a failure
            // without a reason, which no case accepts.
            _exit(ok ? 0 : why.empty() ? 2 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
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

}  // namespace
}  // namespace chomp::test
