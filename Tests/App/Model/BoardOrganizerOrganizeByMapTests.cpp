/*
 * Runs the similarity layout from the first progress message to the finished preview, with its
 * ways of ending early: cancelling, closing the board, protecting a group, or having nothing to
 * cluster. Organize only starts the run; the reading and clustering wait in the worker queue until
 * finishWork runs them and then lets the loop deliver the results. That gap is where tests check
 * the running state or interrupt it. Other cases swap in a namer, file by rules alone, limit
 * sorting to the Inbox, or switch the reading of contents off.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Core/Persistence/TemporaryFolder.h"
#include "Model/AppSettings.h"
#include "Model/OrganizeTexts.h"
#include "Platform/InMemorySecretStore.h"
#include "SourcesFixture.h"

namespace tesselwick {
namespace {

using testing::SourcesFixture;

class BoardOrganizerOrganizeByMap : public ::testing::Test, protected SourcesFixture {
protected:
    std::shared_ptr<BoardController> controller;
    void openWithTexts() {
        // Two themes of three names each, "tax" and "holiday", give the clustering words to group
        // by. The count of six returns in the expected messages.
        const char* names[] = {"tax return 2023.txt", "tax receipt.txt", "tax invoice.txt",
                               "holiday photo list.txt", "holiday trip plan.txt", "holiday packing.txt"};
        for (const char* name : names) tree.file(std::string("Docs/") + name);
        controller = openBoard();
        controller->addSources({tree.path("Docs")}, true);
        runScans();
        loop->advance(5);
    }
    // The order matters: the workers produce the results, and only then has the loop something to
    // deliver. Until this is called, a similarity run stays in its running state.
    void finishWork() {
        workers->runAll();
        loop->runPending();
    }
    std::vector<std::string> regionTitles() const {
        std::vector<std::string> titles;
        for (const auto& [id, item] : controller->document().items()) {
            if (item.kind == ItemKind::region && item.role != RegionRole::inbox) titles.push_back(item.text.value_or(""));
        }
        std::sort(titles.begin(), titles.end());
        return titles;
    }
};

TEST_F(BoardOrganizerOrganizeByMap, ARealRunOverTextFilesEndsInAPreview) {
    openWithTexts();
    controller->organize(LayoutStrategy::similarity);
    // Checked before any worker has run, so the progress is still 0.
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::running(0, "Reading 6 files on this computer…"));
    EXPECT_EQ(store->snapshots(record.id).at(0).label, "Before Lay Out by AI Similarity");
    finishWork();
    ASSERT_TRUE(controller->organizeState.get().isPreview()) << controller->organizeState.get().message;
    // The number of groups sits between the two checked parts of the message and is left open, as
    // it depends on the clustering.
    EXPECT_TRUE(controller->organizeState.get().message.starts_with("Organized 6 files into "));
    EXPECT_TRUE(controller->organizeState.get().message.ends_with(" groups by similarity."));
    EXPECT_EQ(controller->document().undoName(), "Organize by Map");
    EXPECT_GE(regionTitles().size(), 1u);
}

TEST_F(BoardOrganizerOrganizeByMap, ProgressSwitchesToClusteringAtTheReportedFraction) {
    openWithTexts();
    std::vector<std::string> messages;
    auto observation = controller->organizeState.observe([&](const OrganizeState& state) {
        // Repeated progress with the same text is folded into one entry, so the list holds changes
        // of message and not each step of the fraction.
        if (state.isRunning() && (messages.empty() || messages.back() != state.message)) messages.push_back(state.message);
    });
    controller->organize(LayoutStrategy::similarity);
    finishWork();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.front(), "Reading 6 files on this computer…");
    EXPECT_EQ(messages.back(), "Clustering…");
}

TEST_F(BoardOrganizerOrganizeByMap, ProtectingAGroupWhileItRunsCancelsIt) {
    openWithTexts();
    UUID group;
    controller->perform("Group", [&](Transaction& transaction) {
        CanvasItem region = CanvasItem::region("Keep", Rect{{-3000, 0}, {400, 400}}, std::nullopt);
        // The id is carried out of the transaction because the group is protected later, once the
        // run has started.
        group = region.id;
        transaction.set(region);
    });
    controller->organize(LayoutStrategy::similarity);
    ASSERT_TRUE(controller->organizeState.get().isRunning());
    // The group is empty and holds none of the files being read, yet changing its protection is
    // enough to end the run.
    controller->setAISortingExcluded(true, group);
    finishWork();
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    // The idle state alone would not rule out a layout that was applied; the undo name shows that
    // no such edit was made.
    EXPECT_NE(controller->document().undoName(), "Organize by Map");
}

TEST_F(BoardOrganizerOrganizeByMap, CancelIsFinalAndLateProgressIsDropped) {
    openWithTexts();
    controller->organize(LayoutStrategy::similarity);
    // Taken after organize has started, so the comparison covers only what the late results might
    // do.
    const ItemMap before = controller->document().items();
    controller->cancelOrganize();
    // The queued work is still run after the cancel. Its progress and result arrive through the
    // loop and must change neither the state nor the items.
    finishWork();
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
    EXPECT_EQ(controller->document().items(), before);
}

TEST_F(BoardOrganizerOrganizeByMap, ABoardClosedMidRunIsNotTouched) {
    openWithTexts();
    controller->organize(LayoutStrategy::similarity);
    const ItemMap before = controller->document().items();
    // The fixture still holds the controller, so the document can be read after closing, when the
    // late results have been delivered.
    controller->close();
    finishWork();
    EXPECT_EQ(controller->document().items(), before);
}

TEST_F(BoardOrganizerOrganizeByMap, NamerAnswersAreCheckedAndFailuresNoted) {
    struct Case {
        std::string name;
        // Receives the number of groups sent to the namer. The answers below ignore it and offer
        // at most one suggestion, so only the first group can get a new name.
        std::function<NamingOutcome(std::size_t groups)> answer;
        std::string messageEnd;
        std::optional<std::string> firstTitle;  // none: the keyword name stays
    };
    // A blank name is turned down quietly: the message ends as for an accepted one and the keyword
    // name stays. Only an exception adds a note, with its own text, here "offline", in brackets.
    const std::vector<Case> cases = {
        {"accepted", [](std::size_t) { return NamingOutcome{{ClusterSuggestion{"Taxes", "Keep"}}, nullptr}; },
         " groups by similarity.", "Taxes"},
        {"rejected blank name", [](std::size_t) { return NamingOutcome{{ClusterSuggestion{"  ", std::nullopt}}, nullptr}; },
         " groups by similarity.", std::nullopt},
        {"failure",
         [](std::size_t) { return NamingOutcome{{}, std::make_exception_ptr(std::runtime_error("offline"))}; },
         " Naming with the test namer failed (offline); using keyword names.", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so that no board, stored record or queued work carries
        // over from the one before.
        SourcesFixture fixture;
        for (const char* name : {"tax return.txt", "tax receipt.txt", "holiday plan.txt", "holiday list.txt"}) {
            fixture.tree.file(std::string("Docs/") + name);
        }
        std::vector<ClusterSample> given;
        NamingPlan::Completion completion;
        auto services = fixture.services();
        // Has to be in the services before the board is made from them. The plan does not answer;
        // it hands the samples and the completion out to the test, which leaves the board waiting
        // in the naming step.
        services.namingPlan = [&] {
            return std::optional(NamingPlan{"the test namer", false, [&](std::vector<ClusterSample> s, NamingPlan::Completion done) {
                                                given = std::move(s);
                                                completion = std::move(done);
                                            }});
        };
        auto board = BoardController::make(fixture.record, fixture.store, services);
        board->addSources({fixture.tree.path("Docs")}, true);
        fixture.runScans();
        board->organize(LayoutStrategy::similarity);
        fixture.workers->runAll();
        fixture.loop->runPending();
        ASSERT_TRUE(completion);
        EXPECT_EQ(board->organizeState.get().message, "Naming groups with the test namer…");
        ASSERT_FALSE(given.empty());
        // Copied before the answer is given, as this is the title the first group must still have
        // when the suggestion is rejected or fails.
        std::string keywordName = given[0].localName;
        // Answers directly, and the preview has to be up as soon as the call returns, without
        // another turn of the loop.
        completion(c.answer(given.size()));
        ASSERT_TRUE(board->organizeState.get().isPreview());
        EXPECT_TRUE(board->organizeState.get().message.ends_with(c.messageEnd)) << board->organizeState.get().message;
        bool found = false;
        for (const auto& [id, item] : board->document().items()) {
            if (item.kind == ItemKind::region && item.text == c.firstTitle.value_or(keywordName)) found = true;
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(BoardOrganizerOrganizeByMap, RulesAloneFileEverythingOrLeaveNothingToDo) {
    openWithTexts();
    UUID group;
    controller->perform("Group", [&](Transaction& transaction) {
        CanvasItem region = CanvasItem::region("Texts", Rect{{-3000, 0}, {400, 400}}, std::nullopt);
        group = region.id;
        transaction.set(region);
    });
    // The record is changed as a copy and set back whole. The rule matches ".txt" in the name,
    // which all six files have, so nothing remains for the clustering.
    BoardRecord changed = controller->record.get();
    changed.aiSorting.rules.push_back({UUID(), AISortRule::Match::nameContains, ".txt", group});
    controller->record.set(changed);
    canvas->calls.clear();

    controller->organize(LayoutStrategy::similarity);
    // No finishWork here: filing by rules alone ends in a preview within the organize call.
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::preview("Filed 6 files using your rules."));
    EXPECT_EQ(controller->document().undoName(), "Sort with AI Rules");
    for (const std::string& call : canvas->calls) EXPECT_FALSE(call.starts_with("zoom")) << call;

    // Now every file sits in the rule's group: nothing is clustered again.
    controller->keepPreview();
    controller->organize(LayoutStrategy::similarity);
    // Nothing to do is told as a notice and leaves the state idle, unlike a layout refused for too
    // few files, which ends in the failed state.
    EXPECT_EQ(controller->notice.get(), std::string(OrganizeTexts::nothingToSort));
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
}

TEST_F(BoardOrganizerOrganizeByMap, ABoardSortingOnlyTheInboxSortsItInstead) {
    openWithTexts();
    BoardRecord changed = controller->record.get();
    changed.aiSorting.onlyInbox = true;
    controller->record.set(changed);
    // Counted after the setup, so any checkpoint taken by organize would show as a difference.
    std::size_t snapshots = store->snapshots(record.id).size();
    controller->organize(LayoutStrategy::similarity);
    // The Inbox is empty: the sort does nothing, and no organize checkpoint is taken.
    EXPECT_EQ(store->snapshots(record.id).size(), snapshots);
    EXPECT_EQ(controller->organizeState.get(), OrganizeState::idle());
}

// Whether organizing reads file contents: what the "analyzeContents"
// setting says, and on without settings, as on a fresh install. Read
// contents land in the store's signal cache; names alone never do.
struct ContentsCase {
    const char* name;
    std::optional<bool> setting;  // none: no settings at all
    bool read;
};

// Adds the parameter through WithParamInterface because the base is already a test fixture;
// TestWithParam would bring in a second ::testing::Test.
class BoardOrganizerOrganizeContents : public BoardOrganizerOrganizeByMap,
                                        public ::testing::WithParamInterface<ContentsCase> {};

TEST_P(BoardOrganizerOrganizeContents, FollowTheAnalyzeContentsSetting) {
    testing::TemporaryFolder config;
    // Asks whether a setting is given, not whether it is true, so "off" also gets real settings,
    // with the value false.
    if (GetParam().setting) {
        auto app = std::make_shared<AppSettings>(std::make_shared<Defaults>((config.path() / "defaults.json").string()),
                                                 std::make_shared<InMemorySecretStore>(), nullptr, loop);
        app->analyzeContents.set(*GetParam().setting);
        // Set before openWithTexts opens the board, so that the controller has the settings from
        // the start.
        settings = app;
    }
    openWithTexts();
    const FileInfo info = *controller->infoByPath().at(tree.path("Docs/tax receipt.txt"));
    // Adding and scanning the folder must not cache signals by itself; otherwise the check at the
    // end would say nothing about organizing.
    ASSERT_FALSE(store->signals(info));
    controller->organize(LayoutStrategy::similarity);
    finishWork();
    // The run must succeed in all three cases, since with contents off the names are enough to
    // form groups.
    ASSERT_TRUE(controller->organizeState.get().isPreview()) << controller->organizeState.get().message;
    EXPECT_EQ(store->signals(info).has_value(), GetParam().read);
}

// The case names become the ends of the test names, so they may hold only letters, digits and
// underscores, and each must differ from the others.
INSTANTIATE_TEST_SUITE_P(Settings, BoardOrganizerOrganizeContents,
                         ::testing::Values(ContentsCase{"none", std::nullopt, true}, ContentsCase{"on", true, true},
                                           ContentsCase{"off", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tesselwick
