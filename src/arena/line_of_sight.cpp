/*
 * Finds the objects that block the view from an eye point to a creature, with tests that cost more
 * as fewer candidates remain. A list of objects and their ground places is kept between calls.
 * Those near the sight line's track on the ground go on to a cached bounding sphere, and what
 * passes that has its drawn shapes tested against the camera and the four body points.
 */
#include "arena/line_of_sight.hpp"

#include <algorithm>
#include <cmath>

#include "platform/render/drawn_shape.hpp"
#include "platform/render/render.hpp"

namespace chomp {

namespace {

// The largest drawn object's reach from its origin on the ground (a landmark's corner).
constexpr float kLargestReach = 12.0f;
// The camera counts as in an object a little before it is: a wall never fills the view.
constexpr float kCameraRoom = 1.0f;
const Vec3 kRoom[] = {{0, 0, 0},           {kCameraRoom, 0, 0},  {-kCameraRoom, 0, 0},
                      {0, kCameraRoom, 0}, {0, -kCameraRoom, 0}, {0, 0, kCameraRoom},
                      {0, 0, -kCameraRoom}};

// Takes the point of the segment nearest the centre and compares squared distances, so touching
// counts. For a = (0,0,0), b = (10,0,0), c = (4,3,0) and r = 3, t is 0.4 and 9 <= 9 holds. A
// segment of no length is tested as the point a.
bool sphereCrossesSegment(Vec3 c, float r, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? std::clamp(glm::dot(c - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vec3 d = a + ab * t - c;
    return glm::dot(d, d) <= r * r;
}

}  // namespace

std::array<Vec3, 4> LineOfSight::bodyPoints(Vec3 eye, const GameObject& creature) {
    float size = creature.localScale().x;
    Vec3 middle = creature.position() + Vec3(0, 0.3f * size, 0);
    Vec3 across = glm::cross(Vec3(0, 1, 0), middle - eye);
    float len = glm::length(across);
    // The sides lie level, square to the view. With the eye straight above or below the middle the
    // cross product is near zero and cannot be normalised, so the x axis stands in.
    across = len > 1e-6f ? across * (0.4f * size / len) : Vec3(0.4f * size, 0, 0);
    return {middle, middle + Vec3(0, 0.35f * size, 0), middle + across, middle - across};
}

const LineOfSight::Bound& LineOfSight::boundOf(GameObject& o) {
    Bound& b = bounds_[&o];
    if (b.ref.get() == &o && b.origin == o.position()) return b;
    // Taken anew: a new object at this address, or one that moved (blown away, say).
    b.ref = &o;
    b.origin = o.position();
    meshes_.clear();
    o.getComponentsInChildren(meshes_);
    Vec3 lo(1e30f), hi(-1e30f);
    std::vector<std::pair<Vec3, float>> spheres;
    for (MeshRenderer* m : meshes_) {
        DrawnShape s(*m);
        if (s.empty()) continue;
        Vec3 c = s.centre();
        float r = s.radius();
        spheres.push_back({c, r});
        lo = glm::min(lo, c - Vec3(r));
        hi = glm::max(hi, c + Vec3(r));
    }
    // Two spheres of radius 1 at x = 0 and x = 4 give a box from -1 to 5, so centre 2 and radius 2
    // + 1 = 3. An object with nothing drawn gets radius 0 at its own position.
    b.centre = spheres.empty() ? o.position() : (lo + hi) * 0.5f;
    b.radius = 0;
    for (auto& [c, r] : spheres) b.radius = std::max(b.radius, glm::length(c - b.centre) + r);
    return b;
}

bool LineOfSight::hides(GameObject& o, Vec3 eye, const std::array<Vec3, 4>& points) {
    const Bound& b = boundOf(o);
    float room = b.radius + kCameraRoom;
    bool near = glm::dot(eye - b.centre, eye - b.centre) <= room * room;
    for (Vec3 p : points) near = near || sphereCrossesSegment(b.centre, b.radius, eye, p);
    if (!near) return false;
    // boundOf shares this buffer and may have answered from its cache, leaving another object's
    // meshes in it.
    meshes_.clear();
    o.getComponentsInChildren(meshes_);
    for (MeshRenderer* m : meshes_) {
        DrawnShape s(*m);
        if (glm::length(eye - s.centre()) <= s.radius() + kCameraRoom)
            for (Vec3 r : kRoom)
                if (s.holds(eye + r)) return true;
        for (Vec3 p : points)
            if (s.crosses(eye, p)) return true;
    }
    return false;
}

void LineOfSight::find(Engine& e, Vec3 eye, const GameObject& target,
                       const std::function<bool(const GameObject&)>& counts,
                       const std::vector<ObjectRef>& scenery, std::vector<GameObject*>& out) {
    out.clear();
    auto points = bodyPoints(eye, target);
    // Nothing drawn reaches further than this from its origin across the ground, so only
    // what stands this near the sight line's track on the ground is looked at closely.
    const float near = target.localScale().x + kLargestReach + kCameraRoom;
    Vec2 from(eye.x, eye.z), track = Vec2(points[0].x, points[0].z) - from;
    float track2 = glm::dot(track, track);
    auto nearTrack = [&](Vec2 p) {
        Vec2 d = p - from;
        float t = track2 > 0 ? std::clamp(glm::dot(d, track) / track2, 0.0f, 1.0f) : 0.0f;
        Vec2 off = d - track * t;
        return glm::dot(off, off) <= near * near;
    };
    // listAge_ starts at kListFor, so the first call takes the list. `counts` is asked only here:
    // a change in its answer shows at the next listing.
    if (++listAge_ >= kListFor) {
        listAge_ = 0;
        spots_.clear();
        auto list = [&](GameObject* o) {
            Vec3 p = o->position();
            spots_.push_back({o, {p.x, p.z}});
        };
        for (GameObject* o : e.findAllWithTag("obj"))
            if (counts(*o)) list(o);
        for (const ObjectRef& group : scenery)
            if (GameObject* g = group.get())
                for (GameObject* o : g->children()) list(o);
    }
    for (const Spot& s : spots_) {
        if (!nearTrack(s.ground)) continue;
        // The list can be many calls old, so the object is looked up again and passed over if gone
        // or inactive.
        GameObject* o = s.obj.get();
        if (o && o->activeInHierarchy() && hides(*o, eye, points)) out.push_back(o);
    }
}

}  // namespace chomp
