// Counts that several writers touch, writes that cannot be saved, and stores that open only
// for reading: nothing acknowledged is lost, nothing unsaved is reported saved.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>

#include "platform/core/log.hpp"
#include "platform/store/store.hpp"
#include "platform/store/write_journal.hpp"
#include "store/temp_dir.hpp"

namespace chomp::test {
namespace {

namespace fs = std::filesystem;

TEST(Counts, AnAddStopsAtTheLimitsAndASpendTakesOnlyWhatThePurseHolds) {
    Log log;
    log.setEcho(false);
    auto s = openSqliteStore(":memory:", log);
    EXPECT_TRUE(s->addInt("c", 5));
    EXPECT_EQ(s->getInt("c", 0), 5) << "an absent count starts at 0";
    s->setInt("c", INT32_MAX - 1);
    s->addInt("c", 10);
    EXPECT_EQ(s->getInt("c", 0), INT32_MAX);
    s->setInt("c", INT32_MIN + 1);
    s->addInt("c", -10);
    EXPECT_EQ(s->getInt("c", 0), INT32_MIN);

    s->setInt("coins", 300);
    EXPECT_EQ(s->spendInt("coins", 301, {{"bought", 1}}), Store::Spend::TooLittle);
    EXPECT_FALSE(s->hasInt("bought"));
    EXPECT_EQ(s->spendInt("coins", 299, {{"bought", 1}}), Store::Spend::Done);
    EXPECT_EQ(s->getInt("coins", 0), 1);
    EXPECT_EQ(s->getInt("bought", 0), 1);
}

// Two processes count coins on one file, and a third spends while they do: every coin is
// there at the end, less what was spent.
TEST(Counts, TwoProcessesAddingToOneFileLoseNothing) {
    TempDir d;
    const std::string file = d.file("prefs.db");
    {
        Log log;
        openSqliteStore(file, log)->setInt("CoinGame", 1000);
    }
    constexpr int kEach = 400;
    std::vector<pid_t> kids;
    for (int p = 0; p < 3; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log log;
            log.setEcho(false);
            auto s = openSqliteStore(file, log);
            int ok = 0;
            if (p < 2)
                for (int i = 0; i < kEach; ++i) ok += s->addInt("CoinGame", 1);
            else
                for (int i = 0; i < 10; ++i)
                    ok += s->spendInt("CoinGame", 50, {{"Bought" + std::to_string(i), 1}}) ==
                          Store::Spend::Done;
            _exit(p < 2 ? (ok == kEach ? 0 : 1) : (ok == 10 ? 0 : 2));
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    Log log;
    EXPECT_EQ(openSqliteStore(file, log)->getInt("CoinGame", 0), 1000 + 2 * kEach - 10 * 50);
}

// A small filesystem of its own (tmpfs with a size), filled up while the store is open.
struct FullDisk : ::testing::Test {
    TempDir d{"chomp-full"};
    bool mounted = false;
    void SetUp() override {
        if (geteuid() != 0 ||
            mount("tmpfs", d.path.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0)
            GTEST_SKIP() << "cannot mount a small filesystem here (needs root): skipped";
        mounted = true;
    }
    void TearDown() override {
        if (mounted) umount2(d.path.c_str(), MNT_DETACH);
    }
    // Fills what is left with one file; removing it frees the disk again.
    void fill() {
        std::ofstream f(d.file("filler"), std::ios::binary);
        std::string block(4096, 'f');
        while (f.write(block.data(), block.size())) f.flush();
    }
    void unfill() { fs::remove(d.file("filler")); }
};

TEST_F(FullDisk, WritesAreKeptSaidAndSavedOnceThereIsRoom) {
    const std::string file = d.file("prefs.db"), journal = d.path.parent_path() / "j.txt";
    Log log;
    log.setEcho(false);
    std::string error;
    auto s =
        journalStoreWrites(openSqliteStore(file, log), journal + std::to_string(getpid()), error);
    ASSERT_TRUE(s) << error;
    s->setInt("CoinGame", 10);
    s->setString("filler", std::string(64 << 10, 'x'));  // the journal grows past what is left
    fill();
    int kept = 0;
    for (int i = 0; i < 40; ++i) kept += !s->addInt("CoinGame", 1);
    EXPECT_GT(kept, 0) << "the disk never filled up";
    EXPECT_EQ(s->getInt("CoinGame", 0), 50) << "kept coins still count in the run";
    EXPECT_EQ(s->savingProblem(), "the disk is full");
    unfill();
    EXPECT_TRUE(s->retryPending());
    EXPECT_EQ(s->savingProblem(), "");
    s.reset();
    {
        std::ifstream in(journal + std::to_string(getpid()));
        std::string line;
        int kepts = 0, dones = 0;
        while (std::getline(in, line)) {
            kepts += line.rfind("kept add", 0) == 0;
            dones += line.rfind("done", 0) == 0;
        }
        EXPECT_EQ(kepts, kept) << "a write that was only kept is never noted done";
        EXPECT_EQ(dones, 2 + 40 - kept);
    }
    fs::remove(journal + std::to_string(getpid()));
    EXPECT_EQ(openSqliteStore(file, log)->getInt("CoinGame", 0), 50);
}

TEST_F(FullDisk, AStoreThatCannotOpenForWritingShowsItsProgress) {
    const std::string file = d.file("prefs.db");
    Log log;
    log.setEcho(false);
    openSqliteStore(file, log)->setInt("CoinGame", 77);
    fill();
    auto s = openSqliteStore(file, log);
    EXPECT_EQ(s->getInt("CoinGame", 0), 77);
    EXPECT_FALSE(s->savingProblem().empty());
    unfill();
}

// Journal files that are not files: SQLite would wait on the FIFO or fail on the folder.
TEST(ReadOnlyStore, OddJournalFilesGiveTheProgressAndSayItCannotBeSaved) {
    for (const char* odd : {"-shm folder", "-wal fifo"}) {
        SCOPED_TRACE(odd);
        TempDir d;
        const std::string file = d.file("prefs.db");
        Log log;
        log.setEcho(false);
        {
            auto s = openSqliteStore(file, log);
            s->setInt("CoinGame", 12);
            s->setString("yourName", "Zoe");
        }
        const std::string suffix = std::string(odd).substr(0, 4);
        fs::remove(file + suffix);
        if (std::string(odd).find("folder") != std::string::npos)
            fs::create_directory(file + suffix);
        else
            ASSERT_EQ(mkfifo((file + suffix).c_str(), 0600), 0);
        auto s = openSqliteStore(file, log);
        EXPECT_EQ(s->getInt("CoinGame", 0), 12);
        EXPECT_EQ(s->getString("yourName"), "Zoe");
        EXPECT_FALSE(s->persistent());
        EXPECT_FALSE(s->savingProblem().empty());
        EXPECT_FALSE(s->addInt("CoinGame", 1)) << "nothing is said to be saved";
        EXPECT_EQ(s->getInt("CoinGame", 0), 13);
    }
}

// A header that says the file is of a later format to write (byte 18): SQLite opens it for
// reading only. The progress shows and nothing is reported saved.
TEST(ReadOnlyStore, AFileSQLiteMayOnlyReadShowsItsProgressAndKeepsWrites) {
    TempDir d;
    const std::string file = d.file("prefs.db");
    Log log;
    log.setEcho(false);
    {
        auto s = openSqliteStore(file, log);
        s->setInt("CoinGame", 31);
    }
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(18);
        f.put(char(3));
    }
    auto s = openSqliteStore(file, log);
    EXPECT_EQ(s->getInt("CoinGame", 0), 31);
    EXPECT_FALSE(s->addInt("CoinGame", 1));
    EXPECT_EQ(s->getInt("CoinGame", 0), 32);
    EXPECT_FALSE(s->savingProblem().empty());
}

}  // namespace
}  // namespace chomp::test
