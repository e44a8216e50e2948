// A recording carried by a link: base64url both ways, the link's text as a player pastes it,
// and what is refused with one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/share_link.hpp"

namespace chomp {
namespace {

TEST(ShareLink, RecordingsGoThereAndBack) {
    // RFC 4648's vectors in the URL alphabet, and every byte value.
    struct Case {
        std::string bytes, text;
    } cases[] = {{"", ""},          {"f", "Zg"},         {"fo", "Zm8"},
                 {"foo", "Zm9v"},   {"foob", "Zm9vYg"},  {"fooba", "Zm9vYmE"},
                 {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "-_8"}};
    for (const Case& c : cases) {
        EXPECT_EQ(base64urlEncode(c.bytes), c.text);
        EXPECT_EQ(base64urlDecode(c.text), c.bytes) << c.text;
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    EXPECT_EQ(base64urlDecode(base64urlEncode(all)), all);

    std::string link = shareLink("https://example.org/chomp/?seed=3#old", all);
    EXPECT_EQ(link.rfind("https://example.org/chomp/?seed=3#replay=", 0), 0u) << link;
    std::string bytes, why;
    EXPECT_TRUE(isShareLink(link));
    ASSERT_TRUE(readReplaySource(link + "\r\n", bytes, why)) << why;  // pasted with its line end
    EXPECT_EQ(bytes, all);
}

TEST(ShareLink, DamagedLinksAndMissingFilesAreRefusedWithOneLine) {
    for (const char* bad : {"Zm9v!", "Zm9vY", "Zm9=", "Zh", "Zm9vYh"})  // stray bits must be 0
        EXPECT_FALSE(base64urlDecode(bad).has_value()) << bad;
    std::string bytes, why;
    EXPECT_FALSE(readReplaySource("https://x/#replay=", bytes, why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    EXPECT_FALSE(readReplaySource("https://x/#replay=" + std::string(400000, 'A'), bytes, why));
    EXPECT_FALSE(readReplaySource("/no/such/recording", bytes, why));
    EXPECT_EQ(why, "/no/such/recording: no such file");
    auto file = std::filesystem::temp_directory_path() / "chomp-share-link-test.replay";
    std::ofstream(file, std::ios::binary) << "CHOMP\x01";
    ASSERT_TRUE(readReplaySource(file.string(), bytes, why)) << why;
    EXPECT_EQ(bytes, "CHOMP\x01");
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace chomp
