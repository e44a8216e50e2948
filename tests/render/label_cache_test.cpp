// Which text quads the renderer keeps the finished colours of, and where.
#include "platform/render/label_cache.hpp"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace chomp {
namespace {

// Six vertices as the interface builds a quad: p0 bottom left, p1 top right, uv0 the top left
// of the picture.
std::vector<UiVertex> quad(Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Vec4 col = Vec4(1),
                           Vec4 outline = Vec4(0, 0, 0, 1)) {
    UiVertex bl{{p0.x, p0.y}, {uv0.x, uv1.y}, col, outline};
    UiVertex br{{p1.x, p0.y}, {uv1.x, uv1.y}, col, outline};
    UiVertex tr{{p1.x, p1.y}, {uv1.x, uv0.y}, col, outline};
    UiVertex tl{{p0.x, p1.y}, {uv0.x, uv0.y}, col, outline};
    return {bl, br, tr, bl, tr, tl};
}

TEST(KeptText, OnlyQuadsShowingTheirTexelsOneToAPixelOnWholePixelsAreKept) {
    const Vec2 uv0(16.0f / 1024, 32.0f / 1024), uv1(56.0f / 1024, 52.0f / 1024);  // 40 x 20
    TexelRect t;
    ASSERT_TRUE(exactTextQuad(quad({100, 200}, {140, 220}, uv0, uv1).data(), 1024, 1024, t));
    EXPECT_EQ(std::tie(t.x, t.y, t.w, t.h), std::make_tuple(16, 32, 40, 20));
    // Off the screen's left edge is fine: the pixels still fall on texel centres.
    EXPECT_TRUE(exactTextQuad(quad({-10, 200}, {30, 220}, uv0, uv1).data(), 1024, 1024, t));
    struct Case {
        const char* what;
        std::vector<UiVertex> v;
    };
    std::vector<Case> refused = {
        {"half a pixel across", quad({100.5f, 200}, {140.5f, 220}, uv0, uv1)},
        {"drawn larger than its texels", quad({100, 200}, {141, 220}, uv0, uv1)},
        {"drawn smaller", quad({100, 200}, {140, 219}, uv0, uv1)},
        {"mirrored", quad({100, 200}, {140, 220}, {uv1.x, uv0.y}, {uv0.x, uv1.y})},
        {"upside down", quad({100, 200}, {140, 220}, {uv0.x, uv1.y}, {uv1.x, uv0.y})},
        {"between texels",
         quad({100, 200}, {140, 220}, uv0 + Vec2(0.5f / 1024, 0), uv1 + Vec2(0.5f / 1024, 0))},
    };
    auto shaded = quad({100, 200}, {140, 220}, uv0, uv1);
    shaded[2].color = Vec4(1, 0, 0, 1);
    shaded[4].color = shaded[2].color;
    refused.push_back({"colour across it", shaded});
    auto sheared = quad({100, 200}, {140, 220}, uv0, uv1);
    sheared[5].pos.x += 3;
    refused.push_back({"not a rectangle", sheared});
    auto apart = quad({100, 200}, {140, 220}, uv0, uv1);
    apart[3].pos.y += 1;
    refused.push_back({"two triangles apart", apart});
    for (auto& c : refused) EXPECT_FALSE(exactTextQuad(c.v.data(), 1024, 1024, t)) << c.what;
}

struct KeptTextCache : ::testing::Test {
    LabelCache cache;
    PicturePtr page = std::make_shared<Picture>();
    const Vec4 white{1}, black{0, 0, 0, 1};
    bool find(TexelRect r, LabelCache::Place& p, Vec4 col = Vec4(1)) {
        return cache.find(page, r, col, black, p);
    }
};

TEST_F(KeptTextCache, ALineIsKeptFromItsSecondFrameAndDrawnIntoTheCacheOnce) {
    LabelCache::Place p, again;
    EXPECT_FALSE(find({0, 0, 60, 20}, p)) << "a line seen once is drawn as before";
    cache.endFrame();
    ASSERT_TRUE(find({0, 0, 60, 20}, p));
    EXPECT_TRUE(p.render);
    // The same line twice in a frame (two rivals of one level) shares its texels.
    ASSERT_TRUE(find({0, 0, 60, 20}, again));
    EXPECT_FALSE(again.render);
    EXPECT_EQ(std::tie(again.x, again.y), std::tie(p.x, p.y));
    cache.endFrame();
    ASSERT_TRUE(find({0, 0, 60, 20}, again));
    EXPECT_FALSE(again.render);
    EXPECT_EQ(std::tie(again.x, again.y), std::tie(p.x, p.y));
    // Another colour, other texels of the page, or the page drawn over are other lines.
    for (int i = 0; i < 3; ++i) {
        Vec4 col = i == 0 ? Vec4(1, 1, 0, 1) : white;
        TexelRect r = i == 1 ? TexelRect{60, 0, 60, 20} : TexelRect{0, 0, 60, 20};
        if (i == 2) ++page->rewrites;
        LabelCache::Place q;
        EXPECT_FALSE(find(r, q, col)) << i;
        cache.endFrame();
        ASSERT_TRUE(find(r, q, col)) << i;
        EXPECT_TRUE(q.render) << i;
        EXPECT_NE(std::tie(q.x, q.y), std::tie(p.x, p.y)) << i;
        cache.endFrame();
    }
    // A line too large for the cache is drawn as before.
    EXPECT_FALSE(find({0, 0, LabelCache::kWidth, 20}, p));
    cache.endFrame();
    EXPECT_FALSE(find({0, 0, LabelCache::kWidth, 20}, p));
}

TEST_F(KeptTextCache, AFullCacheGrowsThenStartsOverNoMoreOftenThanItsLimit) {
    // Frames of lines 200 x 30 (line i of the atlas at its own texels): a shelf holds five,
    // so a cache 1024 high holds 33 shelves, 165 lines.
    std::vector<LabelCache::Place> places;
    auto frame = [&](int from, int to) {
        int restarts = 0;
        for (;;) {
            places.clear();
            for (int i = from; i < to; ++i) {
                LabelCache::Place p;
                if (find({(i % 5) * 200, (i / 5) * 30, 200, 30}, p)) places.push_back(p);
            }
            if (!cache.takeRestart()) break;
            ++restarts;
        }
        cache.endFrame();
        return restarts;
    };
    frame(0, 150);
    EXPECT_TRUE(places.empty());
    EXPECT_EQ(frame(0, 150), 3) << "128 to 1024 rows in three steps";
    EXPECT_EQ(cache.height(), LabelCache::kMaxHeight);
    ASSERT_EQ(places.size(), 150u);
    std::set<std::pair<int, int>> at;
    for (auto& p : places) {
        EXPECT_TRUE(p.render);
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x + 200, LabelCache::kWidth);
        EXPECT_LE(p.y + 30, LabelCache::kMaxHeight);
        at.insert({p.x, p.y});
    }
    EXPECT_EQ(at.size(), 150u) << "every line in a place of its own";
    EXPECT_EQ(frame(0, 150), 0);
    for (auto& p : places) EXPECT_FALSE(p.render);
    // More than fits: what is kept stays, the rest is drawn as before...
    frame(0, 200);
    EXPECT_EQ(frame(0, 200), 0);
    EXPECT_EQ(places.size(), 165u);
    // ...and the cache starts over for the lines drawn now once its limit has passed.
    int restarts = 0;
    for (uint64_t f = 0; f < LabelCache::kRestartEvery + 10; ++f) {
        int r = frame(50, 250);
        restarts += r;
        if (r) {
            EXPECT_EQ(places.size(), 165u);
            for (auto& p : places) EXPECT_TRUE(p.render);
        }
    }
    EXPECT_EQ(restarts, 1);
}

}  // namespace
}  // namespace chomp
