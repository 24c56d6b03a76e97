/*
 * Pins the measurements of the welcome views: first the pure layout helpers, called with plain
 * rectangles and sizes, then the widgets as laid out in an open window. Expected values are mostly
 * written as sums of their parts, so a failure shows which distance moved. QRect::right() and
 * bottom() name the last pixel inside, so edges and gaps between widgets carry a + 1 or - 1, while
 * QRectF needs none. Rectangles of nested widgets are first brought into one widget's coordinates
 * with rectIn().
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

#include "Welcome/BlurRevealText.h"
#include "Welcome/CenteredFlow.h"
#include "Welcome/EmptyBoardIllustration.h"
#include "Welcome/GridLines.h"
#include "Welcome/GuideCardBackdrop.h"
#include "Welcome/GuideCardFace.h"
#include "Welcome/IntroTimeline.h"
#include "Welcome/PillButton.h"
#include "Welcome/ProgressRing.h"
#include "Welcome/WelcomeStyle.h"
#include "Views/ZoomControl.h"
#include "WelcomeFixture.h"

namespace tesselwick::testing {
namespace {

TEST(GridLinesTest, LinesAreCentredThirtyFourApart) {
    const auto lines = GridLines::path(Rect(0, 0, 340, 210));
    std::vector<double> xs, ys;
    for (const auto& line : lines) {
        // A line with one x at both ends is vertical, any other horizontal. Each has to span the
        // whole rectangle the other way.
        if (line.from.x == line.to.x) {
            xs.push_back(line.from.x);
            EXPECT_EQ(line.from.y, 0);
            EXPECT_EQ(line.to.y, 210);
        } else {
            ys.push_back(line.from.y);
            EXPECT_EQ(line.from.x, 0);
            EXPECT_EQ(line.to.x, 340);
        }
    }
    // Across 340 there are exactly ten gaps of 34, so eleven lines and nothing left over. Down 210
    // there are six gaps, 204, and the 6 left over are split into 3 above and 3 below.
    ASSERT_EQ(xs.size(), 11u);
    EXPECT_EQ(xs.front(), 0);
    EXPECT_EQ(xs.back(), 340);
    EXPECT_EQ(ys, (std::vector<double>{3, 37, 71, 105, 139, 173, 207}));
    // Offset rectangles start from their own corner.
    EXPECT_EQ(GridLines::path(Rect(10, 20, 50, 40)).front().from.x, 10 + 16 / 2.0);
}

TEST(CenteredFlowTest, LinesSizesAndPlaces) {
    // 4 between items on a line, 3 between lines.
    const CenteredFlow flow{4, 3};
    const std::vector<Size> three(3, Size{50, 20});
    // Two items and the space between are 50 + 4 + 50 = 104, so a line that fits exactly is not
    // broken; the third item wraps.
    EXPECT_EQ(flow.lines(three, 104), (CenteredFlow::Lines{{0, 1}, {2}}));
    Size size = flow.sizeThatFits(three, 104);
    EXPECT_EQ(size.width, 104);
    EXPECT_EQ(size.height, 20 + 3 + 20);
    // The third item is alone on its line and centred on 52, so it starts at 27; its top is the
    // first line's 20 plus 3.
    const auto placed = flow.place(three, 0, 0, 104);
    EXPECT_EQ(placed[0].x, 0);
    EXPECT_EQ(placed[1].x, 54);
    EXPECT_EQ(placed[2].x, 52 - 25);
    EXPECT_EQ(placed[2].y, 23);

    // An item wider than the width keeps its line and its width, centred.
    const std::vector<Size> wide{{200, 10}};
    EXPECT_EQ(flow.lines(wide, 120), (CenteredFlow::Lines{{0}}));
    // The size reported stays within the proposal although the item is 200 wide. Centred on 60,
    // the item starts at -40 and sticks out by 40 on both sides.
    EXPECT_EQ(flow.sizeThatFits(wide, 120).width, 120);
    EXPECT_EQ(flow.place(wide, 0, 0, 120)[0].x, 60 - 100);

    // No proposal: everything on one line.
    size = flow.sizeThatFits(three, std::nullopt);
    // Three items of 50 and two spaces of 4.
    EXPECT_EQ(size.width, 158);
    EXPECT_EQ(size.height, 20);
    // No items take no room, even when a width of 100 is proposed.
    EXPECT_EQ(flow.sizeThatFits({}, 100).width, 0);
    EXPECT_EQ(flow.sizeThatFits({}, 100).height, 0);
}

TEST(BlurRevealTextTest, WordsSplitOnSpacesOnly) {
    // A run of spaces separates once and gives no empty word between; spaces at the ends give none
    // either.
    EXPECT_EQ(BlurRevealText::splitWords("two  words"), (std::vector<std::string>{"two", "words"}));
    EXPECT_EQ(BlurRevealText::splitWords("  lead and trail  "), (std::vector<std::string>{"lead", "and", "trail"}));
    EXPECT_TRUE(BlurRevealText::splitWords("").empty());
    // A tab is part of its word and not a separator.
    EXPECT_EQ(BlurRevealText::splitWords("tab\there"), (std::vector<std::string>{"tab\there"}));
    // Without words it can be made and measured with neither of its last two arguments given.
    BlurRevealText empty("", 0, nullptr, nullptr);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
}

TEST(IntroTimelineTest, DiscEndsCoveringEveryCorner) {
    auto loop = std::make_shared<ManualLoop>(Date{0});
    const Rect window(80, 80, 1000, 700);
    IntroTimeline timeline(loop, window, nullptr, nullptr);
    // The disc grows from 126,126, near the top left corner, so the corner farthest away is the
    // bottom right at 1080,780. That is hypot(954, 654) = 1156.65 away, and 8 more make 1164.65.
    // Covering this corner covers the other three.
    EXPECT_NEAR(IntroTimeline::coverRadius(window), std::hypot(1080 - 126, 780 - 126) + 8, 1e-9);
    EXPECT_NEAR(IntroTimeline::coverRadius(window), 1164.65, 0.01);
    // coveredAt() counts from the start of the timeline, so the start time is added before asking
    // for a state.
    const auto end = timeline.state(timeline.startTime() + IntroTimeline::coveredAt());
    EXPECT_NEAR(end.radius, IntroTimeline::coverRadius(window), 0.5);
    EXPECT_DOUBLE_EQ(end.center.x, 126);
    EXPECT_DOUBLE_EQ(end.center.y, 126);
    // The stages before full cover add up to 2.27 s, and the end comes half a second later, at
    // 2.77.
    EXPECT_NEAR(IntroTimeline::coveredAt(), 0.05 + 0.28 + 0.7 + 0.46 + 0.78, 1e-9);
    EXPECT_NEAR(IntroTimeline::doneAt(), IntroTimeline::coveredAt() + 0.5, 1e-9);
}

class WidgetGeometryTest : public WelcomeFixture {};

TEST_F(WidgetGeometryTest, IllustrationRowsAndLift) {
    EmptyBoardIllustration illustration(loop);
    EXPECT_EQ(illustration.size(), QSize(340, 210));
    const auto& rows = illustration.rows();
    EXPECT_EQ(rows[0].symbol, "photo");
    EXPECT_EQ(rows[1].symbol, "doc.text");
    EXPECT_EQ(rows[2].symbol, "film");
    EXPECT_EQ(rows[1].widths, (std::array<double, 2>{150, 104}));
    EXPECT_EQ(rows[2].tint.name(), WelcomeStyle::rgb(0.93, 0.50, 0.33).name());
    // Three 52-point rows 8 apart, centred in the 190-point stack.
    EXPECT_EQ(FileRow::height(), 52);
    // Three rows and two gaps are 3 * 52 + 2 * 8 = 172, which leaves 9 above and below in the
    // stack of 190. The stack itself starts 10 down in the 210 of the grid. Across, (340 - 236) /
    // 2 = 52.
    EXPECT_EQ(illustration.rowRect(0), QRectF(52, 10 + 9, 236, 52));
    EXPECT_EQ(illustration.rowRect(2).bottom(), 10 + 9 + 172);
    const QRectF lifted = illustration.liftedRowRect();
    // The lifted row is the middle one, grown by 7 % about its centre and moved 8 to the left,
    // with no change in height on the board.
    EXPECT_NEAR(lifted.width(), 236 * 1.07, 1e-9);
    EXPECT_NEAR(lifted.center().x(), illustration.rowRect(1).center().x() - 8, 1e-9);
    EXPECT_NEAR(lifted.center().y(), illustration.rowRect(1).center().y(), 1e-9);
    // The row's parts: the tile inset by the padding, the lines after 12 points.
    const QRectF card(0, 0, 236, 52);
    // 10 of padding on each side of 52 leaves a square of 32.
    EXPECT_EQ(FileRow::tileRect(card), QRectF(10, 10, 32, 32));
    EXPECT_EQ(rows[0].lineRect(card, 0), QRectF(54, 26 - 9.5, 128, 7));
    EXPECT_EQ(rows[0].lineRect(card, 1), QRectF(54, 26 - 9.5 + 13, 84, 6));
}

TEST_F(WidgetGeometryTest, EmptyBoardStackAndPillButtons) {
    openWelcomeWindow();
    EmptyBoardView* view = emptyBoard();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->isVisible());
    const QRect illustration = rectIn(view->illustration(), view);
    EXPECT_EQ(illustration.top(), EmptyBoardView::kPadding - 10) << "the grid overhangs the 190-point stack";
    const QRect sentence = view->sentence()->geometry();
    // Measured from the stack of 190, not from the grid of 210 that overhangs it.
    EXPECT_EQ(sentence.top(), EmptyBoardView::kPadding + 190 + 22);
    EXPECT_EQ(sentence.width(), 360);
    // Half the sentence's width of 360; the tolerance of 1 is for the half pixel lost when widths
    // are odd.
    EXPECT_NEAR(sentence.x() + 180, view->width() / 2.0, 1);
    QWidget* actions = view->actions();
    // Subtracting the positions puts the actions in the view's coordinates; it relies on both
    // being placed in the same parent.
    const QRect actionsInView = QRect(actions->pos() - view->pos(), actions->size());
    EXPECT_EQ(actionsInView.top(), sentence.bottom() + 1 + 22);
    // The view's height reaches past the sentence to take in the actions, with the same padding
    // below them as above the stack.
    EXPECT_EQ(view->height(), actionsInView.bottom() + 1 + EmptyBoardView::kPadding);
    EXPECT_NEAR(actionsInView.center().x(), view->width() / 2.0, 1);
    // Centred on the board.
    const QRect board = boardView().rect();
    EXPECT_NEAR(view->geometry().center().x(), board.center().x(), 1);
    EXPECT_NEAR(view->geometry().center().y(), board.center().y(), 1);

    PillButton* add = view->addButton();
    EXPECT_TRUE(add->prominent());
    EXPECT_EQ(add->horizontalPadding(), 18);
    // The height follows the font of the platform: its line height and 18 of padding in all.
    EXPECT_EQ(add->height(), QFontMetrics(add->font()).height() + 18);
    EXPECT_EQ(add->font().pixelSize(), 13);
    EXPECT_EQ(view->hint()->geometry().top(), add->geometry().bottom() + 1 + 10);
}

TEST_F(WidgetGeometryTest, GuideCardFaceRingAndDeck) {
    openWelcomeWindow();
    // The card on an empty board arrives after 1.6 s, so by now it is there to be measured.
    loop->advance(2);
    GuideCard* card = guideCard();
    ASSERT_TRUE(card);
    processEvents();
    EXPECT_EQ(card->width(), 340);
    GuideCardFace* face = card->face();
    ASSERT_TRUE(face);
    EXPECT_EQ(face->geometry(), QRect(0, 0, 340, 72));
    ProgressRing* ring = face->ring();
    EXPECT_EQ(ring->size(), QSize(42, 42));
    EXPECT_EQ(rectIn(ring, face).left(), 14);
    EXPECT_EQ(rectIn(ring, face).top(), (72 - 42) / 2);
    // The title starts after the ring: 14 to the edge, 42 of ring and 12 between, 68 in all.
    EXPECT_EQ(rectIn(face->title(), face).left(), 14 + 42 + 12);
    EXPECT_EQ(face->title()->font().pixelSize(), 14);
    EXPECT_EQ(face->detail()->font().pixelSize(), 12);
    EXPECT_EQ(face->title()->geometry().bottom() + 1 + 2, face->detail()->geometry().top());
    QToolButton* next = face->nextButton();
    // The finale's face has no such button, so its presence is settled before it is measured.
    ASSERT_TRUE(next);
    EXPECT_EQ(next->size(), QSize(28, 28));
    EXPECT_EQ(rectIn(next, face).right() + 1, 340 - 14);
    // The buttons sit 10 below the deck, at the trailing edge, 8 apart.
    QWidget* row = card->buttonRow();
    EXPECT_EQ(row->geometry().top(), 72 + 10);
    EXPECT_EQ(row->geometry().right() + 1, 340);
    // Taking 1 off turns the difference of the two edges into the empty pixels between the
    // buttons.
    EXPECT_EQ(card->actionButton()->geometry().left() - card->skipAllButton()->geometry().right() - 1, 8);
    EXPECT_EQ(card->skipAllButton()->horizontalPadding(), 14);
    // The card stands 14 above the zoom control, 14 in from the corner.
    QWidget* stack = boardView().zoomStack();
    EXPECT_EQ(stack->geometry().right() + 1, boardView().width() - 14);
    EXPECT_EQ(stack->geometry().bottom() + 1, boardView().height() - 14);
    // Both rectangles are in the stack's coordinates, so this is the free space between card and
    // zoom control.
    EXPECT_EQ(rectIn(boardView().zoomControl(), stack).top() - (rectIn(card, stack).bottom() + 1), 14);
    // Back cards narrow about their top edge and rise 8 each.
    const QRectF back = GuideCardBackdrop::backCardRect(QRectF(0, 0, 340, 72), 2);
    // The third card of the deck: 340 * 0.88 = 299.2 wide, still centred on 170, its top two steps
    // of 8 higher.
    EXPECT_NEAR(back.width(), 340 * 0.88, 1e-9);
    EXPECT_NEAR(back.center().x(), 170, 1e-9);
    EXPECT_EQ(back.top(), -16);
}

TEST_F(WidgetGeometryTest, GlowFrameSpillsPastTheCorner) {
    openWelcomeWindow();
    GuideGlow* glow = guideGlow();
    ASSERT_TRUE(glow);
    // The widget covers the whole board while its light is only in one corner. That is why it has
    // to be transparent to the mouse, or it would take every press on the canvas.
    EXPECT_EQ(glow->geometry(), boardView().rect());
    const QRect frame = glow->glowFrame();
    EXPECT_EQ(frame.size(), QSize(520, 440));
    // 120 of the frame's 520 and 440 lie past the right and bottom edges, so 400x320 of it falls
    // on the board.
    EXPECT_EQ(frame.right() + 1, glow->width() + 120);
    EXPECT_EQ(frame.bottom() + 1, glow->height() + 120);
    EXPECT_TRUE(glow->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace tesselwick::testing
