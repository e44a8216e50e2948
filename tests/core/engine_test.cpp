/*
 * Steps an engine through frames and compares the outcome with expected records. The tests build
 * small object trees by hand or load JSON scenes, let frames pass, then read back fields, handles
 * and the journal that Probe components write. Set-up, destruction and scene changes take effect
 * at certain points of a frame, so where a frame is run between two calls matters as much as the
 * calls themselves. Later tests check world transforms, their exact bits and the lists of moved
 * objects against values worked out here.
 */
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "fixture.hpp"
#include "platform/core/engine_access.hpp"
#include "platform/core/math_glm.hpp"
#include "platform/core/random.hpp"
#include "platform/data/json.hpp"

namespace chomp::test {
namespace {

using Lines = std::vector<std::string>;

// Probe::defaultJournal is static and outlives a test, while the journal it points to is a member
// of the fixture. The destructor clears it so that it does not dangle into the next test.
struct Lifecycle : EngineFixture {
    Lines journal;
    Lifecycle() { Probe::defaultJournal = &journal; }
    ~Lifecycle() override { Probe::defaultJournal = nullptr; }
    // If creation runs inside addComponent, its entries are written before the probe has its own
    // journal pointer. They then reach the journal through the default pointer set in the
    // constructor.
    Probe* add(GameObject* o) {
        auto* p = o->addComponent<Probe>();
        p->journal = &journal;
        return p;
    }
};

TEST_F(Lifecycle, CreationRunsAtOnceSetUpBeforeFirstFrameAndSeesFieldsWrittenAfterCreation) {
    auto* o = engine.createObject("a");
    auto* p = add(o);
    p->value = 5;  // written between creation and set-up
    // The first frame runs set-up and then the frame call, the second the frame call alone, so
    // "a:setup" appears once, between "a:on" and two "a:frame" entries.
    frames(2);
    EXPECT_EQ(journal, (Lines{"a:create", "a:on", "a:setup", "a:frame", "a:frame"}));
    EXPECT_EQ(p->seenAtSetUp, 5);
}

TEST_F(Lifecycle, InactiveObjectIsCreatedWhenFirstSwitchedOnAndGetsNoFrames) {
    auto* parent = engine.createObject("parent");
    auto* o = engine.createObject("child", parent);
    // The parent goes off before the component is added, so the child is inactive in the hierarchy
    // while its own flag stays true. That holds back creation, not just frames, until the parent
    // is switched on again.
    parent->setActive(false);
    auto* p = add(o);
    frames(2);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(o->activeInHierarchy());
    EXPECT_TRUE(o->activeSelf());
    parent->setActive(true);
    frames(1);
    EXPECT_EQ(journal, (Lines{"child:create", "child:on", "child:setup", "child:frame"}));
    // The three frames after this must leave no trace: the last entry stays "child:off" and the
    // count stays at the one frame run while the parent was on.
    parent->setActive(false);
    frames(3);
    EXPECT_EQ(journal.back(), "child:off");
    EXPECT_EQ(p->frames, 1);
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    auto* o = engine.createObject("a");
    auto* c = engine.createObject("c", o);
    add(o);
    add(c);
    frames(1);
    // Handles are taken while both objects live, because the raw pointers must not be followed
    // once the frame below has ended. A dead handle tests false, and using -> on it throws.
    ObjectRef ro = o, rc = c;
    engine.destroy(o);
    EXPECT_TRUE(ro) << "still valid until the end of the step";
    frames(1);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_THROW(ro->name(), MissingObjectError);
    // The child was never passed to destroy, yet it must be told of its end exactly as its parent
    // is. A count of 1 catches a missed call as well as a repeated one.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:destroy"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c:destroy"), 1);
}

TEST_F(Lifecycle, HandlesOfReusedSlotsStayDead) {
    ObjectRef old = engine.createObject("old");
    // One frame has to pass before the next creation, since the destroyed object holds its slot
    // until the frame ends. Without it the new object could not take over the old slot.
    engine.destroy(old);
    frames(1);
    ObjectRef fresh = engine.createObject("fresh");
    EXPECT_FALSE(old);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(fresh->name(), "fresh");
}

// Freed objects' and components' memory is handed to the next ones of their size: handles to
// the old ones must still resolve to nothing, even where the very same memory holds a new one.
TEST_F(Lifecycle, HandlesToPooledMemoryStayDeadWhenItIsReused) {
    auto* o = engine.createObject("old");
    engine.createObject("oldKid", o);
    Probe* p = add(o);
    frames(1);
    // These addresses are kept for comparison alone. After the frame that carries out the destroy
    // they no longer point to the old object and probe.
    const void* oldObject = o;
    const void* oldProbe = p;
    ObjectRef ro = o;
    ComponentRef<Probe> rp = p;
    engine.destroy(o);
    frames(1);
    auto* fresh = engine.createObject("fresh");
    Probe* q = add(fresh);
    // An ASSERT, because the checks below prove something only if the new object and probe sit at
    // the very addresses of the old ones. A handle that compared addresses alone would then
    // wrongly come back to life.
    ASSERT_EQ(static_cast<const void*>(fresh), oldObject) << "the freed block is reused";
    ASSERT_EQ(static_cast<const void*>(q), oldProbe);
    EXPECT_FALSE(ro);
    EXPECT_EQ(ro.get(), nullptr);
    EXPECT_FALSE(rp);
    EXPECT_EQ(rp.get(), nullptr);
    EXPECT_THROW(rp->value, MissingObjectError);
    // A new handle to the same address must resolve, so the old handles are dead because of what
    // they remember, not because the address is barred.
    EXPECT_EQ(ComponentRef<Probe>(q).get(), q);
    q->value = 3;
    frames(1);
    // The reused memory must start afresh: the new probe counts one frame, not two, and the new
    // object has neither the old child nor the old name.
    EXPECT_EQ(q->frames, 1);
    EXPECT_EQ(fresh->childCount(), 0u);
    EXPECT_EQ(fresh->name(), "fresh");
}

TEST_F(Lifecycle, DelayedDestroyCountsScaledTime) {
    ObjectRef o = engine.createObject("a");
    engine.destroy(o, 0.5f);
    frames(20, 0.02f);  // 0.4 s
    EXPECT_TRUE(o);
    engine.time().timeScale = 0;
    frames(100, 0.02f);  // paused: no game time passes
    EXPECT_TRUE(o);
    engine.time().timeScale = 1;
    // 0.4 s from before the pause and 6 x 0.02 s after it make 0.52 s, just past the 0.5 s delay.
    // Had the 2 s of paused frames counted, the object would be gone already.
    frames(6, 0.02f);
    EXPECT_FALSE(o);
}

TEST_F(Lifecycle, FindByTagReturnsActiveObjectsInCreationOrder) {
    std::vector<GameObject*> made;
    for (int i = 0; i < 5; ++i) {
        made.push_back(engine.createObject("e" + std::to_string(i)));
        // Even numbers get "obj" and odd ones "enemy". After e2 is switched off and e3 retagged
        // below, the active "obj" objects are e0, e3 and e4.
        made.back()->setTag(i % 2 ? "enemy" : "obj");
    }
    made[2]->setActive(false);
    made[3]->setTag("obj");
    EXPECT_EQ(engine.findAllWithTag("obj"), (std::vector<GameObject*>{made[0], made[3], made[4]}));
    EXPECT_EQ(engine.findWithTag("enemy"), made[1]);
    made[2]->setActive(true);
    // Switched on again, e2 comes back at index 1, between e0 and e3. Order follows creation, not
    // the time of the last switch or tag change.
    EXPECT_EQ(engine.findAllWithTag("obj")[1], made[2]);
    engine.destroy(made[0]);
    frames(1);
    EXPECT_EQ(engine.findWithTag("obj"), made[2]);
    EXPECT_EQ(engine.findWithTag("nothing"), nullptr);
}

TEST_F(Lifecycle, TemplateCopiesRemapInternalReferencesOnly) {
    auto outside = engine.createObject("outside");
    // The checks below show what "pair" holds: a root tagged "obj" with a Probe of value 7 aimed
    // at the child "inner", which has a Probe aimed at itself. The tag search before the first
    // copy must not find the template's own root.
    TemplateRef t = engine.loadTemplate("pair");
    EXPECT_FALSE(t.get()->activeInHierarchy()) << "templates are not part of the scene";
    EXPECT_EQ(engine.findWithTag("obj"), nullptr);
    auto* copy = engine.instantiate(t, Vec3(1, 2, 3), identityQuat());
    auto* inner = copy->findChild("inner");
    ASSERT_NE(inner, nullptr);
    auto* p = copy->getComponent<Probe>();
    EXPECT_EQ(p->value, 7);
    EXPECT_EQ(p->target.get(), inner);
    EXPECT_EQ(copy->position(), Vec3(1, 2, 3));
    EXPECT_EQ(engine.findWithTag("obj"), copy);
    // A live object copied: its reference to an outside object stays.
    p->target = outside;
    auto* copy2 = engine.instantiate(copy, nullptr);
    EXPECT_EQ(copy2->getComponent<Probe>()->target.get(), outside);
    // The inner probe aims at an object inside the copied tree, so its reference must move to the
    // second copy's "inner" and not stay on the first copy's.
    EXPECT_EQ(copy2->findChild("inner")->getComponent<Probe>()->target.get(),
              copy2->findChild("inner"));
}

TEST_F(Lifecycle, ACopyUnderItsOwnSourceCopiesTheSourceOnce) {
    auto* src = engine.createObject("src");
    engine.createObject("kid", src);
    // The copy is placed among the children that are being copied. Were it attached before they
    // had been walked, it could be copied into itself. The right result is two children for src
    // ("kid" and the copy) and one for the copy.
    auto* copy = engine.instantiate(src, src);
    EXPECT_EQ(copy->parent(), src);
    EXPECT_EQ(src->childCount(), 2u);
    EXPECT_EQ(copy->childCount(), 1u);
    EXPECT_NE(copy->findChild("kid"), nullptr);
}

TEST_F(Lifecycle, TimeScaleZeroFreezesGameTimeButFramesRun) {
    auto* p = add(engine.createObject("a"));
    engine.time().timeScale = 0;
    frames(10);
    EXPECT_EQ(engine.time().time, 0.0);
    EXPECT_EQ(p->frames, 10);
    // Unscaled time goes on while game time stands still. The expected 10/60 also shows that
    // frames() steps by 1/60 s when no step is given.
    EXPECT_NEAR(engine.time().unscaledTime, 10.0 / 60, 1e-6);
}

// A component that counts in a routine.
class Ticker : public Component {
    CHOMP_COMPONENT(Ticker, "Ticker")
public:
    int ticks = 0;
    // Set-up runs once per component, so switching the object off and on again does not start a
    // second routine.
    void onSetUp() override { startRoutine(run()); }
    // The loop has no end of its own: it suspends at the wait and counts when resumed. It
    // therefore stops only when something outside ends it, here its owner being switched off.
    Routine run() {
        for (;;) {
            co_await Wait{0.1};
            ++ticks;
        }
    }
};

TEST_F(Lifecycle, RoutinesWaitGameTimeAndEndWithTheirOwner) {
    // The static flag keeps Ticker from being registered a second time when the test is repeated
    // within one process.
    static bool reg = false;
    if (!reg) {
        registry().add<Ticker>();
        reg = true;
    }
    auto* o = engine.createObject("a");
    auto* t = o->addComponent<Ticker>();
    frames(35, 0.01f);  // set up at 0.01 s, ticks at 0.11, 0.21, 0.31
    EXPECT_EQ(t->ticks, 3);
    engine.time().timeScale = 0;
    // Half a second of frames at scale 0 would bring about five ticks if the wait followed
    // unscaled time. The count must stay at 3.
    frames(50, 0.01f);
    EXPECT_EQ(t->ticks, 3);
    engine.time().timeScale = 1;
    o->setActive(false);  // the routine ends here
    o->setActive(true);
    // Another 0.5 s, now with game time running and the object active, so a routine that had
    // survived the switch would tick again.
    frames(50, 0.01f);
    EXPECT_EQ(t->ticks, 3);
    engine.destroy(o);
    frames(1);
}

TEST_F(Lifecycle, SceneLoadDiscardsEverythingButSurvivors) {
    engine.loadSceneNow("one");
    // Scene "one" holds both objects, and only "keeper" is expected to outlive the change. Handles
    // are used so that the discarded "a" can still be asked about afterwards.
    ObjectRef a = engine.find("a"), keeper = engine.find("keeper");
    ASSERT_TRUE(a);
    engine.loadScene("two");
    EXPECT_EQ(engine.sceneName(), "one") << "the load happens at the end of the frame";
    frames(1);
    EXPECT_EQ(engine.sceneName(), "two");
    EXPECT_FALSE(a);
    EXPECT_TRUE(keeper);
    EXPECT_EQ(engine.findAllWithTag("t").size(), 1u);
    // A request for a scene that cannot be found must leave the current scene in place and show up
    // as a log line naming it, rather than as an exception out of the frame.
    engine.loadScene("nowhere");
    frames(1);
    EXPECT_EQ(engine.sceneName(), "two");
    EXPECT_TRUE(engine.log().lines().back().text.find("nowhere") != std::string::npos);
}

TEST(SceneNames, LetterCaseIsIgnoredUnlessAnExactOrATwinSpellingDecides) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / ("chomp-scene-names-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    // "menu" and "MENU", like "Twin" and "TWIN", must be separate files, so the test needs a file
    // system that tells letter case apart.
    for (const char* n : {"Shop", "menu", "MENU", "Twin", "TWIN"})
        std::ofstream(dir / "scenes" / (std::string(n) + ".json")) << R"({"objects": []})";
    {
        // The engine lives in an inner block, so it is gone before the folder it reads from is
        // removed.
        Engine engine(EngineOptions{dir.string()});
        engine.log().setEcho(false);
        struct Case {
            const char* asked;
            const char* file;
        };
        // An exact spelling wins even beside a twin, so "menu" and "MENU" each find their own
        // file. "Menu" fits both and neither exactly, so the answer is empty. A file extension or
        // a path is not a scene name and is not found either.
        for (Case c : {Case{"Shop", "Shop"}, Case{"shop", "Shop"}, Case{"SHOP", "Shop"},
                       Case{"menu", "menu"}, Case{"MENU", "MENU"}, Case{"Menu", ""},
                       Case{"twin", ""}, Case{"Shop.json", ""}, Case{"../scenes/Shop", ""}})
            EXPECT_EQ(engine.sceneFileName(c.asked), c.file) << c.asked;
        engine.loadSceneNow("shop");
        EXPECT_EQ(engine.sceneName(), "Shop") << "the scene is known by its file's name";
        // An ambiguous name is refused on the deferred path too: after the frame that would have
        // loaded it, "Shop" is still the scene.
        engine.loadScene("Menu");
        engine.frame(0.01f);
        EXPECT_EQ(engine.sceneName(), "Shop");
    }
    fs::remove_all(dir);
}

TEST_F(Lifecycle, HandlerErrorsAreLoggedAndTheFrameGoesOn) {
    auto* o = engine.createObject("a");
    auto* p = add(o);
    ObjectRef gone = engine.createObject("gone");
    engine.destroy(gone);
    frames(1);
    // The object was destroyed in the frame before, so -> throws here. guarded() must catch that
    // and log it as an error, and the frame after it must still reach the probe, bringing its
    // count to 2.
    engine.guarded("test", [&] { gone->setName("x"); });
    frames(1);
    EXPECT_EQ(p->frames, 2);
    EXPECT_EQ(engine.log().lines().back().level, LogLevel::Error);
}

// Bad data files: each refused with one message naming file, object path and field.
struct BadFile {
    const char* json;
    const char* expect;  // substring of the message
};

TEST_F(EngineFixture, BadDataFilesAreRefusedWithOneClearMessage) {
    // Each expected text is a substring, so several leave out the file name. The value 4294967296
    // is 2 to the power 32, one more than 32 bits can hold, and the last document is valid JSON
    // but an array at the top.
    const BadFile cases[] = {
        {R"({"objects": [ {"name": "a", )", "test.json: malformed JSON"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})",
         "test.json: object \"a\": unknown component \"Nope\""},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "valu": 1}]}]})",
         "object \"a\": field \"valu\": unknown field of Probe"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "value": "1"}]}]})",
         "field \"value\": expected a whole number"},
        {R"({"objects": [{"name": "a", "components": [{"type": "Probe", "value": 4294967296}]}]})",
         "32-bit"},
        {R"({"objects": [{"name": "a", "children": [{"name": "b", "components": [{"type": "Probe", "target": "a/zz"}]}]}]})",
         "object \"a/b\": field \"target\": no object at path \"a/zz\""},
        {R"({"objects": [{"name": "a"}, {"name": "a"}]})", "object \"a\": duplicate object path"},
        {R"({"objects": [{"name": "a", "position": [1, 2]}]})",
         "field \"position\": expected an array of 3"},
        {R"({"objects": [{"name": "a", "template": "missing"}]})", "no such template"},
        {R"({"objects": [{"name": "a", "template": "loop"}]})", "includes itself"},
        {R"({"objects": [{"nam": "a"}]})", "needs a non-empty \"name\""},
        {R"([1, 2])", "expected a JSON object"},
    };
    for (auto& c : cases) {
        // One engine serves all the cases, so objects left by a refused file would carry over into
        // the next. The count is compared after each case.
        size_t before = engine.objectCount();
        try {
            Json doc;
            try {
                // loadSceneJson takes a parsed document, so broken syntax shows up before it is
                // called. Turning the parser's exception into a LoadError lets the cut-off first
                // case go through the same check as the others.
                doc = Json::parse(c.json);
            } catch (const Json::parse_error& e) {
                throw LoadError(std::string("test.json: malformed JSON: ") + e.what());
            }
            engine.loadSceneJson(doc, "test.json", "test");
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos)
                << "message: " << e.what() << "\nexpected: " << c.expect;
        }
        EXPECT_EQ(engine.objectCount(), before) << "nothing of a refused file stays: " << c.json;
    }
}

// References name objects by path from the top of the file: objects of the file, objects a
// template brought, children the file adds under a template's copy, roots after others.
TEST_F(EngineFixture, ReferencePathsFindEveryObjectOfTheFile) {
    // "a" refers to "z/inner", which comes last in the file and is brought by a template, so
    // targets can be looked up only once the whole tree stands. The target given for "p" replaces
    // the one from its template.
    load(R"({"objects": [
        {"name": "a", "components": [{"type": "Probe", "target": "z/inner"}],
         "children": [{"name": "b", "children": [{"name": "c"}]}]},
        {"name": "p", "template": "pair", "children": [{"name": "extra"}],
         "components": [{"type": "Probe", "target": "p/extra"}]},
        {"name": "refs", "components": [{"type": "Probe", "target": "a/b/c"},
                                        {"type": "Probe", "target": "p/inner"},
                                        {"type": "Probe", "target": "a"}]},
        {"name": "z", "template": "pair"}]})");
    GameObject* a = engine.find("a");
    GameObject* p = engine.find("p");
    GameObject* refs = engine.find("refs");
    ASSERT_TRUE(a && p && refs);
    EXPECT_EQ(a->getComponent<Probe>()->target.get(), engine.find("z/inner"));
    EXPECT_EQ(p->getComponent<Probe>()->target.get(), p->findChild("extra"));
    EXPECT_EQ(p->findChild("inner")->getComponent<Probe>()->target.get(), p->findChild("inner"))
        << "the template's own reference points into this copy";
    // Three Probes sit on one object, so they are told apart by index, in the order of the file.
    // The size check must come before the indexing.
    const auto& c = refs->components();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(static_cast<Probe&>(*c[0]).target.get(), engine.find("a/b/c"));
    EXPECT_EQ(static_cast<Probe&>(*c[1]).target.get(), p->findChild("inner"));
    EXPECT_EQ(static_cast<Probe&>(*c[2]).target.get(), a);

    // Paths are matched strictly: "a//b" is not read as "a/b", and "b" alone is not searched for
    // below the roots. A slash inside a name is refused because it could not be told from a path
    // separator. A name the template already brought counts as a duplicate too.
    const BadFile cases[] = {
        {R"({"objects": [{"name": "p", "template": "pair", "children": [{"name": "inner"}]}]})",
         "object \"p/inner\": duplicate object path"},
        {R"({"objects": [{"name": "a", "children": [{"name": "b"}, {"name": "b"}]}]})",
         "object \"a/b\": duplicate object path"},
        {R"({"objects": [{"name": "a", "children": [{"name": "b"}]},
                         {"name": "r", "components": [{"type": "Probe", "target": "a//b"}]}]})",
         "object \"r\": field \"target\": no object at path \"a//b\""},
        {R"({"objects": [{"name": "a", "children": [{"name": "b"}]},
                         {"name": "r", "components": [{"type": "Probe", "target": "b"}]}]})",
         "no object at path \"b\""},
        {R"({"objects": [{"name": "a", "children": [{"name": "b", "bad": 1}]}]})",
         "object \"a/b\": unknown key \"bad\""},
        {R"({"objects": [{"name": "a", "children": [{"name": "b/c"}]}]})",
         "object \"a\": object name \"b/c\" contains '/'"},
    };
    for (auto& bad : cases) {
        // The scene loaded above is still there, so this count is not zero. A refused file must
        // neither add to it nor take from it.
        size_t before = engine.objectCount();
        try {
            load(bad.json);
            ADD_FAILURE() << "accepted: " << bad.json;
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.expect), std::string::npos)
                << "message: " << e.what() << "\nexpected: " << bad.expect;
        }
        EXPECT_EQ(engine.objectCount(), before);
    }
}

TEST_F(EngineFixture, TemplateInstancesInSceneFilesTakeOverrides) {
    load(R"({"objects": [{"name": "p1", "template": "pair", "position": [5, 0, 0],
             "components": [{"type": "Probe", "value": 9}]}]})");
    auto* p1 = engine.find("p1");
    ASSERT_NE(p1, nullptr);
    // The Probe in the file is merged into the template's own rather than added beside it: value 9
    // replaces 7, the target it does not mention is kept, and there is still one component.
    EXPECT_EQ(p1->getComponent<Probe>()->value, 9);
    EXPECT_EQ(p1->components().size(), 1u);
    EXPECT_EQ(p1->getComponent<Probe>()->target.get(), p1->findChild("inner"));
    EXPECT_EQ(p1->position(), Vec3(5, 0, 0));
}

}  // namespace
}  // namespace chomp::test

namespace chomp::test {
namespace {

// World transforms are kept between queries: every way of moving an object or its ancestors
// must show in what is read next.
TEST_F(EngineFixture, KeptWorldTransformsFollowEveryMoveOfTheObjectOrItsAncestors) {
    GameObject* a = engine.createObject("a");
    GameObject* b = engine.createObject("b", a);
    GameObject* c = engine.createObject("c", b);
    c->setLocalPosition({1, 0, 0});
    // Turns go through floating-point sines and cosines, so places are compared within a small
    // distance and not for equality.
    auto near = [](Vec3 got, Vec3 want) { return glm::length(got - want) < 1e-4f; };
    EXPECT_TRUE(near(c->position(), {1, 0, 0}));
    // The stamp stands for the state of the world transform: equal stamps mean no change since.
    // Reading it twice must give the same number.
    uint64_t still = c->transformStamp();
    EXPECT_EQ(c->transformStamp(), still) << "reading does not move";

    // The moves run in order and build on one another, so each wanted place depends on all the
    // moves before it.
    struct Move {
        const char* what;
        std::function<void()> act;
        Vec3 want;
    };
    // With a at z = 5, c stands at (1, 0, 5). Turning b by 90 degrees about y takes c's offset (1,
    // 0, 0) to (0, 0, -1), giving z = 4, and scaling b by 2 makes the offset -2, giving z = 3.
    // Once c has left the tree, moving a must not touch it.
    for (const Move& m : std::initializer_list<Move>{
             {"grandparent moved",
              [&] {
                  a->setPosition({0, 0, 5});
              },
              {1, 0, 5}},
             {"parent turned",
              [&] {
                  b->setLocalEulerAngles({0, 90, 0});
              },
              {0, 0, 4}},
             {"parent scaled",
              [&] {
                  b->setLocalScale({2, 2, 2});
              },
              {0, 0, 3}},
             {"own world place set",
              [&] {
                  c->setPosition({3, 3, 3});
              },
              {3, 3, 3}},
             {"re-parented, world kept", [&] { c->setParent(nullptr, true); }, {3, 3, 3}},
             {"old parent moved after",
              [&] {
                  a->setPosition({0, 0, 0});
              },
              {3, 3, 3}},
         }) {
        SCOPED_TRACE(m.what);
        // Position, matrix and rotation are read before the move so that their kept values are
        // filled in. Without these reads a stale value could not show up afterwards.
        Vec3 before = c->position();
        (void)c->worldMatrix();
        (void)c->rotation();
        m.act();
        Vec3 p = c->position();
        EXPECT_TRUE(near(p, m.want)) << p.x << " " << p.y << " " << p.z;
        EXPECT_TRUE(near(Vec3(c->worldMatrix()[3]), m.want));
        // The stamp is checked only when the place changes. For the last two moves c stays where
        // it is, and the test leaves open whether the stamp changes.
        if (!near(before, m.want)) {
            EXPECT_NE(c->transformStamp(), still);
        }
        still = c->transformStamp();
    }
    c->setParent(b, false);  // under the turned, scaled parent, keeping its local values
    EXPECT_TRUE(
        near(c->rotation() * Vec3(1, 0, 0), b->rotation() * (c->localRotation() * Vec3(1, 0, 0))));
    // By now a is back at the origin without a turn, so a copy placed at (10, 0, 0) must hold its
    // own c exactly 10 further along x. The copy's ancestors must not use the transforms kept for
    // the source.
    GameObject* copy = engine.instantiate(a, Vec3(10, 0, 0), Quat(1, 0, 0, 0));
    GameObject* copied = copy->findChild("b/c");
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(near(copied->position() - c->position(), {10, 0, 0}));
}

}  // namespace
}  // namespace chomp::test

namespace chomp::test {
namespace {

// A handle whose object has been destroyed gives "(gone)", since asking it for a name would throw.
std::vector<std::string> namesOf(const std::vector<ObjectRef>& refs) {
    std::vector<std::string> out;
    for (const ObjectRef& r : refs) out.push_back(r.get() ? r->name() : "(gone)");
    return out;
}

// World matrices are worked out four lanes at a time; what they hold must be glm's own
// product of the local matrices to the bit (dumps and pictures depend on the last bits),
// signed zeros and all.
TEST_F(EngineFixture, WorldMatricesAreGlmsProductToTheBit) {
    GameObject* a = engine.createObject("a");
    GameObject* b = engine.createObject("b", a);
    GameObject* c = engine.createObject("c", b);
    // The fixed seed gives the same values on every run, so a failing round can be repeated.
    Random r(7);
    // Of the six outcomes, 0 gives +0, 1 gives -0, 2 cuts the number to a whole one and the other
    // three leave it as drawn. Zero can come out even where lo is above it, so scales of 0 are
    // covered.
    auto pick = [&](float lo, float hi) {
        // Now and then an exact zero of either sign, or a whole number, as scenes have them.
        switch (r.next() % 6) {
            case 0:
                return 0.0f;
            case 1:
                return -0.0f;
            case 2:
                return float(int(r.rangeFloat(lo, hi)));
            default:
                return r.rangeFloat(lo, hi);
        }
    };
    for (int round = 0; round < 300; ++round) {
        for (GameObject* o : {a, b, c}) {
            o->setLocalPosition({pick(-300, 300), pick(-300, 300), pick(-300, 300)});
            o->setLocalEulerAngles({pick(-180, 180), pick(-180, 180), pick(-180, 180)});
            o->setLocalScale({pick(-3, 3), pick(0.1f, 3), pick(0.1f, 3)});
        }
        // The reference is translation times rotation, then scaled, in glm's own calls. Another
        // order of operations may round differently and fail the comparison of bits.
        auto local = [](const GameObject* o) {
            Mat4 m = glm::translate(Mat4(1), o->localPosition()) *
                     glm::mat4_cast(toGlm(o->localRotation()));
            return glm::scale(m, o->localScale());
        };
        // The brackets matter: float products are not associative, so (a * b) * c can differ from
        // this in the last bits.
        Mat4 want = local(a) * (local(b) * local(c));
        Mat4 got = c->worldMatrix();
        // Bytes are compared because == would take +0 and -0 as equal.
        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "round " << round;
        Mat4 own = local(c);
        Mat4 gotLocal = c->localMatrix();
        ASSERT_EQ(std::memcmp(&own, &gotLocal, sizeof own), 0) << "round " << round;
    }
}

// A watcher hears of every watched object whose world transform changed, once per look,
// however it was moved, and nothing of objects it does not watch.
TEST_F(EngineFixture, MovedListsNameEachWatchedObjectThatMovedOnce) {
    using A = EngineAccess;
    GameObject* a = engine.createObject("a");
    GameObject* b = engine.createObject("b", a);
    GameObject* c = engine.createObject("c", b);
    GameObject* other = engine.createObject("other");
    // b is watched for physics alone and c for both kinds, while a and other are not watched.
    // Starting to watch must not itself count as a move.
    A::watchMoves(*b, A::kWatchPhysics, true);
    A::watchMoves(*c, A::kWatchPhysics, true);
    A::watchMoves(*c, A::kWatchPlaces, true);
    EXPECT_TRUE(A::takeMoved(engine, A::kWatchPhysics).empty()) << "nothing moved yet";

    a->setPosition({1, 0, 0});  // both move with their ancestor
    a->setPosition({2, 0, 0});  // and are still listed once
    other->setPosition({5, 0, 0});
    EXPECT_EQ(namesOf(A::takeMoved(engine, A::kWatchPhysics)),
              (std::vector<std::string>{"b", "c"}));
    // Each kind keeps its own list, so taking the physics one above has not used up the entry for
    // c here.
    EXPECT_EQ(namesOf(A::takeMoved(engine, A::kWatchPlaces)), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(A::takeMoved(engine, A::kWatchPhysics).empty()) << "taken";

    c->setParent(other, true);  // a new parent, the world place kept, is still a move
    // c has already left b, so this scale moves b alone. The list comes back in the order of the
    // moves, c before b, not in the order of creation.
    b->setLocalScale({2, 2, 2});
    EXPECT_EQ(namesOf(A::takeMoved(engine, A::kWatchPhysics)),
              (std::vector<std::string>{"c", "b"}));

    A::watchMoves(*b, A::kWatchPhysics, false);
    c->setLocalEulerAngles({0, 90, 0});
    b->setPosition({9, 9, 9});
    // The move is listed before the object dies, and the frame then carries out the destroy. The
    // lists give handles, so the entry is still there but resolves to nothing.
    engine.destroy(c);
    engine.frame(0.02f);
    EXPECT_EQ(namesOf(A::takeMoved(engine, A::kWatchPhysics)),
              (std::vector<std::string>{"(gone)"}));
    // This list was last taken before c changed parents, so the new parent and the turn both count
    // as moves since then, yet they give a single entry.
    EXPECT_EQ(namesOf(A::takeMoved(engine, A::kWatchPlaces)), (std::vector<std::string>{"(gone)"}));
}

}  // namespace
}  // namespace chomp::test
