#include "CommandsFixture.h"

namespace tesselwick::testing {

// Card 1 is a ten-second video (its layer marked so, its duration known to
// VideoFrames through the fake source); card 2 another video; 3 a note, 4 a
// grid group with one card.
class CanvasHover : public CommandsFixture {
public:
    void SetUp() override {
        openActive({file(1, Rect(0, 0, 200, 214)), file(2, Rect(300, 0, 200, 214)), note(3, Rect(600, 0, 200, 180)),
                    region(4, Rect(0, 400, 300, 300)), file(5, Rect(32, 472, 200, 214), id(4))});
    }
    std::shared_ptr<ItemLayer> layer(int n) const { return liveLayers().at(id(n)); }
    void makeVideo(int n, double seconds) {
        layer(n)->isVideo = true;
        const std::string path = "/files/" + std::to_string(n) + ".txt";
        videoFrames->duration(path, [](std::optional<double>) {});
        videoSource->durationCompletions.back()(seconds);
        loop->runPending();
    }
    const FakeVideoSource::FrameRequest& lastFrame() const { return videoSource->frames.back(); }
};

TEST_F(CanvasHover, HoverFollowsFileCardsOnlyAndEndsTheOldScrubFirst) {
    struct Case {
        const char* name;
        Point at;
        std::optional<int> hovered;
    };
    const Case cases[] = {
        {"a card", {100, 100}, 1}, {"straight onto another card", {350, 100}, 2}, {"a note", {650, 100}, std::nullopt},
        {"a group", {250, 650}, std::nullopt}, {"a card in a group", {100, 500}, 5}, {"empty canvas", {1000, 600}, std::nullopt},
    };
    makeVideo(1, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hover(c.at);
        EXPECT_EQ(viewPointer().hoveredID(), c.hovered ? std::optional(id(*c.hovered)) : std::nullopt);
        for (int n : {1, 2, 5}) EXPECT_EQ(layer(n)->isHovered, c.hovered == n);
        EXPECT_EQ(viewPointer().lastWorld(), c.at);
    }
    // Card 1 scrubbed while hovered, and stopped when the pointer left it.
    hover({50, 100});
    EXPECT_TRUE(layer(1)->scrubFraction);
    hover({350, 100});
    EXPECT_FALSE(layer(1)->scrubFraction);
    EXPECT_FALSE(layer(1)->isHovered);
}

TEST_F(CanvasHover, ScrubTimesRunFromZeroToJustBeforeTheEnd) {
    makeVideo(1, 10);
    struct Case {
        double x;
        double fraction;
        double seconds;
    };
    // The right edge itself belongs to no card.
    const Case cases[] = {{0, 0, 0}, {50, 0.25, 2.4875}, {100, 0.5, 4.975}, {199.999, 1, 9.95}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        hover({c.x, 100});
        ASSERT_TRUE(layer(1)->scrubFraction);
        EXPECT_NEAR(*layer(1)->scrubFraction, c.fraction, 1e-5);
        EXPECT_NEAR(lastFrame().seconds, c.seconds, 1.0 / 600);
        EXPECT_EQ(lastFrame().path, "/files/1.txt");
        // The card's longer side at zoom 1 and the view's backing scale.
        EXPECT_EQ(lastFrame().bound, static_cast<int>(std::ceil(214 * view->backingScale())));
    }
    // A frame for the newest request is shown, with the bar where it was asked.
    auto image = solidImage(0xff00ff00, 4, 4);
    lastFrame().completion(image);
    EXPECT_EQ(layer(1)->currentImage(), image);
    EXPECT_NEAR(*layer(1)->scrubFraction, 1, 1e-5);
}

TEST_F(CanvasHover, StaleFramesAreDropped) {
    makeVideo(1, 10);
    makeVideo(2, 10);
    auto image = solidImage(0xffff0000, 4, 4);
    // The pointer moved on to another card before the frame came.
    hover({100, 100});
    auto first = videoSource->frames.size() - 1;
    hover({350, 100});
    const PixelImagePointer resting = layer(1)->currentImage();
    videoSource->frames[first].completion(image);
    EXPECT_EQ(layer(1)->currentImage(), resting);
    // The layer was reused for another item meanwhile.
    hover({400, 100});
    layer(2)->itemID = id(99);
    lastFrame().completion(image);
    EXPECT_NE(layer(2)->currentImage(), image);
}

TEST_F(CanvasHover, NarrowCardsAndUntimedVideosDoNotScrub) {
    layer(1)->isVideo = true;
    // The duration has not arrived yet.
    hover({100, 100});
    EXPECT_FALSE(layer(1)->scrubFraction);
    EXPECT_TRUE(videoSource->frames.empty());
    makeVideo(1, 10);
    hover({110, 100});
    EXPECT_TRUE(layer(1)->scrubFraction);
    // Zoomed out to 0.4 the card is 80 points wide: the scrub ends at the next move.
    view->setCamera(Camera({-100, -100}, 0.4), false);
    const std::size_t asked = videoSource->frames.size();
    hover({100, 100});
    EXPECT_FALSE(layer(1)->scrubFraction);
    EXPECT_EQ(videoSource->frames.size(), asked);
}

TEST_F(CanvasHover, CursorsFollowTheToolSpaceAndGroupEdges) {
    const Point edge{300, 550};  // the grid group's right side
    struct Case {
        const char* name;
        CanvasTool tool;
        Point at;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {"select over the edge", CanvasTool::select, edge, Qt::SizeHorCursor},
        {"along the edge", CanvasTool::select, {300, 650}, Qt::SizeHorCursor},
        {"select off the edge restores the arrow", CanvasTool::select, {1000, 600}, Qt::ArrowCursor},
        {"hand over the edge: no resize", CanvasTool::hand, edge, Qt::ArrowCursor},
        {"select over the edge again", CanvasTool::select, edge, Qt::SizeHorCursor},
        {"region on empty canvas", CanvasTool::region, {1000, 600}, Qt::CrossCursor},
    };
    view->setCursor(Qt::ArrowCursor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->tool.set(c.tool);
        hover(c.at);
        EXPECT_EQ(view->cursor().shape(), c.cursor);
    }
    // Entering the view sets the tool's cursor; Space held shows the hand.
    struct Entry {
        CanvasTool tool;
        bool space;
        Qt::CursorShape cursor;
    };
    for (const Entry& e : {Entry{CanvasTool::hand, false, Qt::OpenHandCursor}, Entry{CanvasTool::note, false, Qt::CrossCursor},
                           Entry{CanvasTool::text, true, Qt::OpenHandCursor}, Entry{CanvasTool::lasso, false, Qt::ArrowCursor},
                           Entry{CanvasTool::connector, false, Qt::CrossCursor}}) {
        controller->tool.set(e.tool);
        viewPointer().setSpaceHeld(e.space);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(view.get(), &enter);
        EXPECT_EQ(view->cursor().shape(), e.cursor);
    }
}

TEST_F(CanvasHover, LeavingClearsTheHoverAndAnInactiveWindowGetsNoMoves) {
    makeVideo(1, 10);
    hover({100, 100});
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(viewPointer().hoveredID());
    EXPECT_FALSE(layer(1)->isHovered);
    EXPECT_FALSE(layer(1)->scrubFraction);
    EXPECT_EQ(viewPointer().lastWorld(), (Point{100, 100}));

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(view->isActiveWindow());
    hover({350, 100});
    EXPECT_FALSE(viewPointer().hoveredID());
    EXPECT_EQ(viewPointer().lastWorld(), (Point{100, 100}));
}

}  // namespace tesselwick::testing
