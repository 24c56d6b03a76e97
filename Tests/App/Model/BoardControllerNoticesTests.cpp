/*
 * Checks how long a notice stays up, how an error is reported, and how edits of the selection
 * behave with and without a pending preview. A notice is timed by the fixture's loop, so the tests
 * step the clock to just before and exactly at each limit. The selection edits share one table:
 * each entry runs once with three cards selected and once with nothing selected.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ControllerFixture.h"

namespace tesselwick {
namespace {

using testing::ControllerFixture;

class BoardControllerNotices : public ::testing::Test, protected ControllerFixture {
protected:
    std::shared_ptr<BoardController> controller;

    void SetUp() override {
        // The cards are uneven on purpose, so aligning and distributing have work to do. Their
        // left edges and bottoms differ, and the horizontal gaps are 50 (200 to 250) and 150 (450
        // to 600).
        seed({file(1, {{0, 0}, {200, 214}}), file(2, {{250, 40}, {200, 214}}), file(3, {{600, 80}, {200, 214}})});
        controller = openBoard();
    }
};

// A script of notices to show and of what must be visible when. Times are seconds on the loop's
// clock, not distances from the step before.
struct NoticeTimelineCase {
    const char* name;
    std::vector<std::pair<double, const char*>> shows;     // at time, text
    std::vector<std::pair<double, const char*>> expected;  // at time, notice (nullptr: none)
};

class NoticeTimeline : public BoardControllerNotices, public ::testing::WithParamInterface<NoticeTimelineCase> {};

TEST_P(NoticeTimeline, ANoticeIsClearedOnlyByTheTimerOfItsOwnText) {
    struct Event {
        double time;
        const char* text;
        bool isShow;
    };
    // Shows go in first and the sort is stable, so at equal times a notice would be shown before
    // it is checked.
    std::vector<Event> events;
    for (auto [time, text] : GetParam().shows) events.push_back({time, text, true});
    for (auto [time, text] : GetParam().expected) events.push_back({time, text, false});
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    for (const Event& event : events) {
        // Event times are absolute, so the loop moves on only by what is left until the event.
        loop->advance(event.time - loop->now());
        if (event.isShow) {
            controller->show(event.text);
        } else if (event.text) {
            EXPECT_EQ(controller->notice.get(), event.text) << "at " << event.time;
        } else {
            EXPECT_EQ(controller->notice.get(), std::nullopt) << "at " << event.time;
        }
    }
}

// A timer clears the notice if the text on show equals its own. In the second timeline the first
// timer fires at 5, finds another text and leaves it until 7. In the last one the timer of the
// first A fires at 5 and finds A again, so the second showing ends after three seconds, not five.
INSTANTIATE_TEST_SUITE_P(
    Timelines, NoticeTimeline,
    ::testing::Values(
        NoticeTimelineCase{"OneNoticeLastsFiveSeconds", {{0, "Saved."}}, {{4.999, "Saved."}, {5, nullptr}}},
        NoticeTimelineCase{"ADifferentTextGetsItsOwnFiveSeconds",
                           {{0, "First"}, {2, "Second"}},
                           {{5, "Second"}, {6.999, "Second"}, {7, nullptr}}},
        NoticeTimelineCase{"TheSameTextIsClearedByTheFirstTimer",
                           {{0, "Same"}, {3, "Same"}},
                           {{4.999, "Same"}, {5, nullptr}, {8, nullptr}}},
        NoticeTimelineCase{"AnOlderTextShownAgainAfterAnotherIsClearedByItsFirstTimer",
                           {{0, "A"}, {1, "B"}, {2, "A"}},
                           {{4.999, "A"}, {5, nullptr}, {7, nullptr}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Observing starts after the notice is shown, and the list stays empty: observing does not replay
// the present value, and neither closing nor the outstanding timer publishes a change.
TEST_F(BoardControllerNotices, ANoticeOfAClosedBoardIsNeverClearedAndANewControllerHasNone) {
    controller->show("Sorted 2 files.");
    Published<std::optional<std::string>>* notice = &controller->notice;
    std::vector<std::optional<std::string>> seen;
    Observation observation = notice->observe([&](const auto& value) { seen.push_back(value); });
    controller->close();
    controller.reset();
    loop->advance(10);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(openBoard()->notice.get(), std::nullopt);
}

TEST_F(BoardControllerNotices, ReportShowsTheTitleAndTheErrorsDescription) {
    controller->report(std::runtime_error("The file “a.heic” could not be read."), "Convert to PNG");
    EXPECT_EQ(dialogs->alerts, (std::vector<testing::FakeDialogs::Alert>{
                                   {"Convert to PNG didn’t finish", "The file “a.heic” could not be read."}}));
}

// An edit of the selection and the undo name it must leave. Different edits may share a name, as
// both alignments do.
struct SelectionEditCase {
    const char* name;
    std::function<void(BoardController&)> edit;
    const char* editName;
};

class SelectionEdit : public BoardControllerNotices, public ::testing::WithParamInterface<SelectionEditCase> {};

TEST_P(SelectionEdit, EditsTheSelectionAsOneNamedUndoableEdit) {
    controller->setSelection({id(1), id(2), id(3)});
    canvas->calls.clear();
    GetParam().edit(*controller);
    EXPECT_EQ(controller->document().undoName(), GetParam().editName);
    // The canvas hears of the edit once. Only the start of the call is compared, because the rest
    // of the text depends on the items.
    ASSERT_EQ(canvas->calls.size(), 1u);
    EXPECT_EQ(canvas->calls[0].rfind("itemsChanged ", 0), 0u);
    EXPECT_EQ(controller->selection(), (IDSet{id(1), id(2), id(3)}));
    loop->advance(BoardController::kSaveDelay);
    EXPECT_EQ(boardWrites(), 1u);
}

// Without a selection the edit must stop before it records or schedules anything. A save timer
// would raise the pending count to two.
TEST_P(SelectionEdit, WithNothingSelectedChangesAndSchedulesNothing) {
    GetParam().edit(*controller);
    EXPECT_FALSE(controller->document().canUndo());
    EXPECT_EQ(loop->pendingTimers(), 1u) << "only the index rebuild of opening";
    EXPECT_TRUE(canvas->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SelectionEdit,
    ::testing::Values(SelectionEditCase{"AlignLeft", [](BoardController& c) { c.align(Alignment::left); }, "Align"},
                      SelectionEditCase{"AlignBottom", [](BoardController& c) { c.align(Alignment::bottom); }, "Align"},
                      SelectionEditCase{"DistributeHorizontally",
                                        [](BoardController& c) { c.distribute(DistributeAxis::horizontal); },
                                        "Distribute"},
                      SelectionEditCase{"BringToFront", [](BoardController& c) { c.bringToFront(); }, "Bring to Front"}),
    [](const auto& info) { return std::string(info.param.name); });

// The preview is already an entry in the undo stack when the next edit arrives. The edit accepts
// the preview and adds its own entry, so one undo returns to the previewed arrangement and not to
// the one before it.
TEST_F(BoardControllerNotices, AnEditDuringAPreviewKeepsItAndUndoTakesBackOnlyTheEdit) {
    controller->perform("Layout by Type", [](Transaction& t) {
        t.update(id(1), [](CanvasItem& item) { item.frame.origin.y = 700; });
    });
    controller->enterPreview("Arranged 3 files by type into 1 groups.");
    std::vector<CanvasItem> previewed = controller->document().arrangement();
    controller->setSelection({id(1), id(2)});
    controller->bringToFront();
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_FALSE(controller->savesSuspended());
    EXPECT_GT(controller->document().find(id(1))->z, 0);
    controller->undo();
    EXPECT_EQ(controller->document().arrangement(), previewed);
    EXPECT_EQ(controller->document().undoName(), "Layout by Type");
}

// The edit changes nothing, yet it still ends the preview. Saves were held until then, so one must
// now be scheduled, or the previewed board would never be written.
TEST_F(BoardControllerNotices, AnEmptyEditDuringAPreviewStillReleasesTheHeldSaves) {
    controller->enterPreview("Arranged 3 files by type into 1 groups.");
    controller->align(Alignment::left);  // nothing selected
    EXPECT_FALSE(controller->document().canUndo());
    EXPECT_FALSE(controller->savesSuspended());
    loop->advance(BoardController::kSaveDelay);
    EXPECT_EQ(boardWrites(), 1u);
}

}  // namespace
}  // namespace tesselwick
