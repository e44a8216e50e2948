/*
 * Checks the wrapper that keeps a text journal of writes while passing them on to an SQLite store.
 * One test makes four writes, reads values back through the wrapper and compares the whole
 * journal, where keys and strings stand in hex and integers in decimal.
 */
#include "platform/store/write_journal.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/log.hpp"
#include "store/temp_dir.hpp"

namespace chomp::test {
namespace {

std::string readAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WriteJournal, EachWriteIsAnnouncedBeforeAndAfterAndReadsPassThrough) {
    TempDir dir;
    Log log;
    log.setEcho(false);
    std::string error, file = dir.file("journal.txt");
    auto store = journalStoreWrites(openSqliteStore(dir.file("prefs.db"), log), file, error);
    ASSERT_TRUE(store) << error;
    store->setInt("CoinGame", 41);
    // The line break is why hex matters: the value becomes 5a6fc3ab0a and cannot split a journal
    // line.
    store->setString("yourName", "Zo\xc3\xab\n");
    store->deleteKey("x");
    store->setInts({{"a", 1}, {"b", -2}});
    EXPECT_EQ(store->getInt("CoinGame"), 41);
    EXPECT_EQ(store->getInt("b"), -2);
    EXPECT_EQ(store->getString("yourName"), "Zo\xc3\xab\n");
    // The reads add no lines. The store is still open here, so its lines must already have reached
    // the file.
    EXPECT_EQ(readAll(file),
              "begin int 436f696e47616d65 41\n"
              "done int 436f696e47616d65 41\n"
              "begin string 796f75724e616d65 5a6fc3ab0a\n"
              "done string 796f75724e616d65 5a6fc3ab0a\n"
              "begin delete 78\n"
              "done delete 78\n"
              "begin ints 61 1 62 -2\n"
              "done ints 61 1 62 -2\n");

    // A journal that cannot be opened is one error, and the store is not wrapped.
    auto none = journalStoreWrites(openSqliteStore(":memory:", log), dir.file("no/such/j"), error);
    EXPECT_FALSE(none);
    EXPECT_NE(error.find("cannot open the store journal"), std::string::npos) << error;
}

}  // namespace
}  // namespace chomp::test
