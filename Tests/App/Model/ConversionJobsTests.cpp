/*
 * Drives conversion jobs one step at a time against a scripted engine and checks what the board
 * shows afterwards: cards, selection, progress, notices, alerts and folder panels. A test seeds
 * file cards, scripts the engine's next steps, calls run and then lets runStep or finishJobs
 * execute the queued work. Each step runs on the manual workers and its result comes back through
 * the virtual loop, which must be turned before the next step is queued. Steps may be scripted
 * after run, because nothing executes until a test asks for it. One test stands apart and checks
 * the classification of permission errors without a board.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "ConversionFixture.h"
#include "Layout/GroupLayout.h"
#include "Model/ConversionTexts.h"

namespace tesselwick {
namespace {

using testing::ConversionFixture;
using testing::ScriptedEngine;
using Mode = FileAction::Mode;

class ConversionJobsTest : public ::testing::Test, protected ConversionFixture {
protected:
    std::shared_ptr<BoardController> controller;

    // Three loose cards in one row, a.jpg, b.jpg, c.jpg from left to right.
    std::vector<UUID> openThree() {
        // fileCard also creates each file on disk under "in", so default outputs land there as
        // a.png, b.png and c.png.
        controller = openConversionBoard({fileCard(1, "a.jpg", {{0, 0}, {200, 214}}),
                                          fileCard(2, "b.jpg", {{300, 0}, {200, 214}}),
                                          fileCard(3, "c.jpg", {{600, 0}, {200, 214}})});
        return {id(1), id(2), id(3)};
    }
    // Gives one entry per engine request, with the inputs of a combined request joined by spaces:
    // three single steps give three names, one combined step gives "a.jpg b.jpg c.jpg". The engine
    // records a request before it checks for cancellation, so refused and cancelled steps are
    // listed too.
    std::vector<std::string> inputNames() const {
        std::vector<std::string> names;
        for (const auto& request : engine.requests) {
            std::string joined;
            for (const auto& input : request.inputs) joined += (joined.empty() ? "" : " ") + input.filename().string();
            names.push_back(joined);
        }
        return names;
    }
    // Null when no card has the path, so a test can use the result directly as its check that a
    // card exists.
    const CanvasItem* cardAt(const std::string& path) const {
        auto found = controller->document().itemByPath().find(path);
        return found == controller->document().itemByPath().end() ? nullptr : controller->document().find(found->second);
    }
    // Counts cards of every origin, seeded or converted, so tests compare it with the three seeded
    // ones or with an earlier count.
    std::size_t fileCards() const {
        return static_cast<std::size_t>(std::count_if(controller->document().items().begin(),
                                                      controller->document().items().end(),
                                                      [](const auto& entry) { return entry.second.kind == ItemKind::file; }));
    }
};

TEST_F(ConversionJobsTest, ASecondJobIsRefusedWithANoticeAndTheRunningJobGoesOn) {
    const std::vector<UUID> ids = openThree();
    ASSERT_TRUE(controller->run(action("png"), ids, std::nullopt));
    ASSERT_TRUE(controller->toolJob.get());
    EXPECT_EQ(controller->toolJob.get()->title, "To png");
    EXPECT_EQ(controller->toolJob.get()->progress, 0);
    // The engine stores a call's callback before running its step, so back() is the callback of
    // the step now in progress.
    engine.script.push_back(ScriptedEngine::during([&] { engine.progress.back()(0.5); }));
    runStep();
    const BoardController::ToolJob running = *controller->toolJob.get();
    // Half of the first of three steps is (0 + 0.5) / 3. The end of the step leaves the reported
    // value standing and does not round it up to 1/3.
    EXPECT_DOUBLE_EQ(running.progress, 0.5 / 3);

    // Card 3 is a valid input by itself, so only the running job can be the reason for the
    // refusal.
    EXPECT_FALSE(controller->run(action("tiff"), {id(3)}, std::nullopt));
    EXPECT_EQ(controller->notice.get(), std::string(ConversionTexts::anotherConversionRunning));
    // The whole published value is compared with the earlier copy, so a refused run may change
    // neither the title nor the progress.
    EXPECT_EQ(controller->toolJob.get(), running);
    EXPECT_EQ(workers->pending(), 1u);  // only the running job's next step
    finishJobs();
    EXPECT_EQ(inputNames(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

// A job needs at least one existing file card with a path. Without one, run returns false and
// stays silent, unlike the refusal during a running job, which sets a notice.
TEST_F(ConversionJobsTest, NothingStartsWithoutAFileCard) {
    CanvasItem pathless = file(5, {{0, 600}, {200, 214}});
    pathless.path.reset();
    controller = openConversionBoard({note(1, {{0, 0}, {200, 180}}), label(2, {{300, 0}, {100, 30}}),
                                      region(3, {{0, 300}, {400, 200}}), pathless});
    // The cases are a note, a label, a region, a file card without a path, an unknown id, a
    // mixture of these, and no ids at all.
    const std::vector<std::vector<UUID>> cases = {{id(1)}, {id(2)}, {id(3)}, {id(5)}, {id(9)}, {id(1), id(2), id(3), id(9)}, {}};
    for (const auto& ids : cases) {
        EXPECT_FALSE(controller->run(action("png"), ids, std::nullopt));
        EXPECT_FALSE(controller->toolJob.get());
    }
    EXPECT_FALSE(controller->notice.get());
    EXPECT_EQ(workers->pending(), 0u);
}

TEST_F(ConversionJobsTest, ACombinedActionMakesOneStepPlacedBesideTheLowestRowsRightMostCard) {
    // Two rows: three cards on top, two below; given in no particular order.
    controller = openConversionBoard({fileCard(1, "e.png", {{300, 400}, {200, 214}}),
                                      fileCard(2, "a.png", {{0, 0}, {200, 214}}),
                                      fileCard(3, "d.png", {{0, 400}, {200, 214}}),
                                      fileCard(4, "c.png", {{600, 0}, {200, 214}}),
                                      fileCard(5, "b.png", {{300, 0}, {200, 214}})});
    // Sorting by row and then by left edge turns the ids into a, b, c, d, e. The output takes its
    // name from the first input, hence a.pdf.
    ASSERT_TRUE(controller->run(action("pdf", Mode::combined), {id(1), id(2), id(3), id(4), id(5)}, std::nullopt));
    finishJobs();
    EXPECT_EQ(inputNames(), (std::vector<std::string>{"a.png b.png c.png d.png e.png"}));
    const CanvasItem* result = cardAt(tree.path("in/a.pdf"));
    ASSERT_TRUE(result);
    // Card 1 is e.png, the right-most card of the lower row. The result goes to x 500 + cardGap
    // and y 400, although c.png in the upper row reaches further right, to 800.
    const CanvasItem& anchor = *controller->document().find(id(1));
    EXPECT_EQ(result->frame.minX(), anchor.frame.maxX() + GroupLayout::cardGap);
    EXPECT_EQ(result->frame.minY(), anchor.frame.minY());
}

// Tops 10.2 and 10.4 both round to 10, so those two cards form a row and are ordered by left edge,
// 300 before 500. 10.6 rounds to 11, which puts the third card last despite its left edge at 0.
TEST_F(ConversionJobsTest, StepsFollowReadingOrderByRoundedTopThenLeftEdge) {
    controller = openConversionBoard({fileCard(1, "low-left.jpg", {{0, 10.6}, {200, 214}}),
                                      fileCard(2, "top-right.jpg", {{500, 10.4}, {200, 214}}),
                                      fileCard(3, "top-left.jpg", {{300, 10.2}, {200, 214}})});
    ASSERT_TRUE(controller->run(action("png"), {id(1), id(2), id(3)}, std::nullopt));
    finishJobs();
    EXPECT_EQ(inputNames(), (std::vector<std::string>{"top-left.jpg", "top-right.jpg", "low-left.jpg"}));
}

TEST_F(ConversionJobsTest, ProgressSpansTheWholeJobAndALateReportOfAnEarlierJobIsDropped) {
    controller = openConversionBoard({fileCard(1, "a.jpg", {{0, 0}, {200, 214}}), fileCard(2, "b.jpg", {{300, 0}, {200, 214}}),
                                      fileCard(3, "c.jpg", {{600, 0}, {200, 214}}), fileCard(4, "d.jpg", {{900, 0}, {200, 214}})});
    ASSERT_TRUE(controller->run(action("png"), {id(1), id(2), id(3), id(4)}, std::nullopt));
    // The first step uses the default write, which reports no progress of its own.
    runStep();
    engine.script.push_back(ScriptedEngine::during([&] { engine.progress.back()(0.5); }));
    // Worker and loop are turned separately here: the step posts its report while it runs, and
    // neither the report nor the step's end takes effect before runPending. With one step done and
    // the second half done, progress is (1 + 0.5) / 4 = 0.375.
    workers->runJob(0);
    loop->runPending();  // the report and the step's end both come back
    // The third step is queued; the second step's report stands.
    EXPECT_DOUBLE_EQ(controller->toolJob.get()->progress, 0.375);
    finishJobs();
    EXPECT_FALSE(controller->toolJob.get());

    ASSERT_TRUE(controller->run(action("tiff"), {id(1)}, std::nullopt));
    // The engine keeps callbacks across jobs, so front() still belongs to the finished png job.
    // Its report must not move the tiff job, which has not run a step and stays at 0.
    engine.progress.front()(0.9);  // the first job's first step, very late
    loop->runPending();
    EXPECT_EQ(controller->toolJob.get()->progress, 0);
}

TEST_F(ConversionJobsTest, AResultTheWatcherAlreadyShowsIsPlacedNotAddedTwice) {
    const std::vector<UUID> ids = openThree();
    const std::string output = tree.file("in/a.png", "converted");
    // Puts a card for the output on the board before the job runs, far from the source, so that a
    // later move is easy to see.
    controller->addFiles({output}, {2000, 2000});
    const UUID existing = controller->document().itemByPath().at(output);
    const std::size_t before = fileCards();

    // The step returns the path without writing, since the file is already there.
    engine.script.push_back(ScriptedEngine::returns({output}));
    ASSERT_TRUE(controller->run(action("png"), {id(1)}, std::nullopt));
    finishJobs();
    EXPECT_EQ(fileCards(), before);
    // The card is looked up by its old id, which proves that the job reused it instead of
    // replacing it. It moves from the drop point to the right of card 1 and becomes the selection.
    const CanvasItem& moved = *controller->document().find(existing);
    const CanvasItem& source = *controller->document().find(id(1));
    EXPECT_EQ(moved.frame.origin, (Point{source.frame.maxX() + GroupLayout::cardGap, source.frame.minY()}));
    EXPECT_EQ(controller->selection(), IDSet{existing});
    EXPECT_EQ(controller->notice.get(), ConversionTexts::added(1));
}

TEST_F(ConversionJobsTest, ResultsInASourceFolderBelongToItAndLooseResultsGetTheirOwnAccess) {
    controller = openConversionBoard({fileCard(1, "a.jpg", {{0, 0}, {200, 214}})});
    tree.folder("Photos");
    controller->addSources({tree.path("Photos")}, true);
    runScans();
    const UUID photos = sourceID(*controller, 0);
    const std::string inSource = tree.path("Photos/a.png");
    const std::string loose = tree.folder("Elsewhere") + "/a.png";
    // Both files are created only when the step runs. The scan of Photos is over by then, so their
    // cards can come only from the job's result.
    engine.script.push_back([&](const varnel::ConversionRequest&, const ScriptedEngine::Progress&) {
        tree.file("Photos/a.png", "converted");
        tree.file("Elsewhere/a.png", "converted");
        return std::vector<std::filesystem::path>{inSource, loose};
    });
    // Forgets the calls made while the board and its source were set up, so the refreshFileInfo
    // found below belongs to the job.
    canvas->calls.clear();
    ASSERT_TRUE(controller->run(action("png"), {id(1)}, std::nullopt));
    finishJobs();

    const CanvasItem* filed = cardAt(inSource);
    const CanvasItem* free = cardAt(loose);
    ASSERT_TRUE(filed && free);
    // A result inside a source folder carries the source's id and neither a bookmark nor active
    // access of its own. A result outside every source has no source id, so it needs both.
    EXPECT_EQ(filed->sourceID, photos);
    EXPECT_FALSE(filed->bookmark);
    EXPECT_FALSE(free->sourceID);
    EXPECT_EQ(free->bookmark, bookmarks->bookmark(loose));
    EXPECT_TRUE(securityScope->isActive(loose));
    EXPECT_FALSE(securityScope->isActive(inSource));
    EXPECT_TRUE(controller->infoByPath().contains(loose));
    EXPECT_EQ(controller->selection(), (IDSet{filed->id, free->id}));
    EXPECT_THAT(canvas->calls, ::testing::Contains("refreshFileInfo"));
    EXPECT_EQ(controller->notice.get(), ConversionTexts::added(2));
}

// Three empty results must not produce a notice about zero files; the job just disappears and the
// seeded cards remain.
TEST_F(ConversionJobsTest, AJobWhoseStepsReturnNothingEndsSilently) {
    const std::vector<UUID> ids = openThree();
    for (int i = 0; i < 3; ++i) engine.script.push_back(ScriptedEngine::returnsNothing());
    ASSERT_TRUE(controller->run(action("png"), ids, std::nullopt));
    finishJobs();
    EXPECT_FALSE(controller->toolJob.get());
    EXPECT_FALSE(controller->notice.get());
    EXPECT_TRUE(dialogs->alerts.empty());
    EXPECT_EQ(fileCards(), 3u);
}

TEST_F(ConversionJobsTest, ACancelEndsTheJobQuietlyWithTheCountOfFilesMadeSoFar) {
    struct Case {
        int stepsBeforeCancel;
        std::optional<std::string> notice;
    };
    // After two steps the cancelled job has made two files and says so; cancelled before its first
    // step it has made none and shows no notice.
    for (const Case& c : {Case{2, ConversionTexts::added(2)}, Case{0, std::nullopt}}) {
        // Emptied in place, because the runner handed to a controller points to this very object.
        engine = {};
        const std::vector<UUID> ids = openThree();
        ASSERT_TRUE(controller->run(action("png"), ids, std::nullopt));
        for (int i = 0; i < c.stepsBeforeCancel; ++i) runStep();
        controller->toolJob.get()->control->cancel();  // the Stop control
        // The next step is already queued when the cancel comes. It still reaches the engine,
        // which records the request and then throws the cancellation error. That explains the
        // extra request below: 2 + 1 = 3 in the first case, 0 + 1 = 1 in the second.
        finishJobs();
        EXPECT_FALSE(controller->toolJob.get());
        EXPECT_EQ(controller->notice.get(), c.notice);
        EXPECT_TRUE(dialogs->alerts.empty());
        EXPECT_EQ(engine.requests.size(), static_cast<std::size_t>(c.stepsBeforeCancel + 1));
        EXPECT_EQ(fileCards(), 3u + static_cast<std::size_t>(c.stepsBeforeCancel));
        controller.reset();
        loop->advance(10);
    }
}

TEST_F(ConversionJobsTest, ARefusedWriteAsksForAFolderAndRetriesTheRestThere) {
    const std::vector<UUID> ids = openThree();
    const std::string chosen = tree.folder("chosen");
    dialogs->chosenFolder = chosen;
    // Only two steps are scripted: a.jpg succeeds and b.jpg is refused. The retry finds the script
    // empty and falls back to the default write.
    engine.script = {ScriptedEngine::writes(), ScriptedEngine::refuses()};
    ASSERT_TRUE(controller->run(action("png"), ids, std::nullopt));
    finishJobs();

    ASSERT_EQ(dialogs->folderRequests.size(), 1u);
    EXPECT_EQ(dialogs->folderRequests[0].start, tree.path("in"));
    EXPECT_EQ(dialogs->folderRequests[0].prompt, "Save Here");
    EXPECT_EQ(dialogs->folderRequests[0].message,
              "Tesselwick can’t save next to “b.jpg”. Choose a folder for the result.");
    EXPECT_TRUE(dialogs->alerts.empty());
    // b.jpg appears twice, refused and then retried. a.jpg is not converted again, because its
    // result was already placed.
    EXPECT_EQ(inputNames(), (std::vector<std::string>{"a.jpg", "b.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(engine.requests[2].destination, std::filesystem::path(chosen));
    EXPECT_EQ(engine.requests[3].destination, std::filesystem::path(chosen));
    EXPECT_TRUE(cardAt(tree.path("in/a.png")));
    EXPECT_TRUE(cardAt(chosen + "/b.png"));
    EXPECT_TRUE(cardAt(chosen + "/c.png"));
    EXPECT_EQ(controller->notice.get(), ConversionTexts::added(2));  // the retry's own count
}

TEST_F(ConversionJobsTest, ARefusedCombinedStepRetriesEveryGivenCardInTheChosenFolder) {
    const std::vector<UUID> ids = openThree();
    const std::string chosen = tree.folder("chosen");
    dialogs->chosenFolder = chosen;
    engine.script = {ScriptedEngine::refuses()};
    // The ids come unsorted and include 9, which has no card. Sorting makes a.jpg the first input,
    // so the panel names that file, and the unknown id drops out.
    ASSERT_TRUE(controller->run(action("pdf", Mode::combined), {id(3), id(1), id(2), id(9)}, std::nullopt));
    finishJobs();
    ASSERT_EQ(dialogs->folderRequests.size(), 1u);
    EXPECT_EQ(dialogs->folderRequests[0].message,
              "Tesselwick can’t save next to “a.jpg”. Choose a folder for the result.");
    // A combined step has no finished part to keep, so the retry passes all three inputs again, in
    // the same order.
    EXPECT_EQ(inputNames(), (std::vector<std::string>{"a.jpg b.jpg c.jpg", "a.jpg b.jpg c.jpg"}));
    EXPECT_EQ(engine.requests[1].destination, std::filesystem::path(chosen));
    EXPECT_TRUE(cardAt(chosen + "/a.pdf"));
    EXPECT_TRUE(dialogs->alerts.empty());
}

// An alert ends the job when the folder panel is cancelled or when the error is not about
// permission. Files made before the failure keep their cards, but no notice counts them.
TEST_F(ConversionJobsTest, AFailureWithoutARetryIsReportedInAnAlert) {
    struct Case {
        const char* what;
        ScriptedEngine::Step failing;
        std::optional<std::string> chosenFolder;  // what the panel gives, if it is shown
        std::size_t panels;
        std::string informative;
    };
    const std::string chosen = tree.folder("chosen");
    // The last two cases have a folder ready to be chosen, so zero panels means that the job did
    // not ask, not that nothing could be answered.
    const Case cases[] = {
        {"panel cancelled", ScriptedEngine::refuses(EPERM), std::nullopt, 1, "cannot write"},
        {"library error", ScriptedEngine::fails("This file is not supported."), chosen, 0, "This file is not supported."},
        {"other file error", ScriptedEngine::refuses(EEXIST), chosen, 0, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both fakes are reset in place, since the services given to each controller refer to
        // these same objects.
        engine = {};
        *dialogs = {};
        dialogs->chosenFolder = c.chosenFolder;
        const std::vector<UUID> ids = openThree();
        engine.script = {ScriptedEngine::writes(), c.failing};
        ASSERT_TRUE(controller->run(action("png"), ids, std::nullopt));
        finishJobs();
        EXPECT_FALSE(controller->toolJob.get());
        EXPECT_EQ(dialogs->folderRequests.size(), c.panels);
        ASSERT_EQ(dialogs->alerts.size(), 1u);
        EXPECT_EQ(dialogs->alerts[0].message, "To png didn’t finish");
        // A substring is enough, because the text of a filesystem_error adds the path and the
        // system's message to "cannot write".
        EXPECT_THAT(dialogs->alerts[0].informative, ::testing::HasSubstr(c.informative));
        EXPECT_EQ(engine.requests.size(), 2u);  // the third file is not converted
        EXPECT_TRUE(cardAt(tree.path("in/a.png")));
        EXPECT_FALSE(controller->notice.get());
        controller.reset();
        // Removes this round's output, so that the next round has to make a.png anew.
        std::filesystem::remove(tree.path("in/a.png"));
    }
}

TEST_F(ConversionJobsTest, ARetryRefusedAgainEndsInAnAlertWithoutASecondPanel) {
    const std::vector<UUID> ids = openThree();
    dialogs->chosenFolder = tree.folder("chosen");
    // The first refusal opens the panel, the second comes from the retry in the chosen folder. The
    // panel would give the same folder again, so the single request shows that a retry does not
    // ask twice.
    engine.script = {ScriptedEngine::refuses(), ScriptedEngine::refuses()};
    ASSERT_TRUE(controller->run(action("png"), ids, std::nullopt));
    finishJobs();
    EXPECT_EQ(dialogs->folderRequests.size(), 1u);
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].message, "To png didn’t finish");
    EXPECT_EQ(engine.requests.size(), 2u);
    EXPECT_FALSE(controller->toolJob.get());
}

// The refusal is the same kind that opens the panel for a job saving beside its inputs. With a
// destination given by the caller it goes straight to the alert.
TEST_F(ConversionJobsTest, AJobGivenADestinationNeverAsksForAFolder) {
    const std::vector<UUID> ids = openThree();
    dialogs->chosenFolder = tree.folder("chosen");
    engine.script = {ScriptedEngine::refuses()};
    ASSERT_TRUE(controller->run(action("png"), ids, tree.folder("out")));
    finishJobs();
    EXPECT_TRUE(dialogs->folderRequests.empty());
    EXPECT_EQ(dialogs->alerts.size(), 1u);
}

TEST(ConversionPermissionError, RefusedReadsAndWritesAreFoundThroughNestedErrors) {
    // Wraps the error in "export failed" and that in "step failed", so the original lies two
    // levels down. std::throw_with_nested attaches the exception being handled, which is why each
    // call sits inside a catch block.
    auto nestedTwice = [](std::exception_ptr inner) {
        try {
            try {
                std::rethrow_exception(inner);
            } catch (...) {
                std::throw_with_nested(std::runtime_error("export failed"));
            }
        } catch (...) {
            try {
                std::throw_with_nested(std::runtime_error("step failed"));
            } catch (...) {
                return std::current_exception();
            }
        }
        // Not reached, as the code above either throws or returns; it gives the lambda a return on
        // its last path.
        return std::exception_ptr();
    };
    auto systemError = [](int code) {
        return std::make_exception_ptr(std::system_error(code, std::generic_category(), "file"));
    };
    struct Case {
        const char* what;
        std::exception_ptr error;
        bool permission;
    };
    // EACCES and EPERM count in the generic and the system category and at any tested depth.
    // EEXIST does not count even when nested, and a thrown int or a null pointer must answer false
    // instead of failing.
    const Case cases[] = {
        {"EACCES", systemError(EACCES), true},
        {"EPERM", systemError(EPERM), true},
        {"EACCES from the system category",
         std::make_exception_ptr(std::system_error(EACCES, std::system_category())), true},
        {"filesystem error", std::make_exception_ptr(std::filesystem::filesystem_error(
                                 "copy", std::error_code(EACCES, std::generic_category()))), true},
        {"EACCES two levels down", nestedTwice(systemError(EACCES)), true},
        {"EPERM two levels down", nestedTwice(systemError(EPERM)), true},
        {"EEXIST", systemError(EEXIST), false},
        {"EEXIST two levels down", nestedTwice(systemError(EEXIST)), false},
        {"library error", std::make_exception_ptr(varnel::VarnelError("This file is not supported.")), false},
        {"cancellation", std::make_exception_ptr(varnel::CancellationError()), false},
        {"not an exception class", std::make_exception_ptr(13), false},
        {"none", std::exception_ptr(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ConversionJobs::isPermissionError(c.error), c.permission) << c.what;
}

TEST_F(ConversionJobsTest, AClosedBoardsJobKeepsConvertingButPlacesAndShowsNothing) {
    const std::vector<UUID> ids = openThree();
    int published = 0;
    // The observation is held in a local so that it lasts for the whole test.
    Observation watching = controller->toolJob.observe([&](const auto&) { ++published; });
    ASSERT_TRUE(controller->run(action("png"), ids, std::nullopt));
    runStep();
    // Read before close, so a publish made by close itself would also break the comparison below.
    const int before = published;
    controller->close();
    controller.reset();
    // The queued steps outlive the test's controller: all three files reach the disk, while
    // nothing more is published.
    finishJobs();
    EXPECT_EQ(engine.requests.size(), 3u);
    for (const char* name : {"in/a.png", "in/b.png", "in/c.png"}) EXPECT_TRUE(std::filesystem::exists(tree.path(name))) << name;
    EXPECT_EQ(published, before);
    // Only the first step's card, placed while the board was open, is stored.
    std::size_t stored = 0;
    // Counted in the store, since the controller is gone: three seeded cards and the one for a.png
    // make four.
    for (const CanvasItem& item : storedItems()) stored += item.kind == ItemKind::file;
    EXPECT_EQ(stored, 4u);
    EXPECT_TRUE(dialogs->alerts.empty());
}

}  // namespace
}  // namespace tesselwick
