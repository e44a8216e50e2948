/*
 * These tests check how material files are read, shared between renderers and turned into private
 * copies. Material JSON is written into the fixture's assets, loaded through loadMaterial, and
 * then read back either directly or through a MeshRenderer. A renderer draws its instance if it
 * has one, otherwise the shared material, which comes from code once code has set one and from the
 * material field before that. Loads are remembered by name within an engine, so a test that needs
 * a fresh read has to use a fresh name.
 */
#include "fixture.hpp"

namespace chomp::test {
namespace {

struct Materials : RenderFixture {
    Materials() {
        assets.write("resources/touming.material.json",
                     R"({"shader": "transparent", "color": [1, 1, 1, 0.35],
                         "floats": {"specular": 0.6}, "colors": {"tint": [0.2, 0.4, 0.6]}})");
        assets.write("resources/toumingOff.material.json",
                     R"({"shader": "lit", "color": [1, 1, 1, 1]})");
        // No shader is given and the colour has three numbers, so this file also exercises the
        // defaults: the tests expect it to load as LitOpaque with an alpha of 1.
        assets.write("resources/brick.material.json",
                     R"({"color": [0.8, 0.3, 0.2], "mainTexture": "tex/brick"})");
        assets.picture("tex/brick", 2, 2, 200, 80, 60);
    }
    // What the see-through view does to one object: its own material takes every property
    // of the named one but keeps its main texture.
    static void materialSwitch(Engine& e, MeshRenderer& r, const std::string& path) {
        // This is a reference to the renderer's private copy, so the writes below reach neither
        // the shared material nor other renderers using it.
        Material& own = r.materialInstance();
        AssetPath texture = own.mainTexture;
        own.copyPropertiesFrom(*loadMaterial(e, path));
        own.mainTexture = texture;
    }
};

// The two materials start out with different textures, so a copy that took the texture along would
// show up as "tex/glass".
TEST_F(Materials, CopyingPropertiesTakesEverythingButTheMainTexture) {
    Material a;
    a.mainTexture = {"tex/brick"};
    a.color = {0.8f, 0.3f, 0.2f, 1};
    Material b;
    b.mainTexture = {"tex/glass"};
    b.color = {1, 1, 1, 0.35f};
    b.shader = int(ShaderKind::LitTransparent);
    b.floats["specular"] = 0.6f;
    b.colors["tint"] = {0.1f, 0.2f, 0.3f, 1};
    a.copyPropertiesFrom(b);
    EXPECT_EQ(a.mainTexture.path, "tex/brick");
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.shader, b.shader);
    EXPECT_EQ(a.floats, b.floats);
    EXPECT_EQ(a.colors, b.colors);
}

TEST_F(Materials, LoadsFilesOnceAndSharesThem) {
    MaterialPtr m = loadMaterial(engine, "touming");
    EXPECT_EQ(m->shader, int(ShaderKind::LitTransparent));
    EXPECT_FLOAT_EQ(m->color.a, 0.35f);
    EXPECT_FLOAT_EQ(m->floats.at("specular"), 0.6f);
    EXPECT_FLOAT_EQ(m->colors.at("tint").a, 1.0f) << "three numbers mean an opaque colour";
    // Compares pointers, not contents: the second load has to return the very same object.
    EXPECT_EQ(loadMaterial(engine, "touming"), m);
    EXPECT_EQ(loadMaterial(engine, "brick")->mainTexture.path, "tex/brick");
}

// Each text is wrong in one way, and the whole file is then given up: the result is plain white
// and LitOpaque, with one log line naming both the file and the problem.
TEST_F(Materials, BadOrMissingFilesLogOneLineAndDrawPlainWhite) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"{", "malformed JSON"},
        {R"({"shader": "lit", "shader": "glass"})", "the key \"shader\" is given twice"},
        {R"({"colour": [1, 0, 0]})", "unknown field \"colour\""},
        {R"({"color": [1, 0]})", "\"color\""},
        {R"({"shader": "glass"})", "\"shader\""},
        {R"({"floats": {"specular": "high"}})", "\"floats\"/\"specular\""},
        // Numbers a float cannot hold, or that wrap in an int.
        {R"({"floats": {"specular": 1e39}})", "\"floats\"/\"specular\""},
        {R"({"color": [1e39, 0, 0]})", "\"color\""},
        {R"({"shader": 4294967296})", "\"shader\""},
        {R"({"shader": 1e309})", "malformed JSON"},
    };
    // Gives every case its own file, bad0 to bad9, since a repeated name would return the earlier
    // result without reading the new text.
    int n = 0;
    for (const Case& c : cases) {
        std::string name = "bad" + std::to_string(n++);
        assets.write("resources/" + name + ".material.json", c.text);
        engine.log().clear();
        MaterialPtr m = loadMaterial(engine, name);
        // An assertion that stops the test, because the checks below index the first log line.
        ASSERT_EQ(engine.log().lines().size(), 1u) << c.text;
        EXPECT_NE(engine.log().lines()[0].text.find(c.says), std::string::npos)
            << engine.log().lines()[0].text;
        EXPECT_NE(engine.log().lines()[0].text.find(name + ".material.json"), std::string::npos);
        EXPECT_EQ(m->color, (Color{1, 1, 1, 1}));
        EXPECT_EQ(m->shader, int(ShaderKind::LitOpaque));
        loadMaterial(engine, name);
        EXPECT_EQ(engine.log().lines().size(), 1u) << "reported once";
    }
    engine.log().clear();
    loadMaterial(engine, "nothing/here");
    ASSERT_EQ(engine.log().lines().size(), 1u);
    // A file that is absent is reported by its resource path, without the .material.json ending
    // that the messages for bad files carry.
    EXPECT_EQ(engine.log().lines()[0].text, "material \"nothing/here\" not found");
}

TEST_F(Materials, AnInstanceIsPrivateToItsRendererAndKeepsItsTextureThroughTheLooks) {
    MeshRenderer* a = mesh("House", "box", Vec3(0));
    MeshRenderer* b = mesh("House2", "box", Vec3(3, 0, 0));
    a->material = b->material = {"brick"};
    MaterialPtr shared = loadMaterial(engine, "brick");
    // Addresses are compared, so this proves that both houses use the one loaded object and not
    // equal copies.
    EXPECT_EQ(&a->sharedMaterial(), shared.get());
    EXPECT_EQ(&b->sharedMaterial(), shared.get());

    materialSwitch(engine, *a, "touming");
    EXPECT_TRUE(a->hasMaterialInstance());
    EXPECT_EQ(a->drawnMaterial().shader, int(ShaderKind::LitTransparent));
    EXPECT_FLOAT_EQ(a->drawnMaterial().color.a, 0.35f);
    EXPECT_EQ(a->drawnMaterial().mainTexture.path, "tex/brick");
    // Neither the other house nor the shared material nor the look's file changed.
    EXPECT_EQ(&b->drawnMaterial(), shared.get());
    EXPECT_EQ(shared->shader, int(ShaderKind::LitOpaque));
    EXPECT_EQ(shared->color, (Color{0.8f, 0.3f, 0.2f, 1}));
    // The touming file names no texture, so brick's turning up here would mean the switch had
    // written into the shared look.
    EXPECT_TRUE(loadMaterial(engine, "touming")->mainTexture.empty());

    // The address is kept to show that the second switch reuses this instance instead of making
    // another.
    Material* instance = &a->materialInstance();
    materialSwitch(engine, *a, "toumingOff");
    EXPECT_EQ(&a->materialInstance(), instance) << "one instance per object";
    EXPECT_EQ(a->drawnMaterial().shader, int(ShaderKind::LitOpaque));
    EXPECT_FLOAT_EQ(a->drawnMaterial().color.a, 1.0f);
    EXPECT_EQ(a->drawnMaterial().mainTexture.path, "tex/brick");
}

TEST_F(Materials, TheSharedMaterialFollowsTheFieldUntilCodeSetsOne) {
    MeshRenderer* r = mesh("Prop", "box", Vec3(0));
    EXPECT_EQ(r->sharedMaterial().color, (Color{1, 1, 1, 1})) << "no material: plain white";
    // The field is changed after sharedMaterial() has already answered plain white, so that
    // earlier answer must not stick.
    r->material = {"brick"};
    EXPECT_EQ(&r->sharedMaterial(), loadMaterial(engine, "brick").get());
    auto skin = std::make_shared<Material>();
    skin->color = {0, 1, 0, 1};
    // Creates an instance first, so that setSharedMaterial has one to discard.
    r->materialInstance().color = {1, 0, 0, 1};
    r->setSharedMaterial(skin);
    EXPECT_FALSE(r->hasMaterialInstance()) << "a new material replaces the instance";
    EXPECT_EQ(&r->drawnMaterial(), skin.get());
    // From here on the field no longer decides: the material set by code still wins over a newly
    // named one.
    r->material = {"touming"};
    EXPECT_EQ(&r->drawnMaterial(), skin.get());
}

TEST_F(Materials, SceneFilesNameMaterialsByResourcePath) {
    load(R"({"objects": [{"name": "Shop", "components": [
        {"type": "MeshRenderer", "mesh": "cylinder", "material": "brick", "color": [0.5, 0.5, 0.5, 1]}]}]})");
    auto* r = engine.find("Shop")->getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mesh, "cylinder");
    EXPECT_EQ(r->drawnMaterial().mainTexture.path, "tex/brick");
    // A scene naming a material that doesn't exist fails to load, whereas loadMaterial on its own
    // logs a line and returns plain white.
    EXPECT_THROW(load(R"({"objects": [{"name": "X", "components": [
        {"type": "MeshRenderer", "material": "no/such"}]}]})"),
                 LoadError);
}

// Unlike a missing material, a file that exists but can't be parsed doesn't stop the scene from
// loading; it is only logged.
TEST_F(Materials, ABrokenFileIsReportedWhenTheSceneLoadsNotOnlyWhenDrawn) {
    assets.write("resources/broken.material.json", "{");
    engine.loadSceneJson(parseDataText(R"({"objects": [{"name": "m", "components": [
        {"type": "MeshRenderer", "material": "broken"}]}]})",
                                       "m.json"),
                         "m.json", "m");
    // Counts matching lines, each comparison adding 0 or 1, so both silence and a repeated report
    // fail the test.
    int said = 0;
    for (auto& l : engine.log().lines())
        said += l.text.find("broken.material.json: malformed JSON") != std::string::npos;
    EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace chomp::test
