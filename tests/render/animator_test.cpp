/*
 * Checks how an Animator turns the parts it names while a bool parameter is on, and how it brings
 * them back once the flag is cleared. Each test loads a small JSON scene, sets flags through
 * setBool, lets the fixture run some frames and then reads the parts' local rotation or forward
 * vector. Poses are read only after frames have run, since those carry the motion. Names in
 * "parts" are matched to objects below the Animator's own.
 */
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "fixture.hpp"
#include "platform/core/math_glm.hpp"

namespace chomp::test {
namespace {

struct Animators : RenderFixture {
    // Unsigned turn away from the identity rotation, in degrees. It reads 0 at rest only for parts
    // whose rest rotation is identity, and it can't tell which way a part swings.
    static float angle(GameObject* o) {
        return glm::degrees(glm::angle(toGlm(o->localRotation())));
    }
};

TEST_F(Animators, TheBiteFlagOpensAndClosesTheJawAndItSettlesWhenCleared) {
    load(
        R"({"objects": [{"name": "Shark", "components": [{"type": "Animator", "clip": "open", "parameter": "isAttackNew", "parts": ["jaw"]}],
             "children": [{"name": "body", "children": [{"name": "jaw"}]}]}]})");
    GameObject* shark = engine.find("Shark");
    GameObject* jaw = engine.find("Shark/body/jaw");
    auto* anim = shark->getComponent<Animator>();
    frames(30);
    EXPECT_NEAR(angle(jaw), 0, 1e-3) << "closed while the flag is off";

    anim->setBool("isAttackNew", true);
    EXPECT_TRUE(anim->getBool("isAttackNew"));
    float widest = 0;
    int closings = 0;
    float last = 0;
    for (int i = 0; i < 120; ++i) {  // two seconds: several bites at 3 a second
        frames(1);
        float a = angle(jaw);
        widest = std::max(widest, a);
        // Counts only the step from above 5 degrees to 5 or below: 12 then 3 counts once, and 3
        // then 1 does not. At 60 frames a second a bite takes 20 frames, so about six fit in and
        // four leave room.
        if (last > 5 && a <= 5) ++closings;
        last = a;
    }
    EXPECT_GT(widest, 25) << "opens wide";
    EXPECT_LE(widest, anim->amplitude + 1e-3);
    EXPECT_GE(closings, 4) << "and closes again, over and over";
    anim->setBool("isAttackNew", false);
    frames(30);
    EXPECT_NEAR(angle(jaw), 0, 1e-3) << "settles closed";
    EXPECT_FALSE(anim->getBool("isAttackNew"));
}

TEST_F(Animators, TheJawOpensDownwardFromItsOwnRestPose) {
    load(
        R"({"objects": [{"name": "Shark", "components": [{"type": "Animator", "parameter": "isAttackNew", "parts": ["jaw"]}],
             "children": [{"name": "jaw", "rotation": [0, 90, 0]}]}]})");
    GameObject* jaw = engine.find("Shark/jaw");
    // Taken before any frame runs, while the jaw still has the rotation the scene gave it.
    Quat rest = jaw->localRotation();
    auto* anim = engine.find("Shark")->getComponent<Animator>();
    anim->setBool("isAttackNew", true);
    frames(6);  // a sixth of a second: partly open
    EXPECT_LT(jaw->forward().y, -0.05f);
    EXPECT_GT(jaw->forward().x, 0.5f) << "still faces its own way";
    anim->setBool("isAttackNew", false);
    frames(30);
    // q and -q are the same rotation, so the absolute dot product is compared with 1.
    EXPECT_NEAR(std::fabs(glm::dot(toGlm(jaw->localRotation()), toGlm(rest))), 1, 1e-5);
}

TEST_F(Animators, WalkingSwingsTheLimbsAgainstEachOtherAndAPauseFreezesThem) {
    load(
        R"({"objects": [{"name": "stickmanEnemy", "components": [{"type": "Animator", "clip": "swing", "parameter": "isWalking",
             "parts": ["legL", "legR", "armL", "armR"], "directions": [1, -1, -1]}],
             "children": [{"name": "legL"}, {"name": "legR"}, {"name": "armL"}, {"name": "armR"}]}]})");
    auto* anim = engine.find("stickmanEnemy")->getComponent<Animator>();
    GameObject* legL = engine.find("stickmanEnemy/legL");
    GameObject* legR = engine.find("stickmanEnemy/legR");
    GameObject* armL = engine.find("stickmanEnemy/armL");
    anim->setBool("isAttackNew", true);  // not this clip's flag
    frames(10);
    EXPECT_NEAR(angle(legL), 0, 1e-3);
    anim->setBool("isWalking", true);
    frames(12);
    // The height of the forward vector keeps the sign of the swing, which angle() loses.
    float zl = legL->forward().y, zr = legR->forward().y, za = armL->forward().y;
    EXPECT_GT(std::fabs(zl), 0.1f);
    EXPECT_NEAR(zl, -zr, 1e-4) << "legs swing opposite ways";
    EXPECT_NEAR(za, zr, 1e-4) << "an arm goes with the other leg";
    EXPECT_NEAR(engine.find("stickmanEnemy/armR")->forward().y, zl, 1e-4)
        << "a part without a direction turns the plain way";
    Quat held = legL->localRotation();
    engine.time().timeScale = 0;
    frames(20);
    EXPECT_NEAR(std::fabs(glm::dot(toGlm(legL->localRotation()), toGlm(held))), 1, 1e-6)
        << "paused";
    engine.time().timeScale = 1;
    anim->setBool("isWalking", false);
    frames(30);
    EXPECT_NEAR(angle(legL), 0, 1e-3);
}

TEST_F(Animators, MissingOrDestroyedPartsAreSkipped) {
    load(
        R"({"objects": [{"name": "Rock", "components": [{"type": "Animator", "parameter": "isAttackNew", "parts": ["jaw"]}]},
                         {"name": "Shark", "components": [{"type": "Animator", "parameter": "isAttackNew", "parts": ["jaw"]}], "children": [{"name": "jaw"}]}]})");
    engine.find("Rock")->getComponent<Animator>()->setBool("isAttackNew", true);
    engine.find("Shark")->getComponent<Animator>()->setBool("isAttackNew", true);
    frames(5);
    // The jaw goes after five frames of use, unlike Rock's, which was never there.
    engine.destroy(engine.find("Shark/jaw"));
    frames(5);
    // The message is built only on failure, so lines()[0] is not read from an empty log.
    EXPECT_TRUE(engine.log().lines().empty()) << engine.log().lines()[0].text;
}

}  // namespace
}  // namespace chomp::test
