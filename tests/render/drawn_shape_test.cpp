// The drawn shape that sight lines are tested against: a box as the box it is, however it is
// turned and scaled (a segment that meets only its bounding sphere misses it), a sphere as a
// sphere, a plane as a flat square; a mesh that is no primitive covers nothing.
#include "platform/render/drawn_shape.hpp"

#include "fixture.hpp"

namespace chomp::test {
namespace {

struct DrawnShapes : RenderFixture {};

TEST_F(DrawnShapes, SegmentsAndPointsAgainstWhatIsDrawn) {
    // A tall box 2 x 10 x 2 turned 45 degrees about y, standing at x = 10.
    MeshRenderer* tower = mesh("tower", "box", {10, 5, 0});
    tower->gameObject().setLocalScale({2, 10, 2});
    tower->gameObject().setLocalRotation(eulerToQuat({0, 45, 0}));
    MeshRenderer* ball = mesh("ball", "sphere", {-10, 0, 0});
    ball->gameObject().setLocalScale(Vec3(4));  // radius 2
    MeshRenderer* floor = mesh("floor", "plane", {0, 0, 20});
    floor->gameObject().setLocalScale({4, 1, 4});
    MeshRenderer* model = mesh("model", "house.gltf", {0, 0, -20});

    struct Case {
        const char* what;
        MeshRenderer* m;
        Vec3 a, b;
        bool crosses;
    };
    const float corner = 1.414f;  // the turned box's corner along x
    const Case cases[] = {
        {"through the tower", tower, {0, 5, 0}, {20, 5, 0}, true},
        {"ends inside it", tower, {0, 5, 0}, {10, 5, 0}, true},
        {"starts inside it", tower, {10, 9, 0}, {10, 30, 30}, true},
        {"just past the turned corner",
         tower,
         {10 + corner + 0.05f, 0, -5},
         {10 + corner + 0.05f, 9, 5},
         false},
        {"just inside the turned corner",
         tower,
         {10 + corner - 0.05f, 0, -5},
         {10 + corner - 0.05f, 9, 5},
         true},
        {"over its top", tower, {0, 10.2f, 0}, {20, 10.2f, 0}, false},
        {"short of it", tower, {0, 5, 0}, {8, 5, 0}, false},
        // In the sphere's bounding box but outside the sphere: near its corner.
        {"by the ball's box corner", ball, {-8.3f, 1.7f, -5}, {-8.3f, 1.7f, 5}, false},
        {"through the ball", ball, {-10, 1.9f, -5}, {-10, 1.9f, 5}, true},
        {"down through the floor", floor, {1, 5, 21}, {1, -5, 21}, true},
        {"above the floor", floor, {-5, 1, 20}, {5, 1, 20}, false},
        {"a mesh that is no primitive", model, {0, 0, -30}, {0, 0, -10}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drawnShapeCrossesSegment(*c.m, c.a, c.b), c.crosses);
        EXPECT_EQ(drawnShapeCrossesSegment(*c.m, c.b, c.a), c.crosses) << "either way";
    }
    EXPECT_TRUE(drawnShapeHolds(*tower, {10, 9.9f, 0}));
    EXPECT_TRUE(drawnShapeHolds(*tower, {10 + corner - 0.05f, 5, 0}));
    EXPECT_FALSE(drawnShapeHolds(*tower, {10 + 1.05f, 5, 1.05f})) << "outside a turned face";
    EXPECT_TRUE(drawnShapeHolds(*ball, {-10, 1.9f, 0}));
    EXPECT_FALSE(drawnShapeHolds(*ball, {-8.3f, 1.7f, 0}));
    EXPECT_FALSE(drawnShapeHolds(*model, {0, 0, -20}));
    // Flattened to nothing: nothing to hide behind.
    tower->gameObject().setLocalScale({2, 0, 2});
    EXPECT_FALSE(drawnShapeCrossesSegment(*tower, {0, 0, 0}, {20, 0, 0}));
}

}  // namespace
}  // namespace chomp::test
