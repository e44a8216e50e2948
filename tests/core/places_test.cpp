// The engine's searches round a point (findWithTagNear, findNearestWithTag) against a look at
// every active object with the tag, over random scenes that keep changing between searches:
// moves of objects and of their ancestors, new parents, tag changes, switching off and on,
// destroys, many ties at equal distances, and places that are enormous, infinite or not a
// number.
#include <cmath>
#include <limits>

#include "fixture.hpp"

namespace chomp::test {
namespace {

Vec3 ground(Vec3 p) {
    return {p.x, 0.0f, p.z};
}

struct RandomScene {
    Random rng;
    Engine& engine;
    std::vector<ObjectRef> objects;
    std::vector<GameObject*> anchors;  // far out, or so scaled that what is under them overflows
    const char* tags[4] = {"a", "b", "c", "Untagged"};

    RandomScene(Engine& e, unsigned seed) : rng(seed), engine(e) {
        // Scaled ten thousand times per level: ten levels overflow a float, so that what
        // stands under them is at an infinite place or at one that is not a number.
        GameObject* up = engine.createObject("scaled");
        for (int i = 0; i < 10; ++i) {
            up->setLocalScale(Vec3(1e4f));
            if (i == 1 || i == 9) anchors.push_back(up);
            up = engine.createObject("scaled", up);
        }
        GameObject* far = engine.createObject("far");
        far->setPosition({9e4f, 0, -9e4f});
        anchors.push_back(far);
    }

    int pick(int n) { return rng.rangeInt(0, n); }
    bool chance(int percent) { return pick(100) < percent; }
    // On a lattice four units apart: many objects at equal distances from a lattice point.
    float lattice(int half) { return 4.0f * float(pick(2 * half + 1) - half); }
    Vec3 spot() { return {lattice(45), chance(80) ? 0.0f : lattice(2), lattice(45)}; }
    GameObject* any() {
        std::erase_if(objects, [](const ObjectRef& r) { return !r; });
        return objects.empty() ? nullptr : objects[size_t(pick(int(objects.size())))].get();
    }
    GameObject* parentFor(GameObject* child) {
        if (chance(40)) return nullptr;
        GameObject* p = chance(15) ? anchors[size_t(pick(int(anchors.size())))] : any();
        if (!p || p == child || (child && p->isDescendantOf(child))) return nullptr;
        return p;
    }

    void change() {
        GameObject* o = any();
        switch (o ? pick(12) : 0) {
            case 0:
            case 10:
            case 11: {
                GameObject* n =
                    engine.createObject("o" + std::to_string(objects.size()), parentFor(nullptr));
                n->setTag(tags[pick(4)]);
                n->setLocalPosition(spot());
                objects.push_back(n);
                break;
            }
            case 1:
            case 2:
                o->setLocalPosition(spot());
                break;
            case 3:
                o->setTag(tags[pick(4)]);
                break;
            case 4:
                o->setActive(!o->activeSelf());
                break;
            case 5:
                o->setParent(parentFor(o), chance(50));
                break;
            case 6:
                o->setLocalEulerAngles({0, 90.0f * float(pick(4)), 0});
                break;
            case 7:
                o->setLocalScale(Vec3(chance(80) ? 1.0f : 2.0f));
                break;
            case 8:
                engine.destroy(o);
                break;
            default:
                engine.frame(0.02f);  // destroys go through
                break;
        }
    }

    Vec3 searchFrom() {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        switch (pick(12)) {
            case 0:
                return {nan, 0, 3};
            case 1:
                return {inf, 0, -inf};
            case 2:
                return {3e12f, 0, 5};
            case 3:
                return {900, 0, -2000};  // beside everything on the grid
            case 4:
                if (GameObject* o = any()) return o->position();
                [[fallthrough]];
            default:
                return {lattice(50) + (chance(20) ? 1.5f : 0.0f), lattice(2), lattice(50)};
        }
    }
    float radius() {
        switch (pick(10)) {
            case 0:
                return 1e9f;
            case 1:
                return -30;
            case 2:
                return std::numeric_limits<float>::quiet_NaN();
            case 3:
                return 5e5f;
            default:
                return float(pick(160));
        }
    }
};

std::vector<GameObject*> inCircle(const std::vector<GameObject*>& all, Vec3 centre, float r) {
    std::vector<GameObject*> out;
    for (GameObject* o : all)
        if (sqrLength(ground(o->position()) - ground(centre)) < r * r) out.push_back(o);
    return out;
}

bool inOrderWithin(const std::vector<GameObject*>& part, const std::vector<GameObject*>& all) {
    size_t j = 0;
    for (GameObject* o : part) {
        while (j < all.size() && all[j] != o) ++j;
        if (j++ == all.size()) return false;
    }
    return true;
}

TEST(Places, SearchesRoundAPointFindWhatALookAtEveryObjectFinds) {
    registerTestComponents();
    int searches = 0, ties = 0, unusual = 0, found = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Engine engine(EngineOptions{CHOMP_TEST_DATA});
        engine.log().setEcho(false);
        RandomScene scene(engine, seed);
        for (int round = 0; round < 300; ++round) {
            int changes = scene.pick(6);
            for (int i = 0; i < changes; ++i) scene.change();
            if (round < 20 && seed % 2) continue;  // some tags are first asked about late

            const std::string tag = scene.tags[scene.pick(3)];
            std::vector<GameObject*> all = engine.findAllWithTag(tag);
            for (GameObject* o : all) {
                Vec3 p = o->position();
                unusual += !std::isfinite(p.x + p.y + p.z) || std::fabs(p.x) > 1e6f;
            }
            Vec3 from = scene.searchFrom();
            float r = scene.radius();
            std::vector<GameObject*> near = engine.findWithTagNear(tag, from, r);
            ASSERT_TRUE(inOrderWithin(near, all)) << "objects of the tag, in creation order";
            ASSERT_EQ(inCircle(near, from, r), inCircle(all, from, r));

            // The nearest that the (pure) test takes, by the scan the game's rule describes.
            unsigned mod = 1 + unsigned(scene.pick(3));
            auto accept = [&](GameObject& o) { return o.creationSeq() % mod != 1; };
            GameObject* want = nullptr;
            float best = std::numeric_limits<float>::infinity();
            int atBest = 0;
            for (GameObject* o : all) {
                float d2 = sqrLength(o->position() - from);
                if (d2 == best && accept(*o)) ++atBest;
                if (!(d2 < best) || !accept(*o)) continue;
                best = d2;
                want = o;
                atBest = 1;
            }
            ties += atBest > 1;
            found += want != nullptr;
            ASSERT_EQ(engine.findNearestWithTag(tag, from, accept), want)
                << "from " << from.x << " " << from.y << " " << from.z << " among " << all.size();
            ++searches;
        }
    }
    // The scenes did what they are for.
    EXPECT_GT(ties, searches / 20);
    EXPECT_GT(unusual, searches / 20);
    EXPECT_GT(found, searches / 2);
}

// Ties that a search by cells must not miss: the first created lies in a cell further out
// than an equally near later one, exactly on the edge where the next ring of cells begins.
TEST(Places, TheFirstCreatedOfEquallyNearOnesWinsAcrossCells) {
    struct Case {
        const char* what;
        Vec3 from;
        std::vector<Vec3> objects;  // in creation order; all but the last are as near
    };
    Case cases[] = {
        {"on the edge of the next ring", {20, 0, 16}, {{32, 0, 16}, {20, 0, 4}}},
        {"two rings out, on a diagonal", {1, 0, 1}, {{-39, 0, 1}, {41, 0, 1}, {1, 0, 41}}},
        {"under the searcher and far out", {-1, 0, -1}, {{-1, 70, -1}, {-71, 0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine(EngineOptions{CHOMP_TEST_DATA});
        std::vector<GameObject*> made;
        for (Vec3 p : c.objects) {
            made.push_back(engine.createObject("o"));
            made.back()->setTag("a");
            made.back()->setPosition(p);
        }
        auto any = [](GameObject&) { return true; };
        EXPECT_EQ(engine.findNearestWithTag("a", c.from, any), made.front());
        // And once the first has gone, the next created of the equally near ones.
        made.front()->setActive(false);
        EXPECT_EQ(engine.findNearestWithTag("a", c.from, any), made[1]);
    }
}

// Thousands of objects that come, move and go with no search in between are worked off on
// the way, and the next search still finds the right one.
TEST(Places, ObjectsThatComeAndGoWithNoSearchInBetween) {
    Engine engine(EngineOptions{CHOMP_TEST_DATA});
    auto any = [](GameObject&) { return true; };
    EXPECT_EQ(engine.findNearestWithTag("a", Vec3(0), any), nullptr);
    for (int round = 0; round < 4; ++round) {
        std::vector<GameObject*> made;
        for (int i = 0; i < 3000; ++i) {
            made.push_back(engine.createObject("o"));
            made.back()->setTag("a");
            made.back()->setPosition({float(i % 60) * 5, 0, float(i / 60) * 5});
        }
        for (GameObject* o : made) o->setPosition(o->position() + Vec3(1, 0, 0));
        for (GameObject* o : made) engine.destroy(o);
        engine.frame(0.02f);
    }
    GameObject* far = engine.createObject("far");
    GameObject* near = engine.createObject("near");
    far->setTag("a");
    near->setTag("a");
    far->setPosition({-300, 0, 0});
    near->setPosition({40, 0, 40});
    EXPECT_EQ(engine.findNearestWithTag("a", Vec3(0), any), near);
    EXPECT_EQ(engine.findWithTagNear("a", Vec3(0), 60), (std::vector<GameObject*>{near}));
}

}  // namespace
}  // namespace chomp::test
