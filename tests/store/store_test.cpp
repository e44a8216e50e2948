/*
 * Checks what the SQLite store promises by writing through one store, ending it by closing, a kill
 * or an early exit, and then reading the same file through another. The shared fixture gives a
 * test its own folder, path and log, so a test can compare the values, the files left in the
 * folder and the warnings logged. Damaged files are made by writing raw bytes where the store
 * should be. Work that has to die, race or hit a size limit runs in child processes with logs of
 * their own, and the parent judges it by exit status and by reopening the file.
 */
#include "platform/store/store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/core/log.hpp"
#include "store/temp_dir.hpp"

namespace chomp::test {
namespace {

namespace fs = std::filesystem;

// The moved-aside store files (their journals, if any, sit beside them).
std::vector<std::string> asideFilesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // The length check comes first because the subtraction is unsigned: a name shorter than
        // the suffix would wrap round to a huge position and make compare throw.
        auto ends = [&](const std::string& x) {
            return name.size() > x.size() && name.compare(name.size() - x.size(), x.size(), x) == 0;
        };
        if (name.rfind("prefs.db.damaged-", 0) == 0 && !ends("-wal") && !ends("-shm"))
            out.push_back(e.path().string());
    }
    // Directory iteration has no set order, so sorting gives callers a stable list to index.
    std::sort(out.begin(), out.end());
    return out;
}

// The path is built from the folder, so dir has to stay declared before file. Members are
// destroyed in reverse, which removes the folder last.
struct StoreFile : ::testing::Test {
    TempDir dir;
    std::string file = dir.file("prefs.db");
    Log log;
    StoreFile() { log.setEcho(false); }
    std::unique_ptr<Store> open() { return openSqliteStore(file, log); }

    // Relies on LogLevel being ordered by severity: anything from Warning up counts, and lower
    // levels are ignored. Turning the echo off does not stop lines() from recording.
    std::vector<std::string> problems() const {
        std::vector<std::string> out;
        for (auto& l : log.lines())
            if (l.level >= LogLevel::Warning) out.push_back(l.text);
        return out;
    }
    std::vector<std::string> asideFiles() const { return asideFilesIn(dir.path); }
};

// Gives "ok" for a sound file, otherwise the first fault SQLite reports or the reason the check
// could not run. Opening read-only means a missing file is reported as "cannot open" and not
// created.
std::string integrityOf(const std::string& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        else
            result = sqlite3_errmsg(db);
        // The column text belongs to the statement, so it has to be copied into result before this
        // frees it.
        sqlite3_finalize(s);
    }
    // Reached after a failed open too, since SQLite usually hands back a handle even then; closing
    // a null one does nothing.
    sqlite3_close(db);
    return result;
}

// Mixes two-byte and four-byte UTF-8 with both kinds of quote and a backslash, so a slip in
// encoding or quoting changes the text.
const std::string kGreek = "Καρχαρίας ο \"Μεγάλος\" 'Jaws' \\ 🦈";
// Spliced into SQL this would drop a table; bound it is just a key.
const std::string kHostileKey = "x'); DROP TABLE ints; --";

// The default belongs to the call and not to the store: entries() is still empty after all these
// reads, so asking for a key must not create it.
TEST_F(StoreFile, AbsentKeysGiveTheReadersDefault) {
    auto s = open();
    EXPECT_EQ(s->getInt("CoinGame", 0), 0);
    EXPECT_EQ(s->getInt("UnlockedPlayer1", 1), 1);
    EXPECT_EQ(s->getInt("missing", -7), -7);
    EXPECT_EQ(s->getString("yourName", "You"), "You");
    EXPECT_EQ(s->getString("yourName"), "");
    EXPECT_FALSE(s->hasInt("CoinGame"));
    EXPECT_FALSE(s->hasString("yourName"));
    EXPECT_TRUE(s->entries().empty());
    EXPECT_TRUE(problems().empty());
}

TEST_F(StoreFile, IntsAndStringsKeepTheirKindAndSurviveReopening) {
    struct IntCase {
        std::string key;
        int32_t value;
    };
    const std::vector<IntCase> ints = {
        {"CoinGame", 41}, {"min", INT32_MIN}, {"max", INT32_MAX}, {"minusOne", -1}, {"zero", 0},
        {"", 3},          {kHostileKey, 9},   {kGreek, 5},        {"shared", 1234},
    };
    // "nul" is built with an explicit length of 3, because a plain literal would end at the zero
    // byte and test only "a". "shared" and the hostile key are also in the int list, so the two
    // kinds must not overwrite each other.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"yourName", kGreek},
        {"shared", "text under the same key as an int"},
        {"empty", ""},
        {"nul", std::string("a\0b", 3)},
        {kHostileKey, "'; DELETE FROM strings; --"},
    };
    {
        auto s = open();
        s->setInt("CoinGame", 40);  // overwritten below
        for (auto& c : ints) s->setInt(c.key, c.value);
        for (auto& [k, v] : strings) s->setString(k, v);
    }
    auto s = open();
    for (auto& c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(s->hasInt(c.key));
        // 77 is none of the stored values, so a lost key cannot pass as a match; this matters most
        // for the key that holds 0.
        EXPECT_EQ(s->getInt(c.key, 77), c.value);
    }
    for (auto& [k, v] : strings) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(s->hasString(k));
        EXPECT_EQ(s->getString(k, "default"), v);
    }
    // A key holding only one kind reads the other kind's default.
    EXPECT_EQ(s->getString("CoinGame", "none"), "none");
    EXPECT_EQ(s->getInt("yourName", -5), -5);
    // 9 ints and 5 strings make 14. A key with both kinds counts twice, while the overwritten
    // CoinGame counts once.
    EXPECT_EQ(s->entries().size(), ints.size() + strings.size());
    EXPECT_TRUE(problems().empty());
}

// Keys compare by byte, so "C" (0x43) comes before "a" (0x61). The writes are made in another
// order, so insertion order cannot pass for sorting.
TEST_F(StoreFile, EntriesAreSortedByKeyIntFirstAndDeleteRemovesBothKinds) {
    auto s = open();
    s->setString("b", "B");
    s->setInt("b", 2);
    s->setInt("a", 1);
    s->setString("C", "upper case sorts first");
    auto e = s->entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].key, "C");
    EXPECT_EQ(e[1].key, "a");
    EXPECT_TRUE(e[2].isInt);
    EXPECT_EQ(e[2].intValue, 2);
    EXPECT_FALSE(e[3].isInt);
    EXPECT_EQ(e[3].stringValue, "B");

    s->deleteKey("b");
    // Closes the first store before the second opens; assigning open() directly would have both
    // open on the file for a moment.
    s.reset();
    s = open();
    EXPECT_FALSE(s->hasInt("b"));
    EXPECT_FALSE(s->hasString("b"));
    EXPECT_EQ(s->getInt("a", 0), 1);
}

TEST_F(StoreFile, InMemoryStoreWorksAndLeavesNoFile) {
    auto s = openSqliteStore(":memory:", log);
    s->setInt("CoinGame", 3);
    s->setString("yourName", kGreek);
    EXPECT_EQ(s->getInt("CoinGame", 0), 3);
    EXPECT_EQ(s->getString("yourName"), kGreek);
    // A store that took the name for a path would leave a file called this in the working
    // directory, outside the test's folder.
    EXPECT_FALSE(fs::exists(":memory:"));
    EXPECT_TRUE(problems().empty());
}

// SIGKILL cannot be caught, so no destructor runs and the store is not closed: the values must
// already be in the files when each call returns. CoinGame goes 41, 42, 43, and the last step
// comes from setInts, which covers the batch write as well.
TEST_F(StoreFile, AWriteIsKeptWhenTheProcessIsKilledRightAfterIt) {
    EXPECT_EXIT(
        {
            Log childLog;
            auto s = openSqliteStore(file, childLog);
            s->setInt("CoinGame", 41);
            s->setString("yourName", kGreek);
            s->setInt("CoinGame", 42);
            s->setInts({{"CoinGame", 43}, {"UnlockedPlayer2", 1}});
            raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    auto s = open();
    EXPECT_EQ(s->getInt("CoinGame", 0), 43);
    EXPECT_EQ(s->getInt("UnlockedPlayer2", 0), 1);
    EXPECT_EQ(s->getString("yourName"), kGreek);
    EXPECT_TRUE(problems().empty());
}

TEST_F(StoreFile, ProcessesWritingAtOnceLoseNothingAndCorruptNothing) {
    constexpr int kProcesses = 4, kWrites = 40;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log childLog;
            childLog.setEcho(false);
            // Each child opens its own store after the fork, as an SQLite connection must not be
            // carried across one.
            auto s = openSqliteStore(file, childLog);
            for (int i = 0; i < kWrites; ++i) {
                std::string key = "p" + std::to_string(p) + "-" + std::to_string(i);
                // With 40 writes per process the numbers cannot collide: process 2, write 7 stores
                // 2007 under "p2-7". Only "shared" is contested.
                s->setInt(key, p * 1000 + i);
                s->setString(key, "ο " + key);
                s->setInt("shared", p);
            }
            int bad = 0;
            for (auto& l : childLog.lines()) bad += l.level >= LogLevel::Warning;
            // _exit skips the destructors the child inherited; a normal return would run the
            // fixture's and delete the folder while the other writers still use it.
            _exit(bad == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer logged a problem";
    }
    EXPECT_EQ(integrityOf(file), "ok");
    auto s = open();
    for (int p = 0; p < kProcesses; ++p)
        for (int i = 0; i < kWrites; ++i) {
            std::string key = "p" + std::to_string(p) + "-" + std::to_string(i);
            ASSERT_EQ(s->getInt(key, -1), p * 1000 + i) << key;
            ASSERT_EQ(s->getString(key), "ο " + key);
        }
    // Whichever process wrote last wins, so any of 0 to 3 is right; the default of -1 would mean
    // the key was lost.
    int shared = s->getInt("shared", -1);
    EXPECT_TRUE(shared >= 0 && shared < kProcesses);
    // 4 processes with 40 keys of two kinds make 320 entries, plus the one shared int: 321.
    EXPECT_EQ(s->entries().size(), size_t(2 * kProcesses * kWrites + 1));
    EXPECT_TRUE(problems().empty());
}

// Bytes of a real store holding enough entries to span many pages.
std::string realStoreBytes(const TempDir& dir) {
    std::string f = dir.file("source.db");
    {
        Log quiet;
        quiet.setEcho(false);
        auto s = openSqliteStore(f, quiet);
        for (int i = 0; i < 200; ++i)
            s->setString("key" + std::to_string(i), std::string(100, char('a' + i % 26)));
    }  // closing folds the journal into the file
    return readBytes(f);
}

// A valid SQLite file that even has a table named ints, but with other columns, so neither the
// format nor the table name is enough to take it for a store.
std::string foreignDatabaseBytes(const TempDir& dir) {
    std::string f = dir.file("foreign.db");
    sqlite3* db = nullptr;
    sqlite3_open(f.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE ints(a, b, c); INSERT INTO ints VALUES(1, 2, 3);", nullptr,
                 nullptr, nullptr);
    sqlite3_close(db);
    return readBytes(f);
}

TEST_F(StoreFile, ADamagedFileIsMovedAsideIntactAndAFreshStoreStarts) {
    TempDir scratch;
    const std::string real = realStoreBytes(scratch);
    // The cases below slice this file at fixed offsets. The scribbled one keeps pages 0 to 2,
    // replaces bytes 12288 to 16383 and goes on from 16384, so a shorter file would not give the
    // damage its name says.
    ASSERT_GT(real.size(), 8u * 4096);
    std::string garbage;
    // Computed rather than random, so a failure repeats exactly; 5000 bytes are enough to fill a
    // whole 4096-byte page.
    for (int i = 0; i < 5000; ++i) garbage += char((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"garbage bytes", garbage},
        {"a text file", "CoinGame=5\nyourName=Bob\n"},
        {"a database cut in half", real.substr(0, real.size() / 2)},
        {"a database cut inside its header", real.substr(0, 60)},
        {"a database with a scribbled page",
         real.substr(0, 4096 * 3) + garbage.substr(0, 4096) + real.substr(4096 * 4)},
        {"another program's database", foreignDatabaseBytes(scratch)},
        // SQLite would take these for empty databases and write over them.
        {"an empty file", ""},
        {"a single byte", "x"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        Log caseLog;
        caseLog.setEcho(false);
        std::string f = d.file("prefs.db");
        writeBytes(f, c.bytes);
        {
            auto s = openSqliteStore(f, caseLog);
            EXPECT_EQ(s->getInt("CoinGame", 0), 0);
            // The halved and scribbled files come from a store that had key1, so this shows the
            // new store starts empty and does not salvage part of the old one.
            EXPECT_FALSE(s->hasString("key1"));
            s->setInt("CoinGame", 6);
        }
        // Opening, writing and closing together may log just the one warning about the move.
        ASSERT_EQ(caseLog.lines().size(), 1u);
        const auto& line = caseLog.lines()[0];
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find(f + " is damaged"), std::string::npos) << line.text;

        auto aside = asideFilesIn(d.path);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(line.text.find("moved it to " + aside[0]), std::string::npos);
        // Compared inside EXPECT_TRUE so that a mismatch does not print whole binary files.
        EXPECT_TRUE(readBytes(aside[0]) == c.bytes) << "the damaged file was altered";

        // The fresh store is a real, lasting one.
        auto s = openSqliteStore(f, caseLog);
        EXPECT_EQ(s->getInt("CoinGame", 0), 6);
        EXPECT_EQ(caseLog.lines().size(), 1u);
    }
}

// Each open() result is dropped at once, which closes the store before the next line overwrites
// its file. Two moves this close together would clash if the new name came from the time in
// seconds alone.
TEST_F(StoreFile, EveryDamagedFileKeepsItsOwnNameEvenWithinOneSecond) {
    writeBytes(file, "first damaged file");
    open();
    writeBytes(file, "second damaged file");
    open();
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {readBytes(aside[0]), readBytes(aside[1])};
    // The order of the names need not follow the order of the damage, so the contents are sorted
    // before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged file", "second damaged file"}));
    EXPECT_EQ(problems().size(), 2u);
}

TEST_F(StoreFile, TheJournalOfADamagedFileGoesAsideWithIt) {
    {
        auto s = open();
        for (int i = 0; i < 200; ++i)
            s->setString("key" + std::to_string(i), std::string(100, 'k'));
    }
    // A writer killed mid-run leaves its journal beside the file.
    EXPECT_EXIT(
        {
            Log childLog;
            auto s = openSqliteStore(file, childLog);
            s->setInt("CoinGame", 42);
            raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    ASSERT_TRUE(fs::exists(file + "-wal"));
    const std::string journal = readBytes(file + "-wal");
    // Cuts the file to its first two pages, 8192 bytes, while the journal beside it stays whole.
    fs::resize_file(file, 2 * 4096);
    const std::string damaged = readBytes(file);

    auto s = open();
    EXPECT_EQ(s->getInt("CoinGame", 0), 0);
    // Would fail if the old journal were left in place and replayed into the fresh store.
    EXPECT_FALSE(s->hasString("key1"));
    s->setInt("bestScore", 9);
    s.reset();
    EXPECT_EQ(integrityOf(file), "ok");
    EXPECT_EQ(open()->getInt("bestScore", 0), 9);
    auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(readBytes(aside[0]) == damaged);
    EXPECT_TRUE(readBytes(aside[0] + "-wal") == journal);
    EXPECT_EQ(problems().size(), 1u) << problems().back();
}

// Several processes (a game and `chomp prefs`, say) start together on a damaged store: one
// of them moves it aside and makes the fresh store, the others open that one.
TEST_F(StoreFile, ProcessesStartingAtOnceReplaceADamagedStoreOnceAndKeepEveryWrite) {
    // The outcome depends on timing, so the race is run 12 times, each in a new folder.
    constexpr int kTrials = 12, kProcesses = 4;
    for (int t = 0; t < kTrials; ++t) {
        SCOPED_TRACE("trial " + std::to_string(t));
        TempDir d;
        const std::string f = d.file("prefs.db");
        writeBytes(f, "not a store " + std::string(600, char('a' + t)));
        // A starting gate: the children block reading a pipe nobody writes to, and closing its
        // last write end lets them all go at once.
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // Without this the child's own copy of the write end would keep the pipe open and
                // its read would not return.
                close(go[1]);
                char c;
                (void)!read(go[0], &c, 1);  // returns when the parent closes its end
                Log childLog;
                childLog.setEcho(false);
                auto s = openSqliteStore(f, childLog);
                s->setInt("p" + std::to_string(p), p);
                // persistent() is checked as well, because a store that had fallen back to memory
                // would also return the value just written.
                _exit(s->persistent() && s->getInt("p" + std::to_string(p), -1) == p ? 0 : 1);
            }
            children.push_back(pid);
        }
        close(go[0]);
        // Opens the gate, so it has to come before the waits below; otherwise parent and children
        // would wait for each other.
        close(go[1]);
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(asideFilesIn(d.path).size(), 1u);
        auto s = openSqliteStore(f, log);
        for (int p = 0; p < kProcesses; ++p)
            EXPECT_EQ(s->getInt("p" + std::to_string(p), -1), p)
                << "an acknowledged write was lost";
        EXPECT_EQ(integrityOf(f), "ok");
    }
}

// A folder is not treated as a damaged store: it stays where it is, nothing is moved aside, and
// the values last only for the run.
TEST_F(StoreFile, AStoreThatCannotBeOpenedFallsBackToMemoryWithOneLine) {
    fs::create_directory(file);  // a folder where the file should be
    auto s = open();
    s->setInt("CoinGame", 2);
    EXPECT_EQ(s->getInt("CoinGame", 0), 2);
    EXPECT_FALSE(s->persistent());
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_NE(problems()[0].find("cannot open " + file), std::string::npos) << problems()[0];
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(asideFiles().empty());
}

// Runs in a child that cannot grow files past a limit, as on a full disk.
[[noreturn]] void writePastAFullDisk(const std::string& file) {
    // The echo is left on here, unlike in the other helpers, because the caller matches the error
    // line in this child's stderr.
    Log childLog;
    auto s = openSqliteStore(file, childLog);
    s->setInt("CoinGame", 7);
    // Going past the size limit raises SIGXFSZ, which kills the process by default; ignored, the
    // write fails with an error the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    // 256 KiB leaves room for small writes, while the 2 MiB value below is eight times too large.
    // It is set after the open and the first write, so those succeed normally.
    rlimit limit{256 * 1024, 256 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Each failed check overwrites the code, so the exit status names the last one that failed,
    // and 0 means all of them passed.
    int code = 0;
    if (s->setString("big", std::string(2 << 20, 'x'))) code = 2;
    // Kept for the run and said, not dropped.
    if (s->getString("big", "absent").size() != size_t(2 << 20)) code = 3;
    if (s->savingProblem().empty()) code = 7;
    if (s->getInt("CoinGame", 0) != 7) code = 4;
    if (!s->setInt("CoinGame", 8)) code = 5;  // small writes still fit, past the kept one
    if (s->getInt("CoinGame", 0) != 8) code = 5;
    if (childLog.lines().size() != 1) code = 6;
    _exit(code);
}

TEST_F(StoreFile, AWriteThatCannotBeSavedLogsOneLineAndLosesNothingElse) {
    EXPECT_EXIT(writePastAFullDisk(file), ::testing::ExitedWithCode(0),
                "\\[error\\] store: could not save \"big\"");
    // The limit applied only to the child. Here the later small write is on disk, while the big
    // value, held only in the child's memory, is gone.
    auto s = open();
    EXPECT_EQ(s->getInt("CoinGame", 0), 8);
    EXPECT_FALSE(s->hasString("big"));
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(integrityOf(file), "ok");
}

TEST(DefaultDataDir, FollowsXdgDataHomeThenHomeAndCreatesTheFolder) {
    TempDir d;
    // Copied into strings because setenv may invalidate the pointer getenv returned. The
    // environment is shared by the whole process, so the checks use EXPECT and not ASSERT, which
    // would return before the values are put back.
    std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_DATA_HOME", d.file("xdg").c_str(), 1);
    EXPECT_EQ(defaultDataDir(), d.file("xdg") + "/chomp");
    EXPECT_TRUE(fs::is_directory(d.file("xdg") + "/chomp"));
    // XDG_DATA_HOME wins while it is set, so it has to go before HOME can be tested.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", d.file("home").c_str(), 1);
    EXPECT_EQ(defaultDataDir(), d.file("home") + "/.local/share/chomp");
    EXPECT_TRUE(fs::is_directory(d.file("home") + "/.local/share/chomp"));
    if (oldXdg.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
}  // namespace chomp::test
