/*
 * Plans frames from small scenes and checks the resulting lists: which renderers are drawn, how
 * they are grouped into instanced batches, in what order, and with which lights. A test places a
 * camera and meshes, calls run(), then reads the plan, where each batch names a range of
 * plan.instances by first and count. Planner and plan are kept between runs, so a second run() in
 * a test also covers what is carried over from the frame before.
 */
#include "platform/render/frame.hpp"

#include "fixture.hpp"
#include "platform/render/mesh.hpp"
#include "platform/render/render_scene.hpp"

namespace chomp::test {
namespace {

struct Planning : RenderFixture {
    FramePlanner planner;
    FramePlan plan;
    Planning() {
        assets.write("resources/touming.material.json",
                     R"({"shader": "transparent", "color": [1, 1, 1, 0.35]})");
        assets.write("resources/red.material.json", R"({"color": [1, 0, 0, 1]})");
        assets.write("resources/sign.material.json",
                     R"({"shader": "unlit", "mainTexture": "sign"})");
        assets.picture("sign", 4, 4, 10, 20, 30);
    }
    void run() { planner.plan(engine, 9.0f / 16.0f, plan); }
    // Adds up instances over both lists, not batches: two batches of 500 and 300 give 800.
    size_t drawn() const {
        size_t n = 0;
        for (auto* list : {&plan.opaque, &plan.transparent})
            for (auto& b : *list) n += b.count;
        return n;
    }
};

TEST_F(Planning, ThousandsOfObjectsSharingMeshesAndLooksMakeAFewDraws) {
    camera({0, 40, -60}, {35, 0, 0});
    const char* kinds[] = {"box", "sphere", "cylinder", "cone"};
    for (int i = 0; i < 2000; ++i) {
        MeshRenderer* r =
            mesh("obj", kinds[i % 4], Vec3(float(i % 50) * 2 - 50, 0, float(i / 50) * 2));
        r->color = {float(i % 7) / 7, 0.5f, 0.5f, 1};  // colours differ: still one draw
        // Red and plain boxes may still share a batch, because the material's colour ends up in
        // the instance.
        if (i % 3 == 0) r->material = {"red"};
    }
    run();
    EXPECT_EQ(plan.objects, 2000);
    // Nothing may get lost: here each counted object is either in a batch or culled.
    EXPECT_EQ(drawn() + size_t(plan.culled), 2000u);
    EXPECT_GT(drawn(), 1000u);
    EXPECT_LE(plan.opaque.size(), 7u) << "four meshes, three of them also coarse far away";
    EXPECT_TRUE(plan.transparent.empty());
    size_t sum = 0;
    for (auto& b : plan.opaque) {
        // With counts of 500 and 300 the batches start at 0 and 500, and the sum ends at 800, the
        // size of the instance list. A gap or overlap would make a batch draw another one's
        // instances.
        EXPECT_EQ(b.first, sum) << "batches lie end to end";
        sum += b.count;
    }
    EXPECT_EQ(sum, plan.instances.size());
}

TEST_F(Planning, RoundThingsSmallOnScreenUseCoarseMeshes) {
    camera({0, 0, 0});
    mesh("nearBall", "sphere", {0, 0, 5});
    mesh("farBall", "sphere", {0, 0, 200});
    mesh("farBox", "box", {0, 0, 200});
    run();
    std::vector<int> slots;
    for (auto& b : plan.opaque) slots.push_back(b.mesh);
    // Sorted because the order of the batches doesn't matter here, only which mesh slots are used.
    // The far box stays in its usual slot.
    std::sort(slots.begin(), slots.end());
    int sphere = int(Primitive::Sphere);
    EXPECT_EQ(slots, (std::vector<int>{int(Primitive::Box), sphere, meshSlot(sphere, true)}));
    EXPECT_LT(meshInSlot(meshSlot(sphere, true)).indices.size(),
              primitiveMesh(sphere).indices.size() / 3);
}

TEST_F(Planning, InstanceColourIsMaterialTimesRendererAndShadersSplitDraws) {
    camera({0, 0, -10});
    MeshRenderer* red = mesh("a", "box", {0, 0, 0});
    red->material = {"red"};
    // Times the material's (1, 0, 0, 1) this gives (0.5, 0, 0, 0.8). The box stays in the opaque
    // list despite its alpha of 0.8: the shader decides the list, not the colour.
    red->color = {0.5f, 1, 1, 0.8f};
    MeshRenderer* sign = mesh("b", "box", {1, 0, 0});
    sign->material = {"sign"};
    mesh("c", "box", {-1, 0, 0});
    run();
    ASSERT_EQ(plan.opaque.size(), 2u) << "the red and the plain box draw together";
    EXPECT_EQ(plan.opaque.back().shader, int(ShaderKind::Unlit)) << "unlit draws last";
    ASSERT_NE(plan.opaque.back().texture, nullptr);
    EXPECT_EQ(plan.opaque.back().texture->width, 4);
    // Guards the loop below, which would otherwise pass without comparing anything if no instance
    // stood at the origin.
    bool found = false;
    for (auto& inst : plan.instances)
        if (inst.model[3] == Vec4(0, 0, 0, 1)) {
            EXPECT_EQ(inst.color, Vec4(0.5f, 0, 0, 0.8f));
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(Planning, SeeThroughObjectsComeAfterTheRestFarToNear) {
    camera({0, 0, -10});
    MeshRenderer* near = mesh("near", "box", {0, 0, 0});
    MeshRenderer* far = mesh("far", "box", {0, 0, 20});
    MeshRenderer* mid = mesh("mid", "sphere", {0, 0, 10});
    mesh("solid", "box", {2, 0, 5});
    // Created near, far, mid, so the expected order can't come from creation order. The two boxes
    // share mesh and look, yet one batch for both would put the sphere before or after both of
    // them.
    for (MeshRenderer* r : {near, far, mid}) {
        Material& m = r->materialInstance();
        m.copyPropertiesFrom(*loadMaterial(engine, "touming"));
    }
    run();
    ASSERT_EQ(plan.opaque.size(), 1u);
    ASSERT_EQ(plan.transparent.size(), 3u) << "box, sphere, box: no merging across the order";
    std::vector<float> z;
    for (auto& b : plan.transparent) z.push_back(plan.instances[b.first].model[3].z);
    EXPECT_EQ(z, (std::vector<float>{20, 10, 0}));
    EXPECT_FLOAT_EQ(plan.instances[plan.transparent[0].first].color.a, 0.35f);
}

TEST_F(Planning, OnlyWhatTheCameraCanSeeOfSwitchedOnRenderers) {
    camera({0, 0, 0});
    mesh("ahead", "box", {0, 0, 10});
    mesh("behind", "box", {0, 0, -10});
    mesh("farAway", "box", {0, 0, 5000});
    mesh("off", "box", {0, 0, 10})->gameObject().setActive(false);
    MeshRenderer* disabled = mesh("disabled", "box", {0, 0, 10});
    disabled->setEnabled(false);
    mesh("clear", "box", {0, 0, 10})->color.a = 0;
    mesh("odd", "teapot", {0, 0, 10});
    mesh("odd2", "teapot", {0, 0, 10});
    // A big object whose centre is behind the camera but which reaches into view.
    mesh("wall", "box", {0, 0, -2})->gameObject().setLocalScale({10, 10, 10});
    run();
    // Nine renderers less the inactive and the disabled one. Of the seven, "behind" and "farAway"
    // are culled, "ahead" and "wall" are drawn, and the clear one and both teapots count as
    // neither.
    EXPECT_EQ(plan.objects, 7);
    EXPECT_EQ(plan.culled, 2);
    EXPECT_EQ(drawn(), 2u);
    int warnings = 0;
    for (auto& l : engine.log().lines())
        if (l.text.find("teapot") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    run();
    EXPECT_EQ(plan.objects, 7) << "the same next frame";
}

TEST_F(Planning, MirroredObjectsDrawApartAndLightsAreGathered) {
    camera({0, 0, -10});
    mesh("a", "box", {0, 0, 0});
    mesh("b", "box", {1, 0, 0})->gameObject().setLocalScale({-1, 1, 1});
    run();
    ASSERT_EQ(plan.opaque.size(), 2u);
    // A negative scale on one axis reverses the winding of the triangles, so the two boxes can't
    // share a draw.
    EXPECT_NE(plan.opaque[0].mirrored, plan.opaque[1].mirrored);
    EXPECT_LT(plan.sunDirection.y, 0) << "a default sun shines down";

    GameObject* sun = object("Sun");
    // A quarter turn about x points the light's forward straight down.
    sun->setLocalEulerAngles({90, 0, 0});
    auto* l = sun->addComponent<Light>();
    l->color = {1, 0.5f, 0.5f, 1};
    l->intensity = 2;
    for (int i = 0; i < 10; ++i) {
        auto* p = object("lamp", {float(i), 1, 0})->addComponent<Light>();
        p->kind = int(LightKind::Point);
        p->range = 5;
    }
    run();
    EXPECT_NEAR(plan.sunDirection.y, -1, 1e-5);
    // Colour times intensity: (1, 0.5, 0.5) * 2.
    EXPECT_EQ(plan.sunColor, Vec3(2, 1, 1));
    EXPECT_EQ(plan.pointCount, kMaxPointLights);
    // The fourth component is the range. Lamp 0 is both the first added and the nearest to the
    // camera, so this holds under either order.
    EXPECT_EQ(plan.pointPosition[0], Vec4(0, 1, 0, 5));
}

// What a frame draws follows every change between frames, though the planner works out
// again only what moved or was listed since: compared with a frame whose every entry is
// worked out anew from the objects.
TEST_F(Planning, ChangesBetweenFramesAreDrawnAsAFreshPlannerDrawsThem) {
    camera({0, 0, -20});
    std::vector<MeshRenderer*> r;
    // Only 20 different places for 200 boxes, so ten share each one. The comparison keeps
    // duplicates, and a single lost box still shows.
    for (int i = 0; i < 200; ++i) r.push_back(mesh("m", "box", {float(i % 20) - 10, 0, 0}));
    GameObject* parent = object("parent", {0, 3, 0});
    MeshRenderer* child = mesh("child", "sphere", {1, 0, 0}, parent);
    // Sorted, since two planners may list the same instances in different orders. Of the colour
    // only red is compared, so a recolouring must change red to be noticed.
    auto drawnPlaces = [](const FramePlan& p) {
        std::vector<std::tuple<float, float, float, float>> v;
        for (auto& d : p.instances)
            v.emplace_back(d.model[3].x, d.model[3].y, d.model[3].z, d.color.r);
        std::sort(v.begin(), v.end());
        return v;
    };
    auto same = [&](const char* step) {
        // Has to come before refreshAll is set. Otherwise the planner under test would work out
        // every entry anew as well, and a change it missed would go unseen.
        run();
        FramePlanner fresh;
        FramePlan want;
        findRenderScene(engine)->meshes.refreshAll = true;
        fresh.plan(engine, 9.0f / 16.0f, want);
        EXPECT_EQ(drawnPlaces(plan), drawnPlaces(want)) << step;
        EXPECT_EQ(plan.objects, want.objects) << step;
        EXPECT_EQ(plan.culled, want.culled) << step;
    };
    same("first frame");
    r[0]->gameObject().setLocalPosition({0, 0, -100});  // out of view
    r[1]->gameObject().setLocalPosition({0, 1, 5});
    parent->setLocalPosition({2, -3, 0});  // the child follows its parent
    same("moved");
    child->gameObject().setParent(&r[2]->gameObject(), false);
    r[2]->gameObject().setLocalScale({-1, 2, 1});  // mirrored, and the child under it too
    same("re-parented");
    r[3]->setEnabled(false);
    r[4]->gameObject().setActive(false);
    r[5]->mesh = "teapot";
    r[6]->color = {0.5f, 1, 1, 1};
    same("disabled, switched off, renamed, recoloured");
    r[3]->setEnabled(true);
    r[4]->gameObject().setActive(true);
    r[4]->gameObject().setLocalPosition({3, 3, 3});
    r[5]->mesh = "sphere";
    same("back on");
    // Renamed out of view to a mesh that reaches into it: drawn within a few frames.
    r[0]->mesh = "sphere";
    // The ball reaches z = -20.4 + 0.5 = -19.9. A box's corners lie sqrt(0.75) = 0.87 from its
    // centre, so a bounding sphere round them reaches about -19.53.
    r[0]->gameObject().setLocalPosition({0, 0, -20.4f});  // just behind the near plane
    run();
    // Only the name changes, with no move to draw attention to the entry, hence the 32 runs before
    // comparing.
    r[0]->mesh = "box";
    for (int i = 0; i < 32; ++i) run();
    same("renamed out of view");
    // Takes 140 of the 200 boxes but spares r[2], which the child now hangs from. The pointers
    // r[10] to r[149] must not be used after this.
    for (int i = 10; i < 150; ++i) engine.destroy(&r[size_t(i)]->gameObject());
    frames(1);  // enough leave that the list squeezes its holes out
    mesh("late", "cone", {0, 2, 0});
    same("destroyed and added");
}

TEST_F(Planning, NoCameraNoScene) {
    mesh("a", "box", {0, 0, 0});
    run();
    EXPECT_FALSE(plan.hasCamera);
    EXPECT_TRUE(plan.instances.empty());
}

}  // namespace
}  // namespace chomp::test
