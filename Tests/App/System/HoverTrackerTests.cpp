/*
 * Checks that a HoverTracker turns a widget's enter, leave and hide events into alternating
 * reports of true and false while the widget still receives its own events. Events are sent
 * directly to the widget, so no real pointer is needed and reports are there as soon as the
 * sending call returns. A table of step sequences covers the combinations, and two separate tests
 * cover a hidden parent and a replaced action.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QWidget>
#include <vector>

#include "System/HoverTracker.h"

namespace tesselwick {
namespace {

// A widget that counts the pointer events reaching it.
class CountingWidget final : public QWidget {
public:
    int enters = 0;
    int leaves = 0;

protected:
    void enterEvent(QEnterEvent*) override { ++enters; }
    void leaveEvent(QEvent*) override { ++leaves; }
};

// Hiding is a step of its own because it must end a hover even when no leave event follows.
enum class Step { enter, leave, hide };

// Enter and leave are made by hand and delivered at once by sendEvent. Hiding goes through the
// widget itself, so Qt produces the hide event.
void send(QWidget& widget, Step step) {
    switch (step) {
    case Step::enter: {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&widget, &event);
        break;
    }
    case Step::leave: {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &event);
        break;
    }
    case Step::hide: widget.hide(); break;
    }
}

// Pairs the steps with the reports expected from them. The lists differ in length where a step
// changes nothing: enter, enter, leave reports just true and false.
struct HoverCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<bool> reported;
};

class HoverTrackerSteps : public ::testing::TestWithParam<HoverCase> {};

TEST_P(HoverTrackerSteps, ReportsEachEnterAndLeaveOnceWithoutTakingThem) {
    CountingWidget widget;
    widget.resize(40, 40);
    widget.show();
    std::vector<bool> reported;
    // Made after show(), and it records through a reference to the local list, so the order of
    // reports can be compared as a whole.
    auto* tracker = new HoverTracker(&widget, [&](bool inside) { reported.push_back(inside); });
    int enters = 0;
    int leaves = 0;
    for (Step step : GetParam().steps) {
        send(widget, step);
        // Adds 1 when the step matches and 0 otherwise. Hide steps add to neither count, as the
        // test sends no leave event for them.
        enters += step == Step::enter;
        leaves += step == Step::leave;
    }
    EXPECT_EQ(reported, GetParam().reported);
    EXPECT_EQ(widget.enters, enters) << "the widget still gets every enter";
    EXPECT_EQ(widget.leaves, leaves) << "the widget still gets every leave";
    // The tracker's own state must agree with its last report, and must be false when it never
    // reported anything.
    EXPECT_EQ(tracker->inside(), !reported.empty() && reported.back());
}

// The cases after a hide matter most: a leave that arrives later must not be reported a second
// time, and hiding a widget the pointer has already left reports nothing.
INSTANTIATE_TEST_SUITE_P(
    Steps, HoverTrackerSteps,
    ::testing::Values(HoverCase{"EnterThenLeave", {Step::enter, Step::leave}, {true, false}},
                      HoverCase{"RepeatedEnterOnce", {Step::enter, Step::enter, Step::leave}, {true, false}},
                      HoverCase{"LeaveWithoutEnterNothing", {Step::leave}, {}},
                      HoverCase{"HiddenWhileInsideLeaves", {Step::enter, Step::hide}, {true, false}},
                      HoverCase{"HiddenOutsideNothing", {Step::enter, Step::leave, Step::hide}, {true, false}},
                      HoverCase{"LeaveAfterHideNotTwice", {Step::enter, Step::hide, Step::leave}, {true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// The child is never hidden by a call of its own; it disappears with its parent, and the hover
// must end all the same.
TEST(HoverTracker, HidingTheParentEndsTheHover) {
    QWidget parent;
    auto* child = new QWidget(&parent);
    parent.show();
    std::vector<bool> reported;
    new HoverTracker(child, [&](bool inside) { reported.push_back(inside); });
    send(*child, Step::enter);
    parent.hide();
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

TEST(HoverTracker, TheLatestActionIsCalled) {
    QWidget widget;
    int first = 0;
    int second = 0;
    HoverTracker* tracker = new HoverTracker(&widget, [&](bool) { ++first; });
    // Replaces the first action and does not add to it, so one enter counts once for the second
    // and not at all for the first.
    tracker->setAction([&](bool) { ++second; });
    send(widget, Step::enter);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace tesselwick
