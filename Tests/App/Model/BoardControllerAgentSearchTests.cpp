#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "SearchFixture.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

using Match = BoardController::AgentMatch;
using Hits = std::vector<std::pair<UUID, Match>>;
using IDs = std::vector<UUID>;
const std::set<Match> kAllKinds = {Match::name, Match::contents, Match::meaning};

class BoardControllerAgentSearch : public SearchFixture, public ::testing::Test {
protected:
    std::shared_ptr<BoardController> controller;
    std::optional<Hits> answer;
    int answers = 0;

    // Files 1, 2, 5, 6 loose; group 10 holds row 11 with files 3, 4 and note 21;
    // region 12 holds only note 22. File 5's text means "invoice"; 6 is named "garden".
    void openStandard() {
        std::filesystem::create_directory(folder.file("src"));
        record.sources.push_back({UUID::random(), folder.file("src"), std::nullopt, true});
        meaningText[id(5)] = "invoice";
        CanvasItem row = region(11, {{0, 440}, {900, 400}}, RegionRole::row);
        row.parentID = id(10);
        seed({named(1, "invoice march report.txt"), named(2, "invoice march summary.txt"),
              named(3, "garden plan.txt", id(11)), named(4, "garden invoice.txt", id(11)), named(5, "scan.txt"),
              named(6, "garden.txt"), region(10, {{0, 400}, {900, 600}}), row, note(21, {{10, 500}, {200, 100}}, id(11)),
              region(12, {{2000, 0}, {400, 400}}), note(22, {{2010, 50}, {200, 100}}, id(12))});
        controller = openSearchBoard();
        settle();
        settle();
    }
    void search(std::string query, std::set<Match> kinds, std::optional<UUID> within = std::nullopt, int limit = 20) {
        answer.reset();
        controller->agentSearch(std::move(query), std::move(kinds), within, limit, [this](Hits hits) {
            answer = std::move(hits);
            ++answers;
        });
    }
    // Runs the meaning work and delivers what is posted.
    void drain() {
        for (int i = 0; i < 4; ++i) {
            workers->runAll();
            loop->runPending();
        }
    }
    IDs nameSearch(const std::string& query) const {
        return controller->searchIndex().search(query, SearchFilter{}, 50, loop->date(), Calendar("America/New_York", "en_US"));
    }
};

}  // namespace

TEST_F(BoardControllerAgentSearch, HitsComeByNameThenContentsThenMeaningEachOnce) {
    openStandard();
    search("invoice", kAllKinds);
    ASSERT_EQ(content->runs.size(), 1u);
    EXPECT_EQ(content->runs[0].scopes, std::vector<std::string>{folder.file("src")});
    EXPECT_FALSE(answer) << "the content query is still gathering";
    content->answer({"/files/3.txt", "/files/1.txt", "/nowhere/9.txt"});
    drain();
    ASSERT_TRUE(answer);
    Hits expected;
    for (const UUID& id : nameSearch("invoice")) expected.emplace_back(id, Match::name);
    ASSERT_EQ(expected.size(), 3u);  // 1, 2 and 4
    expected.emplace_back(id(3), Match::contents);
    expected.emplace_back(id(5), Match::meaning);
    EXPECT_EQ(*answer, expected);
    EXPECT_EQ(answers, 1);
}

TEST_F(BoardControllerAgentSearch, ScopeKindsAndLimitDecideWhatIsListed) {
    struct Case {
        const char* what;
        std::string query;
        std::set<Match> kinds;
        std::optional<UUID> within;
        int limit;
        Hits expected;
    };
    openStandard();
    IDs garden = nameSearch("garden");
    ASSERT_EQ(garden.size(), 3u);
    ASSERT_NE(std::find(garden.begin(), garden.end(), id(6)), garden.end()) << "a hit outside the group";
    std::erase(garden, id(6));
    const Case cases[] = {
        {"spaces and line breaks", " \n\t\r\n ", kAllKinds, std::nullopt, 20, {}},
        {"no kinds", "invoice", {}, std::nullopt, 20, {}},
        {"within the group only its row's files", "garden", {Match::name}, id(10), 20,
         {{garden[0], Match::name}, {garden[1], Match::name}}},
        {"a group not on the board", "invoice", kAllKinds, id(99), 20, {}},
        {"a region without files", "invoice", kAllKinds, id(12), 20, {}},
        {"a limit cuts the name hits", "invoice", kAllKinds, std::nullopt, 2,
         {{nameSearch("invoice")[0], Match::name}, {nameSearch("invoice")[1], Match::name}}},
        {"a limit under one counts as one", "invoice", {Match::name}, std::nullopt, 0,
         {{nameSearch("invoice")[0], Match::name}}},
        {"meaning alone", "invoice", {Match::meaning}, std::nullopt, 20, {{id(5), Match::meaning}}},
        {"a query without meaning", "!!!", {Match::meaning}, std::nullopt, 20, {}},
    };
    for (const Case& c : cases) {
        const std::size_t runs = content->runs.size();
        search(c.query, c.kinds, c.within, c.limit);
        if (content->runs.size() > runs && !content->runs.back().cancelled) content->answer({});
        drain();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(*answer, c.expected) << c.what;
    }
    EXPECT_EQ(content->runs.size(), 3u) << "only searches with a text and the contents kind ask";
}

TEST_F(BoardControllerAgentSearch, AKindNotAskedForContributesNothing) {
    openStandard();
    search("invoice", {Match::contents});
    content->answer({"/files/3.txt"});
    drain();
    EXPECT_EQ(answer, (Hits{{id(3), Match::contents}}));
}

TEST_F(BoardControllerAgentSearch, EachKindIsCheckedAgainstTheBoardWhenItsHitsArrive) {
    openStandard();
    search("invoice", {Match::contents, Match::meaning});
    // A card deleted while the content query gathers is not a content hit;
    // one deleted while the meaning work runs is not a meaning hit.
    controller->perform("Delete", [&](Transaction& transaction) { transaction.remove(id(3)); });
    content->answer({"/files/3.txt", "/files/1.txt"});
    controller->perform("Delete", [&](Transaction& transaction) { transaction.remove(id(5)); });
    drain();
    EXPECT_EQ(answer, (Hits{{id(1), Match::contents}}));
}

TEST_F(BoardControllerAgentSearch, MeaningFindsNothingOnABoardNotReadYet) {
    seed({named(1, "invoice march report.txt"), named(2, "invoice summary.txt")});
    controller = openSearchBoard();
    search("invoice", {Match::meaning});
    EXPECT_EQ(workers->pending(), 0u) << "no meaning work on an empty index";
    loop->runPending();
    EXPECT_EQ(answer, Hits{});
}

TEST_F(BoardControllerAgentSearch, AFileReadSinceTheLastSearchIsFoundByTheNext) {
    openStandard();
    search("invoice", {Match::meaning});
    drain();
    EXPECT_EQ(answer, (Hits{{id(5), Match::meaning}}));
    FileInfo info;
    info.path = "/files/later.txt";
    info.name = "invoice.txt";
    info.category = FileCategory::text;
    info.modified = Date{700000000};
    table->infos[info.path] = info;
    controller->addFiles({info.path}, {0, 2000});
    settle();
    const UUID later = controller->document().itemByPath().at(info.path);
    search("invoice", {Match::meaning});
    drain();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), 2u);
    EXPECT_NE(std::find(answer->begin(), answer->end(), std::pair{later, Match::meaning}), answer->end());
}

TEST_F(BoardControllerAgentSearch, OnceTheControllerIsGoneTheSearchAnswersNothing) {
    openStandard();
    search("invoice", kAllKinds);
    controller.reset();
    content->answer({"/files/1.txt"});
    drain();
    EXPECT_EQ(answers, 0);
}

TEST(BoardControllerAgentSearchWalk, AContentSearchOverUnreadableFoldersStillAnswers) {
    ControllerFixture fixture;
    const std::string locked = fixture.folder.file("locked");
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    fixture.record.sources.push_back({UUID::random(), fixture.folder.file("missing"), std::nullopt, true});
    fixture.record.sources.push_back({UUID::random(), locked, std::nullopt, true});
    fixture.seed({});
    auto controller = BoardController::make(fixture.record, fixture.store, fixture.services());
    std::optional<Hits> answer;
    controller->agentSearch("invoice", {Match::contents}, std::nullopt, 10, [&](Hits hits) { answer = hits; });
    for (int i = 0; i < 6 && !answer; ++i) {
        fixture.workers->runAll();
        fixture.loop->runPending();
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(answer, Hits{});
}

TEST_F(BoardControllerAgentSearch, SimilarFilesAreFileCardsOnlyAndNoneForWhatWasNotRead) {
    unreadable.insert(id(2));
    openStandard();
    EXPECT_FALSE(controller->agentSimilar(id(21), 5)) << "a note";
    EXPECT_FALSE(controller->agentSimilar(id(2), 5)) << "a file not read";
    EXPECT_FALSE(controller->agentSimilar(id(99), 5)) << "not on the board";
    const auto similar = controller->agentSimilar(id(3), 5);
    ASSERT_TRUE(similar);
    for (const UUID& id : *similar) {
        const CanvasItem* item = controller->document().find(id);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->kind, ItemKind::file);
        EXPECT_NE(id, this->id(3));
    }
    const auto one = controller->agentSimilar(id(3), 1);
    ASSERT_TRUE(one);
    EXPECT_LE(one->size(), 1u);
    EXPECT_EQ(controller->agentSimilar(id(3), 0), std::vector<UUID>{});
}

TEST(AgentMatchText, RoundTripsAndRefusesOtherTexts) {
    for (Match match : {Match::name, Match::contents, Match::meaning})
        EXPECT_EQ(parseAgentMatch(text(match)), match);
    EXPECT_EQ(text(Match::contents), "contents");
    for (const char* other : {"", "Name", "content", "meaning ", "similar"}) EXPECT_FALSE(parseAgentMatch(other)) << other;
}
