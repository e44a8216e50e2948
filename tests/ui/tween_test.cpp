/*
 * Steps scale tweens with fixed frame times and checks the object's scale after each stretch:
 * first when a tween lands, then how it eases, pauses, gets replaced and handles a zero duration.
 */
#include <cmath>

#include "ui_fixture.hpp"

namespace chomp::test {
namespace {

TEST_F(UiFixture, ScaleTweenLandsExactlyOnTimeWhateverTheFrameRate) {
    struct Case {
        float duration, dt;
    };
    for (Case c : {Case{0.3f, 0.1f}, Case{0.3f, 1.0f / 60}, Case{1.0f, 0.05f}, Case{0.25f, 0.02f},
                   Case{0.3f, 0.07f}}) {
        SCOPED_TRACE(testing::Message() << c.duration << " s at " << c.dt);
        auto* o = engine.createObject("page");
        Tween::scaleTo(o, Vec3(1.2f), c.duration);
        // The small subtraction keeps a rounding error in the quotient from adding a frame: 0.3 s
        // at 0.1 s gives 3 frames, while 0.3 s at 0.07 s is 4.29 and gives 5.
        int due = int(std::ceil(c.duration / c.dt - 1e-4));
        for (int i = 1; i < due; ++i) {
            frame(c.dt);
            EXPECT_GT(o->localScale().x, 1.0f);
            EXPECT_LT(o->localScale().x, 1.2f);
        }
        frame(c.dt);
        EXPECT_EQ(o->localScale(), Vec3(1.2f));
        frames(3, c.dt);
        EXPECT_EQ(o->localScale(), Vec3(1.2f));
    }
}

TEST_F(UiFixture, ScaleTweenEasesOutFollowsGameTimeAndIsReplacedByANewOne) {
    auto* o = engine.createObject("page");
    Tween::scaleTo(o, Vec3(2), 1.0f);
    frames(5, 0.1f);
    float half = o->localScale().x;
    EXPECT_GT(half, 1.5f) << "ease out: past half way at half time";

    engine.time().timeScale = 0;  // paused: game time stands still, and so does the tween
    frames(5, 0.1f);
    EXPECT_EQ(o->localScale().x, half);
    engine.time().timeScale = 1;

    Tween::scaleTo(o, Vec3(1), 0.2f);  // replaces the running one, from where it is
    frame(0.1f);
    EXPECT_LT(o->localScale().x, half);
    frame(0.1f);
    EXPECT_EQ(o->localScale(), Vec3(1));
    frames(10, 0.1f);
    EXPECT_EQ(o->localScale(), Vec3(1)) << "the old tween is gone";
    int tweens = 0;
    // Two calls have been made and both tweens have run out, yet one component is left.
    for (auto& c : o->components()) tweens += dynamic_cast<ScaleTween*>(c.get()) != nullptr;
    EXPECT_EQ(tweens, 1);

    // No frame runs before the check, so the call itself must set the scale.
    Tween::scaleTo(o, Vec3(3), 0);
    EXPECT_EQ(o->localScale(), Vec3(3)) << "no duration: at once";
    Tween::scaleTo(nullptr, Vec3(1), 1);  // nothing to animate, no harm
}

}  // namespace
}  // namespace chomp::test
