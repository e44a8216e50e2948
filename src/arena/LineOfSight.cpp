/*
 * Finds the objects that hide a creature from a camera position or that the camera is in. find()
 * gathers candidates; hides() first rejects by a cached bounding sphere from boundOf(), then tests
 * the drawn shapes against the sight lines to four points on the body, one blocked line being
 * enough. bounds_ keeps the spheres between calls, and meshes_ is a scratch list that both methods
 * refill.
 */
#include "arena/LineOfSight.hpp"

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
const Vec3 kRoom[] = {{0, 0, 0},           {kCameraRoom, 0, 0}, {-kCameraRoom, 0, 0},
                      {0, kCameraRoom, 0}, {0, -kCameraRoom, 0}, {0, 0, kCameraRoom},
                      {0, 0, -kCameraRoom}};

// Clamps the nearest point to the segment's ends, so a sphere beyond an end counts only if it
// reaches that end. A segment of zero length is tested as a point.
bool sphereCrossesSegment(Vec3 c, float r, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? std::clamp(glm::dot(c - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vec3 d = a + ab * t - c;
    return glm::dot(d, d) <= r * r;
}

}  // namespace

std::array<Vec3, 4> LineOfSight::bodyPoints(Vec3 eye, const GameObject& creature) {
    // For scale 2 and an origin at height 0, the middle is at 0.6, the top point at 1.3 and the
    // side points 0.8 to either side, across the view. Seen from straight above, the cross product
    // vanishes and the x axis is used.
    float size = creature.localScale().x;
    Vec3 middle = creature.position() + Vec3(0, 0.3f * size, 0);
    Vec3 across = glm::cross(Vec3(0, 1, 0), middle - eye);
    float len = glm::length(across);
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
        Vec3 c;
        float r;
        if (!drawnShapeSphere(*m, c, r)) continue;
        spheres.push_back({c, r});
        lo = glm::min(lo, c - Vec3(r));
        hi = glm::max(hi, c + Vec3(r));
    }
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
    // Filled only after boundOf(), which may overwrite the same list.
    meshes_.clear();
    o.getComponentsInChildren(meshes_);
    for (MeshRenderer* m : meshes_) {
        for (Vec3 r : kRoom)
            if (drawnShapeHolds(*m, eye + r)) return true;
        for (Vec3 p : points)
            if (drawnShapeCrossesSegment(*m, eye, p)) return true;
    }
    return false;
}

void LineOfSight::find(Engine& e, Vec3 eye, const GameObject& target,
                       const std::function<bool(const GameObject&)>& counts,
                       const std::vector<ObjectRef>& scenery, std::vector<GameObject*>& out) {
    out.clear();
    auto points = bodyPoints(eye, target);
    // The search is centred halfway along the sight line: a camera 20 away on the ground and a
    // target of scale 2 give a reach of 10 + 2 + 12 = 24.
    Vec3 mid = (eye + points[0]) * 0.5f;
    float reach = 0.5f * std::hypot(eye.x - points[0].x, eye.z - points[0].z) +
                  target.localScale().x + kLargestReach;
    for (GameObject* o : e.findWithTagNear("obj", mid, reach))
        if (o->activeInHierarchy() && counts(*o) && hides(*o, eye, points)) out.push_back(o);
    // Scenery groups are not filtered by counts or by distance; their active direct children go
    // straight to hides().
    for (const ObjectRef& group : scenery)
        if (GameObject* g = group.get(); g && g->activeInHierarchy())
            for (GameObject* o : g->children())
                if (o->activeInHierarchy() && hides(*o, eye, points)) out.push_back(o);
}

}  // namespace chomp
