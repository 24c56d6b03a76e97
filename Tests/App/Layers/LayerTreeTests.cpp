/*
 * Checks the layer tree and the geometry it rests on: sublayer order and parents, paint order by
 * depth, frames and paint extents, path winding, and taking transforms apart. The tree tests run
 * inside one transaction that SetUp opens with actions off, so setters start no implicit
 * animations, and the base TearDown commits it. The path and transform tests work on plain values
 * without the fixture.
 */
#include <cmath>
#include <numbers>

#include "LayerTestSupport.h"

namespace tesselwick::testing {
namespace {

class LayerTreeTests : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        LayerTransaction::begin();
        LayerTransaction::setDisableActions(true);
    }
};

std::vector<Layer*> order(const Layer& layer) { return layer.paintOrder(); }

TEST_F(LayerTreeTests, SublayersInsertMoveAndLeave) {
    auto root = Layer::make();
    auto a = Layer::make(), b = Layer::make(), c = Layer::make();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayer(c, 0);
    EXPECT_EQ(root->sublayers(), (std::vector<Layer::Ref>{c, a, b}));
    // Three is one past the end while c still sits at 0. Once c is taken out only two layers
    // remain, and the call must still put it last.
    root->insertSublayer(c, 3);  // moving within the same parent
    EXPECT_EQ(root->sublayers(), (std::vector<Layer::Ref>{a, b, c}));
    auto other = Layer::make();
    other->addSublayer(b);  // reparenting takes it out of its old parent
    EXPECT_EQ(root->sublayers(), (std::vector<Layer::Ref>{a, c}));
    EXPECT_EQ(b->superlayer(), other.get());
    // other is b's parent, so adding it below b would close a loop; its superlayer must stay null.
    b->addSublayer(other);  // a cycle is refused
    EXPECT_EQ(other->superlayer(), nullptr);
    a->removeFromSuperlayer();
    EXPECT_EQ(a->superlayer(), nullptr);
    EXPECT_EQ(root->sublayers(), (std::vector<Layer::Ref>{c}));
}

TEST_F(LayerTreeTests, PaintOrderIsByZPositionThenSublayerOrder) {
    auto root = Layer::make();
    auto a = Layer::make(), b = Layer::make(), c = Layer::make(), d = Layer::make();
    for (auto& layer : {a, b, c, d}) root->addSublayer(layer);
    b->setZPosition(5);
    d->setZPosition(-1);
    // d at −1 comes first and b at 5 last, while a and c tie at 0 and keep their sublayer order.
    EXPECT_EQ(order(*root), (std::vector<Layer*>{d.get(), a.get(), c.get(), b.get()}));
    b->setZPosition(0);  // the cached order follows changes
    EXPECT_EQ(order(*root), (std::vector<Layer*>{d.get(), a.get(), b.get(), c.get()}));
    d->removeFromSuperlayer();
    EXPECT_EQ(order(*root), (std::vector<Layer*>{a.get(), b.get(), c.get()}));
}

TEST_F(LayerTreeTests, FrameFollowsPositionAnchorAndTransform) {
    auto layer = Layer::make();
    layer->setFrame({10, 20, 100, 50});
    // The anchor starts in the middle of the layer, so the position is 10 + 100 / 2 = 60 and 20 +
    // 50 / 2 = 45.
    EXPECT_EQ(layer->position(), (Point{60, 45}));
    EXPECT_EQ(layer->bounds(), (Rect{0, 0, 100, 50}));
    // A new anchor leaves the position at (60, 45), so the frame moves until its corner lies
    // there. The scale then works about that corner, which stays put while the size doubles.
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), (Rect{60, 45, 100, 50}));
    layer->setTransform(Transform3D::scale(2, 2));
    EXPECT_EQ(layer->frame(), (Rect{60, 45, 200, 100}));
}

TEST_F(LayerTreeTests, PaintExtentCoversShadowsAndUnclippedSublayers) {
    auto card = Layer::make();
    card->setFrame({0, 0, 100, 100});
    auto child = Layer::make();
    child->setFrame({150, 0, 10, 10});
    card->addSublayer(child);
    EXPECT_EQ(card->paintExtent(), (Rect{0, 0, 160, 100}));
    card->setMasksToBounds(true);
    EXPECT_EQ(card->paintExtent(), (Rect{0, 0, 100, 100}));
    card->setShadowOpacity(0.5);
    card->setShadowRadius(2);
    card->setShadowOffset({0, 10});
    // For radius 2 the shadow reaches 5 points past its shape: −5 to 105 across and 10 − 5 = 5 to
    // 110 + 5 = 115 down. Joined with the card's own 0 to 100, that makes 110 × 115.
    EXPECT_EQ(card->paintExtent(), (Rect{-5, 0, 110, 115}));
    child->setFrame({0, 0, 10, 10});
    card->setMasksToBounds(false);
    EXPECT_EQ(card->paintExtent(), (Rect{-5, 0, 110, 115}));
}

TEST(LayerPathTests, ContainsUsesNonZeroWinding) {
    LayerPath path = LayerPath::rect({0, 0, 100, 100});
    path.addRect({25, 25, 50, 50});  // same direction: still inside under non-zero winding
    LayerPath hole = LayerPath::rect({0, 0, 100, 100});
    // The inner square runs against the outer one, so their windings cancel to 0 and the middle
    // counts as outside.
    hole.moveTo({25, 25});
    hole.lineTo({25, 75});
    hole.lineTo({75, 75});
    hole.lineTo({75, 25});
    hole.closeSubpath();
    LayerPath open;  // an open lasso closes itself
    open.moveTo({0, 0});
    open.lineTo({100, 0});
    open.lineTo({0, 100});
    struct Case {
        const LayerPath* path;
        Point point;
        bool inside;
    };
    for (Case c : {Case{&path, {50, 50}, true}, Case{&path, {10, 10}, true}, Case{&path, {150, 50}, false},
                   Case{&hole, {50, 50}, false}, Case{&hole, {10, 50}, true}, Case{&open, {20, 20}, true},
                   Case{&open, {80, 80}, false}}) {
        EXPECT_EQ(c.path->contains(c.point), c.inside) << c.point.x << "," << c.point.y;
        // The converted Qt path must give the same answers, so the fill rule has to come across
        // with the points.
        EXPECT_EQ(c.path->toQPainterPath().contains(QPointF(c.point.x, c.point.y)), c.inside);
    }
    LayerPath circle = LayerPath::ellipse({0, 0, 100, 100});
    // (50, 95) is 45 from the centre, within the radius of 50; (5, 5) is about 64 from it.
    EXPECT_TRUE(circle.contains({50, 95}));
    EXPECT_FALSE(circle.contains({5, 5}));
}

TEST(TransformTests, DecompositionRoundTrips) {
    Transform3D perspective;
    perspective.setM34(-1.0 / 500);
    // The mirror has a negative determinant, so its sign must land in one of the parts for the
    // product to come back. The turn by 0.49 π under a camera stops just short of edge on.
    std::vector<Transform3D> cases{
        Transform3D::identity(),
        Transform3D::translation(10, -20, 3),
        Transform3D::scale(2, 0.5),
        Transform3D::rotation(0.7, 0, 0, 1),
        Transform3D::rotation(-2.5, 0, 1, 0),
        Transform3D::rotation(1.2, 1, 0, 0),
        Transform3D::scale(-1, 1),
        perspective.rotated(0.49 * std::numbers::pi, 0, 1, 0).rotated(-0.3, 1, 0, 0),
        Transform3D::scale(3, 3).concat(Transform3D::rotation(0.4, 0, 0, 1)).concat(Transform3D::translation(5, 6)),
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        auto parts = DecomposedTransform::of(cases[n]);
        ASSERT_TRUE(parts) << n;
        Transform3D back = parts->recomposed();
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(back.m[i][j], cases[n].m[i][j], 1e-9) << n << ": " << i << j;
    }
    // A zero scale flattens one axis and cannot be inverted, so there are no parts to give.
    EXPECT_FALSE(DecomposedTransform::of(Transform3D::scale(0, 1)));
}

TEST(TransformTests, RotationFollowsFlippedRowVectorConvention) {
    // A quarter turn about z takes +x to +y, which points down on screen.
    QPointF p = Transform3D::rotation(std::numbers::pi / 2, 0, 0, 1).flattened().map(QPointF(1, 0));
    EXPECT_NEAR(p.x(), 0, 1e-12);
    EXPECT_NEAR(p.y(), 1, 1e-12);
    Transform3D t = Transform3D::translation(5, 0).scaled(2, 2);  // scale first, then translate
    // (1, 1) doubles to (2, 2) and then moves to (7, 2); the other order would give (12, 2).
    EXPECT_EQ(t.flattened().map(QPointF(1, 1)), QPointF(7, 2));
}

TEST(TransformTests, KeyPathsReadAndWriteScaleAndRotation) {
    LayerState s;
    s.transform = Transform3D::rotation(0.3, 0, 0, 1).concat(Transform3D::translation(4, 5));
    // Writing one part must leave the others alone: the rotation stays 0.3 under the new scale,
    // and the translation, in the last row for row vectors, stays under the new rotation.
    ASSERT_TRUE(s.setValue("transform.scale", 2.0));
    EXPECT_NEAR(std::get<double>(*s.value("transform.scale")), 2, 1e-12);
    EXPECT_NEAR(std::get<double>(*s.value("transform.rotation.z")), 0.3, 1e-12);
    ASSERT_TRUE(s.setValue("transform.rotation.z", -1.0));
    EXPECT_NEAR(std::get<double>(*s.value("transform.rotation.z")), -1, 1e-12);
    EXPECT_NEAR(s.transform.m[3][0], 4, 1e-12);
    EXPECT_FALSE(s.setValue("transform.scale", std::string("big")));
}

}  // namespace
}  // namespace tesselwick::testing
