/*
 * Checks the prefs command by its exit status, its output and its error text: 0 for success, 1 for
 * an absent key or a write that fails, 2 for bad usage or a bad number. The fixture tests pass an
 * open store to runPrefsCommand, so the commands of one test build on each other and the store can
 * be read directly afterwards. The last test passes a path instead and runs each case in a forked
 * child, which reports back through its exit status and two small files.
 */
#include "platform/store/prefs_cli.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/store/store.hpp"
#include "store/temp_dir.hpp"

namespace chomp::test {
namespace {

using Args = std::vector<std::string>;

// Members are destroyed in reverse order, so the store closes before the log it was given goes
// away and before the folder is removed.
struct Prefs : ::testing::Test {
    TempDir dir;
    Log log;
    std::unique_ptr<Store> store;
    std::string out, err;
    Prefs() {
        log.setEcho(false);
        store = openSqliteStore(dir.file("prefs.db"), log);
    }
    // Replaces out and err on each call, so a test must check or copy them before the next
    // command.
    int run(const Args& args) {
        std::ostringstream o, e;
        int rc = runPrefsCommand(args, *store, o, e);
        out = o.str();
        err = e.str();
        return rc;
    }
};

// The brackets keep empty words and spaces visible in a failure trace: {"set-int", "CoinGame", "
// 7"} becomes [set-int][CoinGame][ 7].
std::string joined(const Args& a) {
    std::string s;
    for (auto& w : a) s += "[" + w + "]";
    return s;
}

TEST_F(Prefs, ASessionOfCommands) {
    const std::string greek = "Καρχαρίας \"Jaws\" O'Shark";
    struct Step {
        Args args;
        int rc;
        std::string out;
    };
    // The order matters, as each step sees what the earlier ones left. CoinGame is 12, then
    // INT32_MIN, then also holds the string "many", so a later get prints two lines and one delete
    // removes both. The listing goes by byte value, which puts "CoinGame" before "bestScore". A
    // newline or tab in a value is printed as an escape to keep one line per entry, while a
    // backslash stays as it is.
    const std::vector<Step> steps = {
        {{"list"}, 0, ""},
        {{"get", "CoinGame"}, 1, ""},
        {{"set-int", "CoinGame", "12"}, 0, ""},
        {{"get", "CoinGame"}, 0, "CoinGame int 12\n"},
        {{"set-int", "CoinGame", "-2147483648"}, 0, ""},
        {{"set-int", "bestScore", "2147483647"}, 0, ""},
        {{"set-int", "zero", "-0"}, 0, ""},
        {{"set-string", "yourName", greek}, 0, ""},
        {{"set-string", "CoinGame", "many"}, 0, ""},
        {{"get", "CoinGame"}, 0, "CoinGame int -2147483648\nCoinGame string many\n"},
        {{"get", "yourName"}, 0, "yourName string " + greek + "\n"},
        {{"set-string", "note", "two\nlines\tand \\ a backslash"}, 0, ""},
        {{"set-string", "empty", ""}, 0, ""},
        {{"list"},
         0,
         "CoinGame int -2147483648\n"
         "CoinGame string many\n"
         "bestScore int 2147483647\n"
         "empty string \n"
         "note string two\\nlines\\tand \\ a backslash\n"
         "yourName string " +
             greek +
             "\n"
             "zero int 0\n"},
        {{"delete", "CoinGame"}, 0, ""},
        {{"get", "CoinGame"}, 1, ""},
        {{"delete", "CoinGame"}, 1, ""},
        {{"help"}, 0, std::string(kPrefsUsage) + "\n"},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(joined(s.args));
        EXPECT_EQ(run(s.args), s.rc);
        EXPECT_EQ(out, s.out);
        // A missing key gives status 1 with nothing in out, so the single line in err is the only
        // explanation the user gets.
        if (s.rc == 0)
            EXPECT_EQ(err, "");
        else
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // What the commands wrote is what the game reads.
    EXPECT_EQ(store->getInt("bestScore", 0), INT32_MAX);
    EXPECT_EQ(store->getString("yourName", "You"), greek);
    // The delete took the int as well as the string, so the reader's default of 99 comes back.
    EXPECT_EQ(store->getInt("CoinGame", 99), 99);
}

TEST_F(Prefs, BadUsageAndBadNumbersChangeNothing) {
    store->setInt("CoinGame", 5);
    store->setString("yourName", "Bob");
    // This has to be a copy, because every later run overwrites out.
    const auto before = run({"list"}) == 0 ? out : "";
    struct Case {
        Args args;
        std::string errHas;
    };
    // The first group has a wrong command or word count, the second a wrong number. 2147483648 and
    // -2147483649 lie one step outside the 32-bit range, and the twenty-digit number overflows 64
    // bits too. " 7" and "12abc" would pass a parser that skips leading blanks or stops at the
    // first non-digit.
    const std::vector<Case> cases = {
        {{}, "usage"},
        {{"frobnicate"}, "usage"},
        {{"get"}, "usage"},
        {{"get", "CoinGame", "yourName"}, "usage"},
        {{"list", "extra"}, "usage"},
        {{"set-int", "CoinGame"}, "usage"},
        {{"set-int", "CoinGame", "1", "2"}, "usage"},
        {{"set-string", "yourName"}, "usage"},
        {{"set-string", "yourName", "Mister", "Shark"}, "usage"},
        {{"delete"}, "usage"},
        {{"set-int", "CoinGame", "2147483648"}, "not a 32-bit integer: 2147483648"},
        {{"set-int", "CoinGame", "-2147483649"}, "not a 32-bit integer"},
        {{"set-int", "CoinGame", "99999999999999999999"}, "not a 32-bit integer"},
        {{"set-int", "CoinGame", "12abc"}, "not a 32-bit integer"},
        {{"set-int", "CoinGame", ""}, "not a 32-bit integer"},
        {{"set-int", "CoinGame", " 7"}, "not a 32-bit integer"},
        {{"set-int", "CoinGame", "1.5"}, "not a 32-bit integer"},
        {{"set-int", "CoinGame", "0x10"}, "not a 32-bit integer"},
        {{"set-int", "CoinGame", "ten"}, "not a 32-bit integer"},
        {{"set-int", "CoinGame", "-"}, "not a 32-bit integer"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        EXPECT_EQ(run(c.args), 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.errHas), std::string::npos) << err;
    }
    run({"list"});
    EXPECT_EQ(out, before);
    // Pins the listing to known text, since two empty listings would also compare equal.
    EXPECT_EQ(before, "CoinGame int 5\nyourName string Bob\n");
}

// A write from the command line that cannot reach the file fails, with one line and status
// 1, whatever is wrong with the place; the game itself goes on with a store in memory.
TEST(PrefsOnAnUnusableStore, AWriteThatDoesNotReachTheFileFailsWithOneLine) {
    namespace fs = std::filesystem;
    // Differs from the statuses 0, 1 and 2 the command is expected to give, so the parent can tell
    // a case that could not be set up from one that failed.
    constexpr int kUnavailable = 77;
    struct Case {
        const char* name;
        // Runs in the child before the command; returns the store path to use.
        std::function<std::string(const TempDir&)> prepare;
        Args args;
        std::string errHas;
        bool gameKeepsWrites;  // the game's store still reaches the file
    };
    // The store is a temporary that closes at the end of its statement, so the database is
    // complete and no longer open when the command gets the path.
    auto existingStore = [](const TempDir& d) {
        Log quiet;
        quiet.setEcho(false);
        openSqliteStore(d.file("prefs.db"), quiet)->setInt("CoinGame", 5);
        return d.file("prefs.db");
    };
    const std::vector<Case> cases = {
        {"a folder",
         [](const TempDir& d) {
             fs::create_directory(d.file("prefs.db"));
             return d.file("prefs.db");
         },
         {"set-int", "CoinGame", "7"},
         "a folder",
         false},
        {"a pipe",
         [](const TempDir& d) {
             mkfifo(d.file("prefs.db").c_str(), 0644);
             return d.file("prefs.db");
         },
         {"set-int", "CoinGame", "7"},
         "not a regular file",
         false},
        {"a link to nothing",
         [](const TempDir& d) {
             // The folder "gone" is never made, so the target cannot be created through the link
             // either.
             fs::create_symlink(d.file("gone/prefs.db"), d.file("prefs.db"));
             return d.file("prefs.db");
         },
         {"set-string", "yourName", "Jaws"},
         "a link to nothing",
         false},
        {"a folder that is a file",
         [](const TempDir& d) {
             writeBytes(d.file("data"), "a file");
             return d.file("data/prefs.db");
         },
         {"set-int", "CoinGame", "7"},
         "cannot open",
         false},
        {"a full disk",
         [&](const TempDir& d) {
             std::string f = existingStore(d);
             // With the signal ignored, a write past the limit returns an error instead of killing
             // the child. The limit is 65536 bytes and the value to save has 200000, yet the small
             // store made beforehand still opens.
             signal(SIGXFSZ, SIG_IGN);
             rlimit limit{64 * 1024, 64 * 1024};
             setrlimit(RLIMIT_FSIZE, &limit);
             return f;
         },
         {"set-string", "yourName", std::string(200000, 'n')},
         "could not save \"yourName\"",
         true},
        {"a read-only file system",
         [&](const TempDir& d) {
             // The store must exist before the folder turns read-only. The root is made private
             // first so that the mounts do not spread outside the child, and the folder is bound
             // onto itself because only a mount point can be remounted.
             std::string f = existingStore(d);
             // A mount of our own that vanishes with the child.
             if (unshare(CLONE_NEWNS) != 0 ||
                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount(d.path.c_str(), d.path.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                 mount(nullptr, d.path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                       nullptr) != 0)
                 _exit(kUnavailable);
             return f;
         },
         {"set-int", "CoinGame", "7"},
         "cannot open",
         false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The report has its own folder because the child may be unable to write in d.
        TempDir d, report;
        const std::string errFile = report.file("err"), flagFile = report.file("persistent");
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string path = c.prepare(d);
            std::ostringstream out, err;
            int rc = runPrefsCommand(c.args, path, out, err);
            Log quiet;
            quiet.setEcho(false);
            writeBytes(flagFile, openSqliteStore(path, quiet)->persistent() ? "1" : "0");
            // Both streams are joined, so stray normal output would also break the one-line check
            // in the parent.
            writeBytes(errFile, out.str() + err.str());
            // Leaves without running destructors: the child holds copies of d and report, and
            // destroying them would delete the parent's folders.
            _exit(rc);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kUnavailable) {
            std::cout << "(no mount namespace here: " << c.name << " not tried)\n";
            continue;
        }
        const std::string err = readBytes(errFile);
        EXPECT_EQ(WEXITSTATUS(status), 1) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.errHas), std::string::npos) << err;
        EXPECT_EQ(readBytes(flagFile), c.gameKeepsWrites ? "1" : "0");
    }
}

}  // namespace
}  // namespace chomp::test
