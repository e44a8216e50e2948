#include "fixture.hpp"
#include "platform/core/math_glm.hpp"
#include "platform/render/render_scene.hpp"

namespace chomp::test {
namespace {

using Cameras = RenderFixture;

// Normalised device coordinates of a world point: x right, y up, z depth (-1 near, 1 far).
Vec3 ndc(const Camera& c, Vec3 world, float aspect = 9.0f / 16.0f) {
    Vec4 clip = c.projection(aspect) * c.view() * Vec4(world, 1);
    return Vec3(clip) / clip.w;
}

TEST_F(Cameras, APointAheadIsInTheMiddleAndRightIsRightUpIsUp) {
    struct Case {
        Vec3 pos, euler;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},     {{10, 5, -20}, {0, 0, 0}},
        {{0, 30, -25}, {45, 0, 0}},  // the game's view: above and behind, looking down
        {{3, 1, 2}, {0, 90, 0}},    {{-4, 12, 8}, {30, 135, 0}},
    };
    for (const Case& k : cases) {
        Camera* c = camera(k.pos, k.euler);
        GameObject& o = c->gameObject();
        Vec3 ahead = o.position() + o.forward() * 10.0f;
        Vec3 p = ndc(*c, ahead);
        EXPECT_NEAR(p.x, 0, 1e-4);
        EXPECT_NEAR(p.y, 0, 1e-4);
        EXPECT_GT(p.z, -1);
        EXPECT_LT(p.z, 1);
        EXPECT_GT(ndc(*c, ahead + o.right()).x, 0.05f) << "camera's right shows on the right";
        EXPECT_GT(ndc(*c, ahead + o.up()).y, 0.05f) << "camera's up shows at the top";
        EXPECT_GT(ndc(*c, o.position() + o.forward() * 50.0f).z, p.z) << "farther is deeper";
        engine.destroy(&o);
        frames(1);
    }
}

TEST_F(Cameras, WorldAxesOnScreenForAnUnturnedCamera) {
    Camera* c = camera({0, 0, -10});
    EXPECT_GT(ndc(*c, {1, 0, 0}).x, 0) << "+x to the right when looking along +z";
    EXPECT_GT(ndc(*c, {0, 1, 0}).y, 0);
    // Turned a quarter to the right it looks along +x, with -z on its right.
    c->gameObject().setLocalEulerAngles({0, 90, 0});
    c->gameObject().setLocalPosition({-10, 0, 0});
    EXPECT_NEAR(ndc(*c, {0, 0, 0}).x, 0, 1e-4);
    EXPECT_GT(ndc(*c, {0, 0, -1}).x, 0);
}

TEST_F(Cameras, FieldOfViewAndClipPlanes) {
    Camera* c = camera({0, 0, 0});
    c->fieldOfView = 90;
    c->nearClip = 1;
    c->farClip = 100;
    // With 90 degrees a point one unit up at distance one sits on the top edge.
    EXPECT_NEAR(ndc(*c, {0, 1, 1}).y, 1, 1e-4);
    EXPECT_NEAR(ndc(*c, {0, 0, 1}).z, -1, 1e-4);
    EXPECT_NEAR(ndc(*c, {0, 0, 100}).z, 1, 1e-4);
    c->fieldOfView = 40;  // narrower: the same point leaves the screen
    EXPECT_GT(ndc(*c, {0, 1, 1}).y, 1);
    // Nonsense values still give a usable matrix.
    c->fieldOfView = 0;
    c->nearClip = -1;
    c->farClip = -5;
    Mat4 p = c->projection(0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
}

TEST_F(Cameras, TheMainCameraIsTheTaggedOneElseTheFirstSwitchedOn) {
    EXPECT_EQ(mainCamera(engine), nullptr);
    Camera* first = camera({0, 0, 0}, {}, "Untagged");
    Camera* second = camera({0, 0, 0}, {}, "Untagged");
    EXPECT_EQ(mainCamera(engine), first);
    first->gameObject().setActive(false);
    EXPECT_EQ(mainCamera(engine), second);
    Camera* tagged = camera({0, 0, 0});
    EXPECT_EQ(mainCamera(engine), tagged);
    engine.destroy(&tagged->gameObject());
    frames(1);
    EXPECT_EQ(mainCamera(engine), second);
}

}  // namespace
}  // namespace chomp::test
