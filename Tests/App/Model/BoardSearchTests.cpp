/*
 * Tests board search from the typed text to the lit cards. Name results and the highlight change
 * at once, while related matches start after 0.3 seconds and content hits after 0.35; both arrive
 * through a simulated clock, a worker queue and a fake content search that the tests step by hand.
 * That makes it possible to deliver answers late, out of order or after the controller is gone.
 * Other tests follow the background run that reads files in batches for meaning search, and the
 * look-alike search that uses its result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Model/BoardControllerTexts.h"
#include "SearchFixture.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

using IDs = std::vector<UUID>;

class BoardSearchTest : public SearchFixture, public ::testing::Test {
protected:
    // Cards 1–4 and a group 10 holding 3 and 4; a note 20.
    std::shared_ptr<BoardController> openStandard() {
        // A real folder, because the controller scans its sources; its path is also the scope the
        // content search is expected to receive.
        std::filesystem::create_directory(folder.file("src"));
        record.sources.push_back({UUID::random(), folder.file("src"), std::nullopt, true});
        seed({named(1, "invoice march report.txt"), named(2, "invoice march summary.txt"), named(3, "garden plan.txt", id(10)),
              named(4, "garden invoice.txt", id(10)), region(10, {{0, 400}, {900, 600}}),
              note(20, {{0, 1200}, {200, 100}})});
        auto controller = openSearchBoard();
        settle();
        settle();  // the folder's scan asks for one more rebuild
        return controller;
    }
    // Gives an empty list both for no highlight and for an empty one, so tests that care about the
    // difference check highlight() itself.
    IDs highlightOf(const BoardController& c) {
        return c.highlight() ? IDs(c.highlight()->begin(), c.highlight()->end()) : IDs{};
    }
};

}  // namespace

// An empty optional means nothing is dimmed or lit, which is not the same as a highlight without
// cards. The scope alone lights its files but lists no results.
TEST_F(BoardSearchTest, TheQueryDecidesResultsAndHighlight) {
    struct Case {
        std::string name;
        std::string text;
        SearchFilter filter;
        bool scoped;
        IDs results;
        std::optional<IDs> highlight;
    };
    SearchFilter texts;
    texts.categories = {FileCategory::text};
    // Filter-only results are sorted by name, not by card: "garden invoice" (4), "garden plan"
    // (3), "invoice march report" (1), "invoice march summary" (2). The highlight is compared in
    // id order.
    const Case cases[] = {
        {"spaces only is empty", "   \t", {}, false, {}, std::nullopt},
        {"name search", "invoice", {}, false, {id(1), id(2), id(4)}, IDs{id(1), id(2), id(4)}},
        {"scoped search", "invoice", {}, true, {id(4)}, IDs{id(4)}},
        {"scope alone lights its files", "", {}, true, {}, IDs{id(3), id(4)}},
        {"filter alone", "", texts, false, {id(4), id(3), id(1), id(2)}, IDs{id(1), id(2), id(3), id(4)}},
        {"filter in a scope", "", texts, true, {id(4), id(3)}, IDs{id(3), id(4)}},
    };
    auto controller = openStandard();
    for (const Case& c : cases) {
        // Clears text, filter and scope, so that nothing of the row before remains.
        controller->setSearchText("");
        controller->setFilter({});
        controller->clearSearchScope();
        if (c.scoped) controller->searchWithin(id(10));
        controller->setFilter(c.filter);
        controller->setSearchText(c.text);
        EXPECT_EQ(controller->searchResults.get(), c.results) << c.name;
        EXPECT_EQ(controller->highlight().has_value(), c.highlight.has_value()) << c.name;
        if (c.highlight) {
            EXPECT_EQ(highlightOf(*controller), *c.highlight) << c.name;
        }
    }
}

// Redraws of the highlight stand for recomputing. Equality is judged on the raw text, so one
// trailing space is enough for a new run.
TEST_F(BoardSearchTest, SettingAnEqualValueRecomputesNothing) {
    auto controller = openStandard();
    controller->setSearchText("garden");
    const std::size_t redraws = highlightRedraws();
    controller->setSearchText("garden");
    controller->setFilter(SearchFilter{});
    EXPECT_EQ(highlightRedraws(), redraws);
    controller->setSearchText("garden ");
    EXPECT_EQ(highlightRedraws(), redraws + 1) << "a different text recomputes, even when it trims alike";
}

TEST_F(BoardSearchTest, ScopeRules) {
    auto controller = openStandard();
    controller->searchWithin(id(20));
    controller->searchWithin(id(1));
    EXPECT_FALSE(controller->searchScope.get()) << "a note or a file card is no scope";
    controller->searchWithin(id(10));
    EXPECT_EQ(controller->searchScope.get(), id(10));
    controller->perform("Delete", [&](Transaction& t) { t.remove(id(10)); });
    // Deleting the group does not end the scope by itself here; the next search update notices
    // that the group is gone. The search then covers the whole board and finds all three invoice
    // cards.
    controller->setSearchText("invoice");
    EXPECT_FALSE(controller->searchScope.get()) << "a deleted group's scope ends at the next update";
    EXPECT_EQ(controller->searchResults.get().size(), 3u);
}

TEST_F(BoardSearchTest, ACardLeavingAFileAnotherCardShowsHandsTheSearchToThatCard) {
    CanvasItem first = named(1, "budget.txt");
    CanvasItem second = file(5, {{0, 600}, {200, 214}});
    // Two cards now show one file, and search lists a file once.
    second.path = first.path;
    seed({first, second});
    auto controller = openSearchBoard();
    settle();
    controller->setSearchText("budget");
    ASSERT_EQ(controller->searchResults.get(), IDs{id(1)}) << "one result a file, from its lowest card";

    controller->perform("Delete", [&](Transaction& t) { t.remove(id(1)); });
    settle();
    // Setting "budget" again directly would be an equal value and recompute nothing, so the text
    // is emptied first.
    controller->setSearchText("");
    controller->setSearchText("budget");
    EXPECT_EQ(controller->searchResults.get(), IDs{id(5)});
    EXPECT_EQ(highlightOf(*controller), IDs{id(5)});
}

// The cap of 200 applies to the result list, not to the highlight, which covers all 250.
TEST_F(BoardSearchTest, AFilterOnlySearchShowsTwoHundredButLightsEveryMatch) {
    std::vector<CanvasItem> cards;
    // Counting from 1001 keeps the numbers at four digits, so sorting by name gives the same order
    // as the ids.
    for (int n = 1; n <= 250; ++n) cards.push_back(named(n, "file " + std::to_string(1000 + n) + ".txt"));
    seed(cards);
    auto controller = openSearchBoard();
    settle();
    SearchFilter texts;
    texts.categories = {FileCategory::text};
    controller->setFilter(texts);
    ASSERT_EQ(controller->searchResults.get().size(), 200u);
    EXPECT_EQ(controller->searchResults.get().front(), id(1)) << "first by name";
    EXPECT_EQ(controller->highlight()->size(), 250u);
}

// 250 files are read 100 at a time, so the batches hold 100, 100 and 50. The last one reports no
// "250 of 250" but clears the status.
TEST_F(BoardSearchTest, ReadingForMeaningReportsProgressPerBatch) {
    std::vector<CanvasItem> cards;
    for (int n = 1; n <= 250; ++n) cards.push_back(named(n, "chapter " + std::to_string(n) + ".txt"));
    seed(cards);
    auto controller = openSearchBoard();
    std::vector<std::optional<std::string>> statuses;
    auto watch = controller->indexingStatus.observe([&](const auto& value) { statuses.push_back(value); });
    settle();
    EXPECT_EQ(statuses, (std::vector<std::optional<std::string>>{"Reading files for search… 100 of 250",
                                                                  "Reading files for search… 200 of 250",
                                                                  std::nullopt}));
    EXPECT_EQ(batches.size(), 3u);
    EXPECT_EQ(controller->semantic().count(), 250u);
    EXPECT_EQ(controller->contents().at(id(7)), "excerpt of chapter 7.txt");
    // The word is in no file name, only in the excerpts the reader returned, so these hits show
    // that the excerpts joined the search. The list stops at 200 again.
    controller->setSearchText("excerpt");
    EXPECT_EQ(controller->searchResults.get().size(), 200u) << "excerpts become searchable after the run";
}

// A stamp records that a file was read, whether or not it gave a point. Without one for card 5
// each rebuild would try the unreadable file again.
TEST_F(BoardSearchTest, StampsRemovalsAndStoppedRuns) {
    std::vector<CanvasItem> cards;
    for (int n = 1; n <= 150; ++n) cards.push_back(named(n, "chapter " + std::to_string(n) + ".txt"));
    unreadable.insert(id(5));
    seed(cards);
    auto controller = openSearchBoard();
    settle();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_FALSE(controller->semantic().contains(id(5)));
    EXPECT_TRUE(controller->indexedStamp().contains(id(5))) << "a file without a point is not read again";

    // Nothing changed: a rebuild reads nothing.
    controller->addFiles({}, {0, 0});
    settle();
    EXPECT_EQ(batches.size(), 2u);

    // Removing a card drops it from every table without reading.
    controller->perform("Delete", [&](Transaction& t) { t.remove(id(3)); });
    // Adding no files still asks for a rebuild, which makes it a plain trigger for one.
    controller->addFiles({}, {0, 0});
    settle();
    EXPECT_EQ(batches.size(), 2u);
    EXPECT_FALSE(controller->semantic().contains(id(3)));
    EXPECT_FALSE(controller->contents().contains(id(3)));
    EXPECT_FALSE(controller->indexedStamp().contains(id(3)));
}

// 150 files make two batches. The first is read and the second left waiting, so the old run is
// still open when the board changes.
TEST_F(BoardSearchTest, ANewRunWithFilesToReadStopsTheOldOne) {
    std::vector<CanvasItem> cards;
    for (int n = 1; n <= 150; ++n) cards.push_back(named(n, "chapter " + std::to_string(n) + ".txt"));
    seed(cards);
    auto controller = openSearchBoard();
    loop->advance(1);
    workers->runJob(0);
    loop->runPending();  // the first batch is in; the second waits
    ASSERT_EQ(workers->pending(), 1u);
    // Keeps the first run's cancel flag, as the controller may swap in another for a new run.
    auto first = controller->semanticFlag();

    // Only the waiting batch's files were left to read, and they are gone:
    // nothing to read, so the run goes on.
    const std::vector<FileRef> refs = controller->currentFileRefs();  // batches follow path order
    controller->perform("Delete", [&](Transaction& t) {
        // Removes the 50 cards of the second batch and leaves the 100 already read.
        for (std::size_t i = 100; i < refs.size(); ++i) t.remove(refs[i].id);
    });
    controller->addFiles({}, {0, 0});
    loop->advance(1);
    EXPECT_FALSE(first->isCancelled());

    // A new file to read: a new run, and the old run's late batch is dropped.
    FileInfo added;
    added.path = "/files/budget.txt";
    added.name = "budget.txt";
    added.category = FileCategory::text;
    table->infos[added.path] = added;
    controller->addFiles({added.path}, {0, 3000});
    loop->advance(1);
    EXPECT_TRUE(first->isCancelled());
    const std::size_t before = controller->semantic().count();
    // The old run's job is still in the queue and does run; its result must be thrown away when it
    // comes back.
    workers->runJob(0);  // the old run's second batch
    loop->runPending();
    EXPECT_EQ(controller->semantic().count(), before);
    settle();
    // The 100 points of the first batch were kept, and the new file adds one.
    EXPECT_EQ(controller->semantic().count(), 101u);
}

// Checks the delay from both sides, at 0.34 and 0.35 seconds, and what is left of an answer. In
// the second row the search for "invoice" already found card 1 by name, so of the two paths only
// card 3 becomes a content hit. In the third, a path that no card shows is dropped.
TEST_F(BoardSearchTest, ContentAnswersArriveAfterTheDelay) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<std::string> found;
        IDs content;
        // Related search is not started for the two-letter text, while content search is.
        bool related;  // whether a meaning search was started
    };
    const Case cases[] = {
        {"two letters get content but no related", "gn", {"/files/3.txt"}, {id(3)}, false},
        {"a name match is not repeated", "invoice", {"/files/1.txt", "/files/3.txt"}, {id(3)}, true},
        {"paths off the board are dropped", "plan", {"/elsewhere/x.txt", "/files/4.txt"}, {id(4)}, true},
    };
    auto controller = openStandard();
    for (const Case& c : cases) {
        controller->setSearchText("");
        const std::size_t runs = content->runs.size();
        controller->setSearchText(c.text);
        EXPECT_EQ(controller->relatedTask().isPending(), c.related) << c.name;
        loop->advance(0.34);
        EXPECT_EQ(content->runs.size(), runs) << c.name << ": nothing before 0.35 s";
        loop->advance(0.01);
        ASSERT_EQ(content->runs.size(), runs + 1) << c.name;
        EXPECT_EQ(content->runs.back().text, c.text) << c.name;
        EXPECT_EQ(content->runs.back().scopes, std::vector<std::string>{folder.file("src")}) << c.name;
        content->answer(c.found);
        EXPECT_EQ(controller->contentMatches.get(), c.content) << c.name;
        for (const UUID& id : c.content) EXPECT_TRUE(controller->highlight()->contains(id)) << c.name;
    }
}

// One letter is too short for content search, but the old hits must not stay for good. They go
// when the delay ends, not at the keystroke, so the highlight does not flicker while typing.
TEST_F(BoardSearchTest, AOneLetterQueryClearsEarlierContentAfterTheDelay) {
    auto controller = openStandard();
    controller->setSearchText("plan");
    loop->advance(0.35);
    content->answer({"/files/4.txt"});
    ASSERT_EQ(controller->contentMatches.get(), IDs{id(4)});
    controller->setSearchText("p");
    EXPECT_EQ(controller->contentMatches.get(), IDs{id(4)}) << "kept until the new answer";
    loop->advance(0.35);
    EXPECT_TRUE(controller->contentMatches.get().empty());
}

TEST_F(BoardSearchTest, LateAnswersAreDropped) {
    auto controller = openStandard();
    controller->setSearchText("garden");
    loop->advance(0.35);
    workers->runAll();
    loop->runPending();
    // Keeps the completion for "garden" so that it can be called after the text has moved on.
    auto stale = content->runs.back().completion;
    controller->setSearchText("invoice");
    stale({"/files/3.txt"});
    EXPECT_TRUE(controller->contentMatches.get().empty()) << "an answer for another text";

    // A related answer that comes back after the text changed.
    controller->setSearchText("garden plan notes");
    // Related search runs in two jobs, one after the other: the meaning hits, then the expansion
    // into terms. The text changes between them, so the second result belongs to an old query and
    // neither terms nor matches may be set.
    loop->advance(0.3);
    ASSERT_EQ(workers->pending(), 1u);
    workers->runJob(0);  // meaning hits
    loop->runPending();
    ASSERT_EQ(workers->pending(), 1u);  // the expansion
    controller->setSearchText("garden plan");
    workers->runJob(0);
    loop->runPending();
    EXPECT_TRUE(controller->relatedTerms.get().empty());
    EXPECT_TRUE(controller->relatedMatches.get().empty());
}

// Work still waiting in the content search, on the loop and among the workers must not own the
// controller, or it would not expire here. The late calls then have to find it gone; the test
// passes if nothing crashes.
TEST_F(BoardSearchTest, AReleasedControllerIsNotTouched) {
    auto controller = openStandard();
    controller->setSearchText("garden plan notes");
    loop->advance(0.35);
    auto completion = content->runs.back().completion;
    std::weak_ptr<BoardController> weak = controller;
    controller.reset();
    EXPECT_TRUE(weak.expired());
    completion({"/files/3.txt"});
    workers->runAll();
    loop->runPending();
    workers->runAll();
    loop->runPending();
    SUCCEED();
}

TEST_F(BoardSearchTest, RelatedMatchesByWordCount) {
    struct Case {
        std::string name;
        std::string text;
        bool terms;
    };
    const Case cases[] = {
        {"one word: meaning only", "garden", false},
        {"three words: terms too", "garden plan notes", true},
    };
    auto controller = openStandard();
    for (const Case& c : cases) {
        controller->setSearchText("");
        controller->setSearchText(c.text);
        loop->advance(0.3);
        workers->runAll();
        loop->runPending();
        // A second pass, because the expansion job is queued only once the meaning hits are back.
        workers->runAll();
        loop->runPending();
        EXPECT_EQ(!controller->relatedTerms.get().empty(), c.terms) << c.name;
        // Cards already found by name are left out of the related matches.
        for (const UUID& id : controller->relatedMatches.get()) {
            const auto& results = controller->searchResults.get();
            EXPECT_EQ(std::find(results.begin(), results.end(), id), results.end()) << c.name << ": no repeats";
        }
        if (c.terms) {
            EXPECT_EQ(controller->relatedTerms.get(), (std::vector<std::string>{"garden", "plan", "notes"})) << c.name;
        }
    }
}

TEST_F(BoardSearchTest, AContentHitIsNotRepeatedAmongRelatedMatches) {
    // Set before the board opens, because the reader takes a card's meaning when the files are
    // read.
    meaningText[id(2)] = "budget";
    auto controller = openStandard();
    controller->setSearchText("budget");
    // The related job is queued here but not run, so the content hit is in place before the
    // related answer arrives and has to be left out of it. The card stays lit, now as a content
    // hit.
    loop->advance(0.3);  // related waits; content follows at 0.35
    loop->advance(0.05);
    content->answer({"/files/2.txt"});
    ASSERT_EQ(controller->contentMatches.get(), IDs{id(2)});
    workers->runAll();
    loop->runPending();
    const auto& related = controller->relatedMatches.get();
    EXPECT_EQ(std::find(related.begin(), related.end(), id(2)), related.end());
    EXPECT_TRUE(controller->highlight()->contains(id(2)));
}

TEST_F(BoardSearchTest, FindSimilar) {
    auto controller = openStandard();
    controller->findSimilar(id(20));
    controller->findSimilar(id(10));
    EXPECT_FALSE(controller->similarSource.get()) << "notes and groups have no look-alikes";

    controller->findSimilar(id(1));
    // The source card is lit along with its look-alikes but is not one of them.
    EXPECT_EQ(controller->similarSource.get(), id(1));
    EXPECT_EQ(controller->relatedMatches.get(), IDs{id(2)}) << "shares two of three words";
    EXPECT_EQ(highlightOf(*controller), (IDs{id(1), id(2)}));

    // In a scope the look-alikes come from the group, the source stays lit.
    controller->clearSimilar();
    EXPECT_FALSE(controller->highlight());
    controller->searchWithin(id(10));
    // Card 2, the one look-alike, lies outside the group, so nothing is left to show and the
    // notice says so.
    controller->findSimilar(id(1));
    EXPECT_TRUE(controller->relatedMatches.get().empty());
    EXPECT_EQ(highlightOf(*controller), IDs{id(1)});
    EXPECT_EQ(controller->notice.get(), std::string(BoardControllerTexts::nothingSimilar));

    // Ending it with a filter lights every file that passes, scope or not.
    SearchFilter texts;
    texts.categories = {FileCategory::text};
    // Sets the value directly, because setFilter would run a search update, and that ends the
    // look-alike search before clearSimilar is reached.
    controller->filter.set(texts);
    controller->clearSimilar();
    EXPECT_EQ(highlightOf(*controller), (IDs{id(1), id(2), id(3), id(4)}));
}

// Two notices for a file without a point: one while the run is still going, another once the run
// is over and gave none.
TEST_F(BoardSearchTest, FindSimilarOnAFileNotReadYet) {
    std::vector<CanvasItem> cards;
    for (int n = 1; n <= 150; ++n) cards.push_back(named(n, "chapter " + std::to_string(n) + ".txt"));
    seed(cards);
    auto controller = openSearchBoard();
    loop->advance(1);
    workers->runJob(0);
    loop->runPending();
    // The last file in path order, so it belongs to the second batch, which has not run.
    const UUID waiting = controller->currentFileRefs().back().id;
    controller->findSimilar(waiting);
    EXPECT_EQ(controller->notice.get(), std::string(BoardControllerTexts::stillReading));
    // Marked before the second batch runs, so the run finishes without a point for this file.
    unreadable.insert(waiting);
    workers->runAll();
    loop->runPending();
    controller->findSimilar(waiting);
    EXPECT_EQ(controller->notice.get(), std::string(BoardControllerTexts::notReadYet));
}

// A rebuild of the search tables is no search update: the look-alikes stay and nothing is redrawn.
// A new text does end them.
TEST_F(BoardSearchTest, ARebuildLeavesFindSimilarAlone) {
    auto controller = openStandard();
    controller->findSimilar(id(1));
    const std::size_t redraws = highlightRedraws();
    controller->addFiles({}, {0, 0});
    loop->advance(1);
    EXPECT_EQ(controller->similarSource.get(), id(1));
    EXPECT_EQ(highlightRedraws(), redraws);
    controller->setSearchText("plan");
    EXPECT_FALSE(controller->similarSource.get()) << "any search update ends it";
}

TEST_F(BoardSearchTest, ClosingStopsTheContentQueryAndRelatedTask) {
    auto controller = openStandard();
    controller->setSearchText("garden plan");
    loop->advance(0.35);
    ASSERT_FALSE(content->runs.back().cancelled);
    // Starts a new related task that is still waiting at close. The clock does not move, so no new
    // content query has begun and runs.back() is still the one for "garden plan".
    controller->setSearchText("garden plans");
    controller->close();
    EXPECT_TRUE(content->runs.back().cancelled);
    EXPECT_FALSE(controller->relatedTask().isPending());
}

// Uses the file system and the controller's own reader in place of the fakes. Both files hold the
// same text, so each must come out as similar to the other.
TEST_F(BoardSearchTest, ARealRunReadsFilesThroughTheOrganizerAndTheStore) {
    fileInfoReader = nullptr;  // the local file system
    const std::string a = folder.file("garden plan.txt"), b = folder.file("garden notes.txt");
    for (const std::string& path : {a, b}) {
        FILE* out = std::fopen(path.c_str(), "w");
        std::fputs("tomatoes and beans", out);
        std::fclose(out);
    }
    CanvasItem first = file(1, {{0, 0}, {200, 214}}), second = file(2, {{300, 0}, {200, 214}});
    // Real paths are put in before seeding, so that the store and the controller see the files on
    // disk.
    first.path = a;
    second.path = b;
    seed({first, second});
    auto controller = BoardController::make(record, store, services());
    settle();
    EXPECT_EQ(controller->semantic().count(), 2u);
    EXPECT_EQ(controller->indexedStamp().size(), 2u);
    EXPECT_FALSE(controller->indexingStatus.get());
    EXPECT_EQ(controller->semantic().similar(id(1), 5, 0.5f).front().id, id(2));
}

// The related answer is due at 0.3 seconds and the content answer at 0.35, so for a moment the
// content hits are those of the earlier query. The related answer redraws once and lights them
// again, because contentMatches is replaced only by the next content answer.
TEST_F(BoardSearchTest, ARelatedAnswerFirstKeepsTheOlderContentHitsLit) {
    auto controller = openStandard();
    controller->setSearchText("plan");
    loop->advance(0.35);
    workers->runAll();
    loop->runPending();
    content->answer({"/files/4.txt"});
    ASSERT_EQ(controller->contentMatches.get(), IDs{id(4)});

    controller->setSearchText("invoice report");
    EXPECT_FALSE(controller->highlight()->contains(id(4))) << "the update lights the name results only";
    const std::size_t redraws = highlightRedraws();
    loop->advance(0.3);
    workers->runAll();
    loop->runPending();
    EXPECT_EQ(highlightRedraws(), redraws + 1);
    EXPECT_TRUE(controller->highlight()->contains(id(4))) << "the previous query's content hit";
    EXPECT_EQ(controller->contentMatches.get(), IDs{id(4)});
}

// Card 3 is on the board but is a text file, so with a filter for images its content hit is
// dropped.
TEST_F(BoardSearchTest, HitsOutsideTheFilterAreDropped) {
    auto controller = openStandard();
    SearchFilter pictures;
    pictures.categories = {FileCategory::image};
    controller->setFilter(pictures);
    controller->setSearchText("budget");
    loop->advance(0.35);
    content->answer({"/files/3.txt"});
    EXPECT_TRUE(controller->contentMatches.get().empty());
}
