/*
 * Tests renaming a board region through a namer that answers later. The fixture seeds one region
 * holding three file cards and one empty region, and installs a namer that gives no answer itself:
 * it keeps the samples and the completion it was handed, so a test decides when the answer arrives
 * and what it says. A test calls renameWithAI, may change the board while the request is open,
 * calls the kept completion, and then checks the document, the undo name and the notice.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ControllerFixture.h"
#include "Model/OrganizeTexts.h"

namespace tesselwick {
namespace {

using testing::ControllerFixture;

// Holds one naming request at a time: a second request overwrites the samples and completion of
// the first.
class BoardOrganizerRenameWithAI : public ::testing::Test, protected ControllerFixture {
protected:
    CanvasItem region = CanvasItem::region("Stuff", Rect{{0, 0}, {600, 400}}, std::nullopt);
    CanvasItem empty = CanvasItem::region("Empty", Rect{{0, 800}, {600, 400}}, std::nullopt);
    std::vector<ClusterSample> given;
    // Empty until a request reaches the namer, so its truth value tells whether one was sent. A
    // test that sends several requests resets it to nullptr first, or an old completion would pass
    // for a new one.
    NamingPlan::Completion answer;
    // Must be set before open(), which installs the groupNaming service only if there is a value
    // by then. Left unset, the service from the fixture stays in place.
    std::optional<GroupNaming> setting;
    // Looked at when the controller asks for a plan, not in open(); false makes it find no namer.
    bool withPlan = true;

    std::shared_ptr<BoardController> open() {
        std::vector<CanvasItem> items{region, empty};
        // The cards start at x = 20, 120 and 220 and are 80 wide, so they lie inside the 600-wide
        // region. Lying there is not relied on: parentID is set by hand.
        for (int n = 0; n < 3; ++n) {
            CanvasItem card = CanvasItem::file("/files/f" + std::to_string(n) + ".txt", {20.0 + 100 * n, 20}, {80, 80});
            card.parentID = region.id;
            items.push_back(card);
        }
        seed(items);
        auto services = this->services();
        // The lambdas capture the fixture by pointer, so a request reads and fills the fields of
        // the running test.
        services.namingPlan = [this]() -> std::optional<NamingPlan> {
            if (!withPlan) return std::nullopt;
            return NamingPlan{"the test namer", false, [this](std::vector<ClusterSample> s, NamingPlan::Completion done) {
                                  given = std::move(s);
                                  answer = std::move(done);
                              }};
        };
        if (setting) services.groupNaming = [this] { return *setting; };
        auto controller = BoardController::make(record, store, services);
        controller->setCanvas(canvas);
        return controller;
    }
};

TEST_F(BoardOrganizerRenameWithAI, AUsableNameIsOneEditAndANotice) {
    auto controller = open();
    controller->renameWithAI(region.id);
    EXPECT_EQ(controller->notice.get(), "Naming “Stuff” with the test namer…");
    ASSERT_TRUE(answer);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].localName, "Stuff");
    EXPECT_EQ(given[0].fileNames.size(), 3u);
    EXPECT_TRUE(given[0].snippets.empty());

    // One sample went out, so the one suggestion belongs to it. The null second field means no
    // error.
    answer(NamingOutcome{{ClusterSuggestion{"Letters", std::nullopt}}, nullptr});
    EXPECT_EQ(controller->document().find(region.id)->text, "Letters");
    EXPECT_EQ(controller->document().find(region.id)->subtitle, std::nullopt);
    EXPECT_EQ(controller->document().undoName(), "Rename with AI");
    EXPECT_EQ(controller->notice.get(), "Renamed to “Letters”.");
}

// One controller serves all the rows. That works because a failed rename leaves both the text and
// the undo history as they were; a row that changed the board would spoil the rows after it.
TEST_F(BoardOrganizerRenameWithAI, FailuresLeaveTheBoardAndSayWhy) {
    struct Case {
        std::string name;
        NamingOutcome outcome;
        std::string notice;
    };
    // The third row has a good name in second place. Only one sample was sent, so a later
    // suggestion is no fallback for a missing first one. The last row has a name, but one of
    // nothing but dots.
    const std::vector<Case> cases = {
        {"error", {{}, std::make_exception_ptr(std::runtime_error("offline"))}, "Naming failed: offline"},
        {"empty answer", {{}, nullptr}, "the test namer didn’t suggest a usable name."},
        {"no first suggestion", {{std::nullopt, ClusterSuggestion{"Later", std::nullopt}}, nullptr},
         "the test namer didn’t suggest a usable name."},
        {"rejected name", {{ClusterSuggestion{"...", std::nullopt}}, nullptr},
         "the test namer didn’t suggest a usable name."},
    };
    auto controller = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = nullptr;
        controller->renameWithAI(region.id);
        ASSERT_TRUE(answer);
        answer(c.outcome);
        EXPECT_EQ(controller->notice.get(), c.notice);
        EXPECT_EQ(controller->document().find(region.id)->text, "Stuff");
        EXPECT_FALSE(controller->document().canUndo());
    }
}

TEST_F(BoardOrganizerRenameWithAI, WithoutANamerOrFilesTheNoticeExplains) {
    struct Case {
        std::string name;
        bool plan;
        std::optional<GroupNaming> setting;
        bool emptyRegion;
        std::string_view notice;
    };
    // The first two rows have no plan and differ in the groupNaming setting alone, which picks the
    // notice. The third has a plan, so the missing files are what stops it.
    const Case cases[] = {
        {"keyword names", false, GroupNaming::keywords, false, OrganizeTexts::chooseANamer},
        {"on-device model chosen", false, GroupNaming::appleIntelligence, false, OrganizeTexts::onDeviceUnavailable},
        {"no files directly inside", true, std::nullopt, true, OrganizeTexts::addFilesFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withPlan = c.plan;
        setting = c.setting;
        answer = nullptr;
        // A new controller for each row, opened after the fields are set, because open() decides
        // whether to install the setting.
        auto controller = open();
        controller->renameWithAI(c.emptyRegion ? empty.id : region.id);
        EXPECT_EQ(controller->notice.get(), std::string(c.notice));
        // Still null, so the refusal came before the namer was called.
        EXPECT_FALSE(answer);
    }
}

// The region is looked up again when the answer arrives. "Delete" staying the newest undo step
// shows that no rename was stacked on it.
TEST_F(BoardOrganizerRenameWithAI, ARegionDeletedBeforeTheAnswerIsNotRenamed) {
    auto controller = open();
    controller->renameWithAI(region.id);
    controller->perform("Delete", [&](Transaction& transaction) { transaction.remove(region.id); });
    answer(NamingOutcome{{ClusterSuggestion{"Letters", std::nullopt}}, nullptr});
    EXPECT_EQ(controller->document().undoName(), "Delete");
    EXPECT_NE(controller->notice.get(), "Renamed to “Letters”.");
}

// The rename counts as an edit, and an edit during a preview keeps the preview: the state goes
// back to idle and saving resumes.
TEST_F(BoardOrganizerRenameWithAI, ARenameDuringAPreviewKeepsItAndStacksOnTop) {
    auto controller = open();
    controller->enterPreview("held");
    controller->renameWithAI(region.id);
    answer(NamingOutcome{{ClusterSuggestion{"Letters", "Old mail"}}, nullptr});
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_FALSE(controller->savesSuspended());
    EXPECT_EQ(controller->document().find(region.id)->subtitle, "Old mail");
}

}  // namespace
}  // namespace tesselwick

namespace tesselwick {
namespace {

// With 25 cards the sample stops at 20 names. When no card has a path, one sample with no names
// still goes out, so such cards count as files inside the region and do not lead to the "add
// files" refusal.
TEST_F(BoardOrganizerRenameWithAI, SamplesNameTheFirstTwentyMembersCountingThoseWithoutAPath) {
    struct Case {
        bool paths;
        std::size_t names;
    };
    for (const Case c : {Case{true, 20}, Case{false, 0}}) {
        SCOPED_TRACE(c.paths);
        // A fixture of its own for each row, so the second row does not start from the first row's
        // board.
        ControllerFixture fixture;
        // Wide enough for all 25 cards: the last one starts at 20 + 100 * 24 = 2420.
        CanvasItem big = CanvasItem::region("Big", Rect{{0, 0}, {3000, 400}}, std::nullopt);
        std::vector<CanvasItem> items{big};
        for (int n = 0; n < 25; ++n) {
            CanvasItem card = CanvasItem::file("/files/g" + std::to_string(n) + ".txt", {20.0 + 100 * n, 20}, {80, 80});
            card.parentID = big.id;
            if (!c.paths) card.path.reset();
            items.push_back(card);
        }
        fixture.seed(items);
        auto services = fixture.services();
        std::vector<ClusterSample> sent;
        services.namingPlan = [&] {
            return std::optional(NamingPlan{"namer", false, [&](std::vector<ClusterSample> s, NamingPlan::Completion) {
                                                sent = std::move(s);
                                            }});
        };
        auto controller = BoardController::make(fixture.record, fixture.store, services);
        controller->renameWithAI(big.id);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].fileNames.size(), c.names);
    }
}

}  // namespace
}  // namespace tesselwick
