// The settings file beside the store: sound on by default, a change lasts, a bad file is kept
// aside and never stops the game.
#include "platform/store/settings.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/log.hpp"
#include "temp_dir.hpp"

namespace chomp::test {
namespace {

TEST(Settings, SoundIsOnUntilTurnedOffAndTheChoiceLasts) {
    TempDir dir;
    Log log;
    log.setEcho(false);
    std::string file = dir.file("settings.json");
    {
        Settings s(file, log);
        EXPECT_TRUE(s.soundOn());
        EXPECT_FALSE(std::filesystem::exists(file));  // nothing written until a change
        s.setSoundOn(false);
    }
    EXPECT_EQ(readBytes(file), "{\"sound\":false}\n");
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
    EXPECT_FALSE(Settings(file, log).soundOn());
    EXPECT_TRUE(Settings("", log).soundOn());  // in memory only
    EXPECT_TRUE(log.lines().empty());
}

TEST(Settings, AFileThatIsNotSettingsIsMovedAsideAndTheDefaultsApply) {
    for (const char* bad : {"{\"sound\": 0}", "[true]", "{\"sound\": tr", ""}) {
        SCOPED_TRACE(bad);
        TempDir dir;
        Log log;
        log.setEcho(false);
        std::string file = dir.file("settings.json");
        std::ofstream(file) << bad;
        Settings s(file, log);
        EXPECT_TRUE(s.soundOn());
        EXPECT_EQ(readBytes(file + ".damaged"), bad);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
        EXPECT_NE(log.lines()[0].text.find("moved aside"), std::string::npos);
        s.setSoundOn(false);
        EXPECT_FALSE(Settings(file, log).soundOn());
    }
}

}  // namespace
}  // namespace chomp::test
