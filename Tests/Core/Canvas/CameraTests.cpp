/*
 * Checks the camera that maps board points to view points by subtracting its origin and
 * multiplying by its zoom. The tests go from construction and conversion to zooming about a point,
 * fitting a rectangle, JSON and hashing. Each builds its own cameras, so they share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Canvas/Camera.h"

using namespace tesselwick;

// The constructor clamps zoom to 0.02 through 8, but the field is plain, so an assignment can
// leave that range.
TEST(Camera, InitializerClampsButAssignmentDoesNot) {
    EXPECT_EQ(Camera({0, 0}, 0).zoom, 0.02);
    EXPECT_EQ(Camera({0, 0}, -5).zoom, 0.02);
    EXPECT_EQ(Camera({0, 0}, 100).zoom, 8);
    EXPECT_EQ(Camera({0, 0}, 3).zoom, 3);
    Camera camera({0, 0}, 1);
    camera.zoom = 100;
    EXPECT_EQ(camera.zoom, 100);
}

TEST(Camera, ConvertsBetweenBoardAndView) {
    Camera camera({100, -50}, 2);
    EXPECT_EQ(camera.toView(Point{110, -40}), (Point{20, 20}));
    EXPECT_EQ(camera.toWorld(Point{20, 20}), (Point{110, -40}));
    // The corner is converted as given and the size comes out positive: width -10 at zoom 2
    // becomes 20 while x stays 20.
    EXPECT_EQ(camera.toView(Rect(110, -40, -10, 5)), Rect(20, 20, 20, 10));
    EXPECT_EQ(camera.toWorld(Rect(20, 20, 20, -10)), Rect(110, -40, 10, 5));
    EXPECT_EQ(camera.visibleWorldRect({800, 600}), Rect(100, -50, 400, 300));
    // Pan takes view points and divides by the zoom: 100 - 40 / 2 = 80 and -50 + 20 / 2 = -40.
    camera.pan({40, -20});
    EXPECT_EQ(camera.origin, (Point{80, -40}));
}

TEST(Camera, ZoomKeepsAnchorStill) {
    Camera camera({10, 20}, 1);
    Point anchor{300, 200};
    Point before = camera.toWorld(anchor);
    camera.zoomBy(2.5, anchor);
    EXPECT_EQ(camera.zoom, 2.5);
    Point after = camera.toWorld(anchor);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);

    Camera atMax({10, 20}, 8);
    atMax.zoomBy(2, anchor);
    EXPECT_EQ(atMax, Camera({10, 20}, 8));
}

TEST(Camera, FittingCentresRect) {
    Camera camera = Camera::fitting(Rect(0, 0, 1000, 500), Size{500, 500}, 0, 4);
    EXPECT_EQ(camera.zoom, 0.5);
    EXPECT_EQ(camera.toView(Point{500, 250}), (Point{250, 250}));

    // Padding on both sides leaves 460, and 460 / 10 = 46 is cut to the cap of 1.5.
    Camera capped = Camera::fitting(Rect(0, 0, 10, 10), Size{500, 500}, 20, 1.5);
    EXPECT_EQ(capped.zoom, 1.5);

    Camera inFrame = Camera::fitting(Rect(0, 0, 100, 100), Rect(100, 0, 200, 200), 0, 8);
    EXPECT_EQ(inFrame.zoom, 2);
    EXPECT_EQ(inFrame.toView(Point{50, 50}), (Point{200, 100}));
}

TEST(Camera, FittingEdgeCases) {
    // Without width there is no ratio to fit, so zoom is 1 and the centre (100, 125) lands
    // mid-view.
    Camera empty = Camera::fitting(Rect(100, 100, 0, 50), Size{400, 200}, 10, 8);
    EXPECT_EQ(empty.zoom, 1);
    EXPECT_EQ(empty.origin, (Point{100 - 200, 125 - 100}));

    // Padding beyond half the view leaves an available extent of 1.
    Camera padded = Camera::fitting(Rect(0, 0, 10, 20), Size{100, 100}, 60, 8);
    EXPECT_EQ(padded.zoom, 0.05);

    Camera tiny = Camera::fitting(Rect(0, 0, 1e6, 1e6), Size{100, 100}, 0, 8);
    EXPECT_EQ(tiny.zoom, 0.02);
}

TEST(Camera, JSONKeepsStoredZoom) {
    Camera camera({-1.5, 2}, 1);
    // Reading back must not clamp either, or the round trip would return 8.
    camera.zoom = 100;
    JSONValue json = camera.json();
    EXPECT_EQ(json.encoded(), R"({"origin":[-1.5,2],"zoom":100})");
    EXPECT_EQ(Camera::fromJSON(JSONValue::decode(camera.encodedJSON())), camera);
    EXPECT_THROW(Camera::fromJSON(JSONValue::decode(R"({"origin":[0,0]})")), JSONDecodeError);
    EXPECT_THROW(Camera::fromJSON(JSONValue::decode(R"({"zoom":1})")), JSONDecodeError);
    EXPECT_THROW(Camera::fromJSON(JSONValue::decode(R"({"origin":[0],"zoom":1})")), JSONDecodeError);
    camera.zoom = std::nan("");
    EXPECT_THROW(camera.encodedJSON(), JSONEncodeError);
}

// Equal cameras must hash alike, which a hash of the raw bits would break for -0.0.
TEST(Camera, SignedZerosAreEqualAndHashAlike) {
    Camera positive({0, 0}, 1);
    Camera negative({-0.0, -0.0}, 1);
    EXPECT_EQ(positive, negative);
    EXPECT_EQ(std::hash<Camera>{}(positive), std::hash<Camera>{}(negative));
    EXPECT_NE(positive, Camera({0, 1}, 1));
}
