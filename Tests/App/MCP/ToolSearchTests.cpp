/*
 * Runs the search and show tools against the fixture's board and checks the text they answer with,
 * and for showing also the selection, the window and the canvas. The test class swaps the
 * fixture's tools for ones that know a fake window, then turns the workers and the manual loop by
 * hand until indexing has finished. A call goes out through start(), which leaves worker results
 * undelivered, or through run(), which keeps pumping until the callback has filled the shared
 * result. Tests that change the board in the middle of a call need the first form and do the
 * pumping themselves.
 */
#include <gtest/gtest.h>

#include <functional>

#include "App/MCP/FakeToolWindow.h"
#include "ToolsFixture.h"

namespace tesselwick::testing {
namespace {

// The fixture's board with its search indexes built; calls that wait for the
// controller are pumped until they answer.
class ToolSearchTest : public ToolsFixture, public ::testing::Test {
public:
    std::shared_ptr<FakeToolWindow> window = std::make_shared<FakeToolWindow>();
    std::optional<MCPToolResult> result;

    ToolSearchTest() {
        // Replaces the tools the base constructor made without a window. It has to come before
        // settle() and before the first call, as calls go to whatever tools points at.
        tools = TesselwickMCPTools::make(*model, loop, window);
        settle();
    }
    // Workers and loop take turns because finished work on one side can queue more on the other; a
    // single pass could leave an index half built. Ten rounds of 0.5 also move the manual clock by
    // 5, enough for delayed work due within that span.
    void settle() {
        for (int step = 0; step < 10; ++step) {
            workers->runAll();
            loop->advance(0.5);
        }
    }
    void start(const std::string& name, const std::string& arguments) {
        // Clears the previous answer first, since run() and the tests take a filled result to mean
        // that this call has answered.
        result.reset();
        tools->call(name, *JSONValue::decode(arguments).objectValue(), claude,
                    [this](std::optional<MCPToolResult> answer) { result = std::move(answer); });
        // Runs only what is already queued on the loop. The workers stay untouched, so a call that
        // depends on them is still open when this returns.
        loop->runPending();
    }
    // "! message" for a refusal, else the answer's text.
    std::string run(const std::string& name, const std::string& arguments) {
        start(name, arguments);
        // Stops at the first answer and gives up after 40 rounds, which is 20 on the manual clock.
        // A call that never answers thus becomes the text "(no answer)" and fails a comparison
        // instead of hanging the test.
        for (int step = 0; step < 40 && !result; ++step) {
            workers->runAll();
            loop->advance(0.5);
        }
        if (!result) return "(no answer)";
        return (result->isError ? "! " : "") + result->text;
    }
    // Each hit as "name match".
    static std::vector<std::string> hits(const std::string& text) {
        std::vector<std::string> out;
        JSONValue answer = JSONValue::decode(text);
        // Indexing gives a null pointer for a missing key, so text without results comes back as
        // one odd entry that shows up in the failure message. The name and match of a hit are not
        // guarded this way: both keys must be present, which rules out hits described by id alone.
        if (!answer["results"]) return {"(no results in " + text + ")"};
        for (const JSONValue& hit : *answer["results"]->arrayValue())
            out.push_back(hit["name"]->stringValue().value_or("?") + " " + hit["match"]->stringValue().value_or("?"));
        return out;
    }
};

// Pins how loosely the arguments are read. A match may be a list or one string, an empty list or
// one without strings finds nothing, and a bare number still gives the name hit. An unknown word
// is refused even beside a good one, and case counts. A query of blanks is answered with no hits,
// while an empty or non-string query is refused.
TEST_F(ToolSearchTest, SearchFiles) {
    struct Row {
        std::string arguments;
        std::vector<std::string> hits;  // or one refusal, starting with "! "
    };
    // Limit 0 still yields one hit, so the lower bound is 1. Searching in "Mixed" finds n1.txt
    // although that card sits in the nested group "Inner", and "Inbox" works as a group name
    // although the region's title is "New files".
    const std::vector<Row> rows = {
        {R"({"query":"p2","match":["name"]})", {"p2.jpg name"}},
        {R"({"query":"p2","match":"name"})", {"p2.jpg name"}},
        {R"({"query":"p2","match":[]})", {}},
        {R"({"query":"p2","match":[5, null]})", {}},
        {R"({"query":"p2","match":["Name"]})", {"! Unknown match “Name”. Use name, contents, or meaning."}},
        {R"({"query":"p2","match":["name","names"]})", {"! Unknown match “names”. Use name, contents, or meaning."}},
        {R"({"query":"p2","match":7})", {"p2.jpg name"}},
        {R"({"query":"   "})", {}},
        {R"({"query":""})", {"! “query” is required."}},
        {R"({"query":["p2"]})", {"! “query” is required."}},
        {R"({"query":"s","match":["name"],"group":"Screens"})",
         {"s1.png name", "s2.png name", "s3.png name", "s4.png name"}},
        {R"({"query":"s","match":["name"],"group":"Screens","limit":0})", {"s1.png name"}},
        {R"({"query":"s","match":["name"],"group":"Screens","limit":2})", {"s1.png name", "s2.png name"}},
        {R"({"query":"p2","match":["name"],"group":"Screens"})", {}},
        {R"({"query":"n1","match":["name"],"group":"Mixed"})", {"n1.txt name"}},
        {R"({"query":"i1","match":["name"],"group":"Inbox"})", {"i1.png name"}},
        {R"({"query":"p2","group":"Nowhere"})", {"! " + ToolTexts::noGroup("Nowhere")}},
    };
    for (const Row& row : rows) {
        std::string answer = run("search_files", row.arguments);
        // An empty list means an answer without hits, so the size is checked before the first
        // entry is read.
        if (!row.hits.empty() && row.hits[0].starts_with("! ")) {
            EXPECT_EQ(answer, row.hits[0]) << row.arguments;
            continue;
        }
        // Must hold before hits() decodes the answer, because a refusal is plain text and not
        // JSON. Being an ASSERT, it also ends the test here and skips the remaining rows.
        ASSERT_FALSE(answer.starts_with("! ")) << row.arguments << ": " << answer;
        EXPECT_EQ(hits(answer), row.hits) << row.arguments;
        JSONValue decoded = JSONValue::decode(answer);
        EXPECT_EQ(decoded["board"]->stringValue(), "Projects") << row.arguments;
        // The constructor let indexing finish, so no row may carry the note about incomplete
        // results.
        EXPECT_EQ(decoded["note"], nullptr) << row.arguments;
    }
}

TEST_F(ToolSearchTest, AtMostAHundredHits) {
    std::vector<CanvasItem> items;
    // The names run from f1000.txt to f1119.txt, so the query "f1" matches all 120. That is more
    // than both the cap of 100 and the 25 given without a limit, so each number below is a real
    // cut.
    for (int index = 0; index < 120; ++index) {
        std::string path = "/home/agent/Many/f" + std::to_string(1000 + index) + ".txt";
        FileInfo info;
        info.path = path;
        info.name = path.substr(path.rfind('/') + 1);
        info.category = FileCategory::text;
        info.modified = kModified;
        reader->files[path] = info;
        // Ten cards to a line: the integer division gives the line, so index 119 lands at x 1980,
        // y 3300 and no two cards share a position.
        items.push_back(CanvasItem::file(path, {220.0 * (index % 10), 300.0 * (index / 10)}, CanvasItem::fileCardSize));
    }
    BoardRecord many = seedBoard("Many", 2);
    // The items must be in the store before the board is opened, and the new board needs settle()
    // again because the constructor only waited for "Projects".
    openStore()->saveItems(many.id, items, {});
    model->reloadBoards();
    model->open(many.id);
    settle();
    EXPECT_EQ(hits(run("search_files", R"({"query":"f1","match":["name"],"limit":500})")).size(), 100u);
    EXPECT_EQ(hits(run("search_files", R"({"query":"f1","match":["name"]})")).size(), 25u);
}

TEST_F(ToolSearchTest, TheNoteStandsOnlyWhileFilesAreBeingRead) {
    // The status is set by hand, with no reading under way. The note is that text, a space and a
    // fixed sentence, and it appears even for a search by name only.
    board()->indexingStatus.set(std::string("Reading 3 files…"));
    JSONValue noted = JSONValue::decode(run("search_files", R"({"query":"p2","match":["name"]})"));
    ASSERT_NE(noted["note"], nullptr);
    EXPECT_EQ(noted["note"]->stringValue(), "Reading 3 files… Results by meaning or contents may be incomplete.");
    board()->indexingStatus.set(std::nullopt);
    JSONValue plain = JSONValue::decode(run("search_files", R"({"query":"p2","match":["name"]})"));
    EXPECT_EQ(plain["note"], nullptr);
}

TEST_F(ToolSearchTest, AHitDeletedDuringTheWaitIsDescribedByItsId) {
    start("search_files", R"({"query":"p2","match":["name","meaning"]})");
    // The name hits are in; the contents phase still waits for the workers.
    ASSERT_FALSE(result);
    // photoCards[1] is p2.jpg, the one card the query has already hit by name.
    board()->setSelection({photoCards[1]});
    board()->deleteSelection();
    // Repeats the pumping of run(), which can't be used here because it would start a second call
    // and throw this one's result away.
    for (int step = 0; step < 40 && !result; ++step) {
        workers->runAll();
        loop->advance(0.5);
    }
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->isError) << result->text;
    JSONValue answer = JSONValue::decode(result->text);
    ASSERT_EQ(answer["results"]->arrayValue()->size(), 1u) << result->text;
    EXPECT_EQ(answer["results"]->arrayValue()->front(),
              JSONValue::object({{"id", photoCards[1].text()}, {"match", "name"}}));
}

// Three refusals in order: no file given, the id of a group where a file is needed, and a real
// file card for which the fixture's reader has no facts.
TEST_F(ToolSearchTest, FindSimilarNeedsAFileReadForMeaning) {
    EXPECT_EQ(run("find_similar", "{}"), "! “file” is required.");
    EXPECT_EQ(run("find_similar", R"({"file":")" + photos.text() + R"("})"),
              "! Not files on the open board: " + photos.text() + ". Use ids from list_files or search_files.");
    EXPECT_EQ(run("find_similar", R"({"file":")" + unread.text() + R"("})"),
              "! Tesselwick hasn’t read this file yet. Try again in a moment.");
}

TEST_F(ToolSearchTest, ShowInTesselwick) {
    struct Row {
        const char* name;
        std::vector<std::string> items;
        std::string shown;                               // the answer, or "! refusal"
        // Gives the expected selection, worked out after the call. It is null for refusals, and
        // that is how the loop tells the two kinds of row apart.
        std::function<std::vector<UUID>(ToolSearchTest&)> selected;
        bool fitsGroup;                                  // else the view zooms to the frames' union
    };
    const std::string p1 = photoCards[0].text();
    const std::string p2 = photoCards[1].text();
    // The same file twice counts as 2 shown but is selected once: the count follows the items
    // given, the selection is a set. "Drafts" is refused because "Drafts" and "drafts" both exist,
    // so the name fits no single group and is then tried as a file id.
    const std::vector<Row> rows = {
        {"a group by name", {"Photos"}, R"({"shown":1})", [](ToolSearchTest& t) { return std::vector{t.photos}; },
         true},
        {"the Inbox by the word", {"Inbox"}, R"({"shown":1})",
         [](ToolSearchTest& t) { return std::vector{t.inbox}; }, true},
        {"a row by name", {"Paywall"}, R"({"shown":1})", [](ToolSearchTest& t) { return std::vector{t.paywall}; },
         true},
        {"two files", {p1, p2}, R"({"shown":2})",
         [](ToolSearchTest& t) { return std::vector{t.photoCards[0], t.photoCards[1]}; }, false},
        {"a group and a file", {"Screens", p1}, R"({"shown":2})",
         [](ToolSearchTest& t) { return std::vector{t.screens, t.photoCards[0]}; }, false},
        {"one file twice", {p1, p1}, R"({"shown":2})",
         [](ToolSearchTest& t) { return std::vector{t.photoCards[0]}; }, false},
        {"one file alone", {p2}, R"({"shown":1})", [](ToolSearchTest& t) { return std::vector{t.photoCards[1]}; },
         false},
        {"case twins name no group, nor a file", {"Drafts"},
         "! Not files on the open board: Drafts. Use ids from list_files or search_files.", nullptr, false},
        {"one good, one bad", {p1, "nope"},
         "! Not files on the open board: nope. Use ids from list_files or search_files.", nullptr, false},
    };
    for (const Row& row : rows) {
        // Starts each row from a selection that no row asks for, so a refused call that touched it
        // would show. The recorders are emptied too, or calls from the row before would count for
        // this one.
        board()->setSelection({loose});
        canvas->calls.clear();
        canvas->rects.clear();
        window->calls.clear();
        JSONValue items = JSONValue::Array{};
        for (const std::string& item : row.items) items.mutableArray()->push_back(item);
        std::string answer = run("show_in_tesselwick", R"({"items":)" + items.encoded() + "}");
        EXPECT_EQ(answer, row.shown) << row.name;
        if (!row.selected) {
            // A failed item changes nothing.
            EXPECT_EQ(board()->selection(), IDSet{loose}) << row.name;
            EXPECT_TRUE(window->calls.empty()) << row.name;
            EXPECT_TRUE(canvas->calls.empty()) << row.name;
            continue;
        }
        std::vector<UUID> selected = row.selected(*this);
        EXPECT_EQ(board()->selection(), IDSet(selected.begin(), selected.end())) << row.name;
        EXPECT_EQ(window->calls, std::vector<std::string>{"activate"}) << row.name;
        ASSERT_FALSE(canvas->rects.empty()) << row.name;
        if (row.fitsGroup) {
            // The controller's own group fit, not the union of frames.
            EXPECT_EQ(canvas->rects.back(), document().find(selected[0])->frame.insetBy(-60, -80)) << row.name;
            continue;
        }
        // The union starts from a real frame, not from an empty Rect that might pull in the
        // origin. Uniting the first frame with itself changes nothing, so a single file takes the
        // same path.
        Rect frames = document().find(selected[0])->frame;
        for (const UUID& id : selected) frames = frames.united(document().find(id)->frame);
        EXPECT_EQ(canvas->rects.back(), frames.insetBy(-80, -80)) << row.name;
        EXPECT_NE(std::find(canvas->calls.begin(), canvas->calls.end(), "zoom animated max 1"), canvas->calls.end())
            << row.name;
    }
}

}  // namespace
}  // namespace tesselwick::testing
