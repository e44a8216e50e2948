// Text in every script through the platform's text stack and the fonts the set-up installs:
// clusters, directions, no missing glyph, and names that fit their rows.
#include <gtest/gtest.h>

#include "platform/ui/font.hpp"
#include "platform/ui/text_segment.hpp"
#include "platform/ui/utf8.hpp"

namespace chomp::test {
namespace {

struct Fonts : ::testing::Test {
    FontSet fonts;
    bool loaded = fonts.load(FontSet::defaultCandidates(""));
};

#define NEED_FONT() \
    if (!loaded) GTEST_SKIP() << "DejaVu Sans is not installed"

TEST_F(Fonts, EveryScriptIsShapedWithItsClustersAndDirectionAndNoGlyphMissing) {
    NEED_FONT();
    struct Case {
        const char* script;
        const char* text;
        size_t clusters;
        bool rtl;
        bool colour;  // emoji keep their own colours
    };
    const Case cases[] = {
        {"Latin, combining marks", "Zoe\u0308 Cafe\u0301 n\u0303", 10, false, false},
        {"Cyrillic", "Привет", 6, false, false},
        {"Greek", "Γειά σου", 8, false, false},
        {"Arabic", "مرحبا", 5, true, false},
        {"Hebrew", "שָׁלוֹם", 4, true, false},
        {"Devanagari", "भारत", 3, false, false},
        {"Thai", "สวัสดี", 4, false, false},
        {"Chinese", "山田太郎", 4, false, false},
        {"Japanese", "すずきハナコ", 6, false, false},
        {"Korean", "김민준", 3, false, false},
        {"emoji, skin tones", "👍🏽👋🏿", 2, false, true},
        {"emoji, joined", "👩‍💻👨‍👩‍👧‍👦🏳️‍🌈", 3, false, true},
        {"emoji, flag and keycap", "🇯🇵1️⃣", 2, false, true},
        {"mixed, left to right first", "Zoë 山田 🦈", 8, false, true},
        {"mixed, Arabic with digits", "علي 2024", 8, true, false},
        {"mixed, Hebrew in Latin", "Hi שלום!", 8, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(graphemes::count(c.text), c.clusters);
        const FontSet::Layout& l = fonts.layout(c.text, false, 32, 2);
        ASSERT_EQ(l.lines.size(), 1u);
        const FontSet::Line& line = l.lines[0];
        EXPECT_EQ(line.bounds.size(), c.clusters + 1);
        EXPECT_EQ(line.rtl, c.rtl);
        EXPECT_GT(line.width, 10.0f * float(c.clusters));
        ASSERT_FALSE(line.quads.empty());
        EXPECT_EQ(line.quads.size(), c.colour ? 2u : 1u) << "one quad, and one of emoji colours";
        // The caret starts at the paragraph's start, and stays on the line.
        EXPECT_NEAR(line.carets.front(), c.rtl ? line.width : 0, 0.5f);
        for (float x : line.carets) {
            EXPECT_GE(x, -0.5f);
            EXPECT_LE(x, line.width + 0.5f);
        }
        auto missing = fonts.takeMissing();
        EXPECT_TRUE(missing.empty())
            << "U+" << std::hex << unsigned(missing.empty() ? 0 : missing[0]);
    }
}

TEST_F(Fonts, ShapingJoinsArabicAndMarksSitOnTheirLetters) {
    NEED_FONT();
    // Joined Arabic is narrower than its letters drawn apart; a combining mark adds no width.
    float joined = fonts.lineWidth("بببب", false, 40);
    float apart = fonts.lineWidth("ب ب ب ب", false, 40) - 3 * fonts.lineWidth(" ", false, 40);
    EXPECT_LT(joined, apart * 0.9f);
    EXPECT_NEAR(fonts.lineWidth("e\u0301", false, 40), fonts.lineWidth("e", false, 40), 0.5f);
    // The game's font draws Latin as it always has: DejaVu Sans's advance for "W" at 100 px.
    EXPECT_NEAR(fonts.lineWidth("W", false, 100), 98.9f, 0.5f);
}

TEST_F(Fonts, AGlyphNoFontHasIsABoxReportedOncePerCodePoint) {
    NEED_FONT();
    const char* text = "a\U0010FFFDb\U0010FFFD";
    const FontSet::Layout& l = fonts.layout(text, false, 32, 0);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].quads.size(), 1u);
    EXPECT_GT(l.lines[0].width, fonts.lineWidth("ab", false, 32) + 20) << "the boxes take room";
    EXPECT_EQ(fonts.takeMissing(), std::vector<char32_t>{0x10FFFD});
    fonts.layout("\U0010FFFD again", true, 20, 0);
    EXPECT_TRUE(fonts.takeMissing().empty());
}

TEST_F(Fonts, TextThatMustFitShrinksToAReadableSizeThenEndsInAnEllipsis) {
    NEED_FONT();
    const float px = 40, room = 300;
    // Short enough: drawn as it is.
    const FontSet::Fitted& ann = fonts.fit("Ann", false, px, room, 0.6f);
    EXPECT_EQ(ann.scale, 1);
    EXPECT_EQ(ann.text, "Ann");
    // A little too wide: smaller, all of it.
    std::string name = "Christopher Robin";
    const FontSet::Fitted& chris = fonts.fit(name, false, px, room, 0.6f);
    EXPECT_LT(chris.scale, 1);
    EXPECT_GE(chris.scale, 0.6f);
    EXPECT_EQ(chris.text, name);
    EXPECT_LE(fonts.lineWidth(name, false, px * chris.scale), room + 0.5f);
    // Far too wide (a name of 10,000 letters): the readable size, cut between clusters with
    // an ellipsis, never nothing.
    for (std::string longName :
         {std::string(10000, 'W'), std::string("👩‍💻") + std::string(40, 'x'),
          std::string("مرحبا بالعالم مرحبا بالعالم مرحبا بالعالم")}) {
        const FontSet::Fitted& f = fonts.fit(longName, false, px, room, 0.6f);
        EXPECT_FLOAT_EQ(f.scale, 0.6f);
        EXPECT_TRUE(f.cut);
        EXPECT_TRUE(f.text.ends_with("\xE2\x80\xA6"));
        EXPECT_GT(graphemes::count(f.text), 5u);
        EXPECT_EQ(longName.compare(0, f.text.size() - 3, f.text, 0, f.text.size() - 3), 0)
            << "a start of the name, whole clusters";
        EXPECT_LE(fonts.lineWidth(f.text, false, px * f.scale), room + 0.5f);
    }
}

TEST(Graphemes, CountAndStepWholeCharactersOnAnyBytes) {
    std::string s = "e\u0301👍🏽a";
    auto b = graphemes::bounds(s);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(graphemes::next(s, 0), 3u);
    EXPECT_EQ(graphemes::next(s, 3), 11u);
    EXPECT_EQ(graphemes::prev(s, 11), 3u);
    EXPECT_EQ(graphemes::floor(s, 5), 3u);
    EXPECT_EQ(graphemes::offsetOf(s, 2), 11u);
    EXPECT_EQ(graphemes::count(""), 0u);
    // Bad bytes are one cluster each, never joined to what follows.
    EXPECT_EQ(graphemes::count("a\xFF\xC0"
                               "b\xE2\x82"),
              6u);
    EXPECT_EQ(utf8::oneLine("Ann\nLee\tX\x7F"
                            "\xFF"),
              "Ann Lee X \xEF\xBF\xBD");
}

}  // namespace
}  // namespace chomp::test
