// How the arena looks: random skins and light colours, and the see-through view that turns
// the edible object in front of the camera see-through and restores it once the view moves
// on. The camera of the fixture is turned toward one thing after another; each physics step
// casts the view's ray.
#include <gtest/gtest.h>

#include <map>

#include "app/harness.hpp"
#include "arena/random_light_colour.hpp"
#include "arena/random_skin.hpp"
#include "arena/see_through_camera.hpp"
#include "platform/render/render.hpp"
#include "read_file.hpp"
#include "state_of.hpp"

namespace chomp {
namespace {

using test::stateOf;
constexpr float kDt = 0.02f;  // one physics step per frame

const char* const kSkins[] = {"skins/red", "skins/blue", "skins/green", "skins/yellow"};

struct Look : ::testing::Test {
    std::unique_ptr<Harness> h;
    void SetUp() override {
        HarnessOptions o;
        o.assetsDir = test::kThreatsDir;
        h = std::make_unique<Harness>(o);
        h->loadJson(test::readFile(test::kThreatsDir + "/look.json"), "look.json");
        h->frames(1, kDt);
    }
    GameObject* find(const std::string& path) {
        GameObject* o = h->engine.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    MeshRenderer& mesh(const std::string& name) {
        return *find(name)->getComponent<MeshRenderer>();
    }
    SeeThroughCamera& view() { return *find("Cam")->getComponent<SeeThroughCamera>(); }
    // Turns the camera toward a point and steps one physics step.
    void lookAt(Vec3 p) {
        GameObject* cam = find("Cam");
        cam->setRotation(lookRotation(p - cam->position()));
        h->frames(1, kDt);
    }
    std::string hitName() {
        GameObject* o = view().hitObj.get();
        return o ? o->name() : "";
    }
};

enum class Seen { Untouched, SeeThrough, Normal };

// The look of an object: its own material made see-through, made normal again, or never
// given one.
Seen seen(MeshRenderer& m) {
    if (!m.hasMaterialInstance()) return Seen::Untouched;
    const Material& mat = m.drawnMaterial();
    if (mat.shader == int(ShaderKind::LitTransparent) && std::fabs(mat.color.a - 0.35f) < 1e-6f)
        return Seen::SeeThrough;
    EXPECT_EQ(mat.shader, int(ShaderKind::LitOpaque));
    EXPECT_EQ(mat.color, Color(1, 1, 1, 1));
    EXPECT_EQ(mat.floats.at("rim"), 0.2f);
    return Seen::Normal;
}

const char* seenName(Seen s) {
    return s == Seen::Untouched ? "untouched" : s == Seen::SeeThrough ? "see-through" : "normal";
}

TEST_F(Look, TheViewTurnsWhatBlocksItSeeThroughAndRestoresItAfter) {
    const Vec3 propA(0, 5, 10), propB(10, 5, 0), playerBody(-10, 5, 0), solidPlayer(0, 5, -10),
        ground(0, 0, 0.01f), sky(0, 100, 0.01f), stickman(7, 5, 7), gunman(7, 5, -7),
        bunker(-7, 5, 7), building(0, 12, 7);
    struct Step {
        const char* what;
        Vec3 at;
        const char* hit;  // hitObj afterwards, "" for none
        std::map<std::string, Seen> looks;
    };
    using S = Seen;
    const Step steps[] = {
        // The pickup's trigger volume in front of A does not stop the ray.
        {"prop A", propA, "PropA", {{"PropA", S::SeeThrough}, {"PropTwin", S::Untouched}}},
        {"prop A again", propA, "PropA", {{"PropA", S::SeeThrough}}},
        {"prop to prop", propB, "PropB", {{"PropA", S::Normal}, {"PropB", S::SeeThrough}}},
        // Through the player's (trigger) body to the wall behind it.
        {"to the player", playerBody, "", {{"PropB", S::Normal}}},
        {"prop A", propA, "PropA", {{"PropA", S::SeeThrough}}},
        {"to a solid player", solidPlayer, "", {{"PropA", S::Normal}}},
        {"prop B", propB, "PropB", {{"PropB", S::SeeThrough}}},
        {"to the ground", ground, "", {{"PropB", S::Normal}}},
        {"prop A", propA, "PropA", {{"PropA", S::SeeThrough}}},
        {"to nothing: it stays", sky, "PropA", {{"PropA", S::SeeThrough}}},
        {"to a stickman",
         stickman,
         "stickmanEnemy_0-0",
         {{"PropA", S::Normal}, {"stickmanEnemy_0-0", S::Untouched}}},
        {"to a gunman", gunman, "stickmanGunEnemy_1", {{"stickmanGunEnemy_1", S::Untouched}}},
        {"prop B", propB, "PropB", {{"PropB", S::SeeThrough}}},
        {"to a bunker",
         bunker,
         "ObjectLoCot_0",
         {{"PropB", S::Normal}, {"ObjectLoCot_0", S::Untouched}}},
        {"from the bunker",
         propA,
         "PropA",
         {{"PropA", S::SeeThrough}, {"ObjectLoCot_0", S::Untouched}}},
        // The shape is a child; the object with the rigid body is the one reached.
        {"a building's wall",
         building,
         "BuildingC",
         {{"PropA", S::Normal}, {"BuildingC", S::SeeThrough}}},
        {"from the building to the ground", ground, "", {{"BuildingC", S::Normal}}},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        lookAt(s.at);
        EXPECT_EQ(hitName(), s.hit);
        for (auto& [name, want] : s.looks)
            EXPECT_STREQ(seenName(seen(mesh(name))), seenName(want)) << name;
    }
    // Each look keeps the object's own texture; the props sharing A's material are unchanged.
    EXPECT_EQ(mesh("PropA").drawnMaterial().mainTexture.path, "textures/brick");
    EXPECT_EQ(mesh("PropB").drawnMaterial().mainTexture.path, "textures/stone");
    EXPECT_EQ(mesh("PropTwin").sharedMaterial().shader, int(ShaderKind::LitOpaque));
    EXPECT_EQ(mesh("PropTwin").sharedMaterial().color, Color(0.8f, 0.5f, 0.4f, 1));
}

TEST_F(Look, AStickmanGetsANewSkinEachTimeTheViewReachesIt) {
    const Vec3 stickman(7, 5, 7), ground(0, 0, 0.01f);
    MeshRenderer& body = mesh("stickmanEnemy_0-0");
    for (int visit = 0; visit < 6; ++visit) {
        SCOPED_TRACE(visit);
        Random next = h->engine.random();
        lookAt(stickman);
        std::string want = kSkins[next.rangeInt(0, 4)];
        EXPECT_EQ(body.material.path, want);
        EXPECT_EQ(body.drawnMaterial().name, want.substr(6));
        // Staying on it draws nothing more.
        Random after = h->engine.random();
        h->frames(5, kDt);
        Random still = h->engine.random();
        EXPECT_EQ(after.rangeInt(0, 1 << 30), still.rangeInt(0, 1 << 30));
        lookAt(ground);
        EXPECT_EQ(body.material.path, want);  // keeps the skin it got
    }
}

TEST_F(Look, SkinsAndLightColoursArePickedFromTheirListsAtCreation) {
    for (int i = 0; i < 8; ++i) {
        Random next = h->engine.random();
        GameObject* lamp = h->engine.instantiate(find("Lamp"), Vec3(0), identityQuat());
        const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        EXPECT_EQ(lamp->getComponent<Light>()->color, colors[next.rangeInt(0, 3)]);

        next = h->engine.random();
        GameObject* walker =
            h->engine.instantiate(find("stickmanEnemy_0-0"), Vec3(0), identityQuat());
        EXPECT_EQ(walker->getComponent<MeshRenderer>()->material.path, kSkins[next.rangeInt(0, 4)]);
    }
    // Empty lists leave things as they were, and draw nothing.
    Random next = h->engine.random();
    GameObject* dark = h->engine.instantiate(find("DarkLamp"), Vec3(0), identityQuat());
    GameObject* bare = h->engine.instantiate(find("Bare"), Vec3(0), identityQuat());
    EXPECT_EQ(dark->getComponent<Light>()->color, Color(0.2f, 0.3f, 0.4f, 1));
    EXPECT_EQ(bare->getComponent<MeshRenderer>()->material.path, "skins/red");
    Random after = h->engine.random();
    EXPECT_EQ(next.rangeInt(0, 1 << 30), after.rangeInt(0, 1 << 30));
}

}  // namespace
}  // namespace chomp
