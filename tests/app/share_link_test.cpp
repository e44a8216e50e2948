// A recording carried by a link: base64url both ways, the link's text as a player pastes it,
// and what is refused with one line.
#include "app/share_link.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace chomp {
namespace {

TEST(ShareLink, RecordingsGoThereAndBack) {
    // RFC 4648's vectors in the URL alphabet, and every byte value.
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "-_8"}};
    for (const Case& c : cases) {
        EXPECT_EQ(base64urlEncode(c.bytes), c.text);
        EXPECT_EQ(base64urlDecode(c.text), c.bytes) << c.text;
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    EXPECT_EQ(base64urlDecode(base64urlEncode(all)), all);

    std::string link = shareLink("https://example.org/chomp/?seed=3#old", all);
    EXPECT_EQ(link.rfind("https://example.org/chomp/#replay=", 0), 0u) << link;
    std::string bytes, why;
    EXPECT_TRUE(isShareLink(link));
    ASSERT_TRUE(linkedReplayBytes(link + "\r\n", bytes, why)) << why;  // pasted with its line end
    EXPECT_EQ(bytes, all);

    // A replay through a link comes back whole; the file's name is read as a file.
    Replay r;
    r.build = replayBuildId();
    r.seed = 77;
    r.store = {{"yourName", false, 0, "Ann"}};
    auto back = loadReplayFrom(shareLink("http://127.0.0.1:8080/", encodeReplay(r)));
    ASSERT_TRUE(std::holds_alternative<Replay>(back)) << std::get<std::string>(back);
    EXPECT_EQ(std::get<Replay>(back), r);
    auto file = std::filesystem::temp_directory_path() / "chomp-share-link-test.chrp";
    std::ofstream(file, std::ios::binary) << encodeReplay(r);
    back = loadReplayFrom(file.string());
    EXPECT_TRUE(std::holds_alternative<Replay>(back));
    std::filesystem::remove(file);
}

TEST(ShareLink, DamagedLinksAndMissingFilesAreRefusedWithOneLine) {
    for (const char* bad : {"Zm9v!", "Zm9vY", "Zm9=", "Zh", "Zm9vYh"})  // stray bits must be 0
        EXPECT_FALSE(base64urlDecode(bad).has_value()) << bad;
    std::string bytes, why;
    EXPECT_FALSE(linkedReplayBytes("https://x/#replay=", bytes, why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    EXPECT_FALSE(linkedReplayBytes("https://x/#replay=" + std::string(1500000, 'A'), bytes, why));
    // One line each: a damaged link, a link to something that is not a replay, no such file.
    for (const auto& [source, want] :
         {std::pair<std::string, std::string>{"https://x/#replay=Zm9v!",
                                              "the link: the link's recording is damaged"},
          {"https://x/#replay=Zm9vYmFy", "the link: "},
          {"/no/such/recording", "/no/such/recording: no such file"}}) {
        auto r = loadReplayFrom(source);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << source;
        const std::string& line = std::get<std::string>(r);
        EXPECT_EQ(line.rfind(want, 0), 0u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace chomp
