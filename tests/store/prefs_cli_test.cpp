#include "platform/store/prefs_cli.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/log.hpp"
#include "platform/store/store.hpp"
#include "store/temp_dir.hpp"

namespace chomp::test {
namespace {

using Args = std::vector<std::string>;

struct Prefs : ::testing::Test {
    TempDir dir;
    Log log;
    std::unique_ptr<Store> store;
    std::string out, err;
    Prefs() {
        log.setEcho(false);
        store = openSqliteStore(dir.file("prefs.db"), log);
    }
    int run(const Args& args) {
        std::ostringstream o, e;
        int rc = runPrefsCommand(args, *store, o, e);
        out = o.str();
        err = e.str();
        return rc;
    }
};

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
        if (s.rc == 0)
            EXPECT_EQ(err, "");
        else
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // What the commands wrote is what the game reads.
    EXPECT_EQ(store->getInt("bestScore", 0), INT32_MAX);
    EXPECT_EQ(store->getString("yourName", "You"), greek);
    EXPECT_EQ(store->getInt("CoinGame", 99), 99);
}

TEST_F(Prefs, BadUsageAndBadNumbersChangeNothing) {
    store->setInt("CoinGame", 5);
    store->setString("yourName", "Bob");
    const auto before = run({"list"}) == 0 ? out : "";
    struct Case {
        Args args;
        std::string errHas;
    };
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
    EXPECT_EQ(before, "CoinGame int 5\nyourName string Bob\n");
}

}  // namespace
}  // namespace chomp::test
