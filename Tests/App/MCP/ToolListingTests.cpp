#include <gtest/gtest.h>

#include "Foundation/TextOrder.h"
#include "ToolsFixture.h"

namespace tesselwick::testing {
namespace {

class ToolListingTest : public ToolsFixture, public ::testing::Test {
protected:
    // The names of the listed files or groups, in order.
    static std::vector<std::string> names(const JSONValue& list) {
        std::vector<std::string> result;
        for (const JSONValue& entry : *list.arrayValue()) result.push_back(*entry["name"]->stringValue());
        return result;
    }
};

TEST_F(ToolListingTest, ListBoards) {
    SourceFolder folder;
    folder.id = UUID::random();
    folder.path = "/home/agent/Archive";
    archive.sources.push_back(folder);
    openStore()->save(archive);
    // A change of the open board's record not yet saved is in the list.
    board()->record.modify([](BoardRecord& record) { record.name = "Projects 2025"; });

    EXPECT_EQ(answer("list_boards").encoded(),
              R"({"boards":[{"folders":[],"id":")" + projects.id.text() + R"(","name":"Projects 2025","open":true},)" +
                  R"({"folders":["/home/agent/Archive"],"id":")" + archive.id.text() + R"(","name":"Archive","open":false}]})");
    EXPECT_EQ(names(*answer("list_boards")["boards"]), (std::vector<std::string>{"Projects 2025", "Archive"}));
}

TEST_F(ToolListingTest, OpenBoard) {
    const std::string note(ToolTexts::openedNote);
    // By its id in lower case.
    EXPECT_EQ(answer("open_board", R"({"board":)" + quotedJSON(lowercased(archive.id.text())) + "}").encoded(),
              R"({"files":1,"note":")" + note + R"(","opened":"Archive"})");
    EXPECT_EQ(board()->record.get().id, archive.id);
    EXPECT_EQ(storedLastBoard(), archive.id.text());

    // By its name in another case, and the open one again changes nothing.
    EXPECT_EQ(answer("open_board", R"({"board":"PROJECTS"})")["opened"]->stringValue(), "Projects");
    const auto open = board();
    EXPECT_EQ(answer("open_board", R"({"board":"projects"})")["files"]->intValue(), 15);
    EXPECT_EQ(board(), open);

    // A board named like another board's id: the id wins.
    seedBoard(archive.id.text(), 2);
    model->reloadBoards();
    EXPECT_EQ(answer("open_board", R"({"board":)" + quotedJSON(archive.id.text()) + "}")["opened"]->stringValue(),
              "Archive");
}

TEST_F(ToolListingTest, ListGroups) {
    JSONValue listed = answer("list_groups");
    EXPECT_EQ(listed["board"]->stringValue(), "Projects");
    EXPECT_EQ(names(*listed["groups"]), (std::vector<std::string>{"Photos", "Drafts", "drafts", "Screens", "Onboarding",
                                                                  "Paywall", "More", "Mixed", "Inner"}));
    EXPECT_EQ(listed["filesOutsideGroups"]->intValue(), 2);
    EXPECT_EQ(listed["inbox"]->encoded(), R"({"files":2,"id":")" + inbox.text() + R"("})");

    std::map<std::string, std::string> entries;
    for (const JSONValue& group : *listed["groups"]->arrayValue()) entries[*group["name"]->stringValue()] = group.encoded();
    auto entry = [](const UUID& id, const std::string& name, const std::string& color, int files, const std::string& parent,
                    const std::string& layout, bool protectedFromAI) {
        return R"({"collapsed":false,"color":)" + color + R"(,"files":)" + std::to_string(files) + R"(,"id":")" +
               id.text() + R"(","layout":")" + layout + R"(","name":")" + name + R"(","parent":)" + parent +
               R"(,"protectedFromAISorting":)" + (protectedFromAI ? "true" : "false") + "}";
    };
    EXPECT_EQ(entries["Photos"], entry(photos, "Photos", R"("yellow")", 3, "null", "grid", false));
    EXPECT_EQ(entries["Screens"], entry(screens, "Screens", R"("blue")", 4, "null", "rows", false));
    JSONValue row = JSONValue::decode(entries["Onboarding"]);
    EXPECT_EQ(row["layout"]->stringValue(), "row");
    EXPECT_EQ(row["parent"]->stringValue(), screens.text());
    EXPECT_EQ(row["files"]->intValue(), 2);
    EXPECT_EQ(entries["Mixed"], entry(mixed, "Mixed", R"("green")", 2, "null", "free", true));
    // Protected through the group around it.
    EXPECT_EQ(entries["Inner"], entry(inner, "Inner", R"("green")", 1, quotedJSON(mixed.text()), "grid", true));

    // Written directly, the answer is the encoder's own text, even for a title
    // that needs escapes or is not UTF-8.
    board()->perform("Rename", [&](Transaction& transaction) {
        transaction.update(inner, [](CanvasItem& item) { item.text = "Say \"hi\"\n\\ /\xFF\x01"; });
    });
    const std::string text = call("list_groups")->text;
    EXPECT_EQ(text, JSONValue::decode(text).jsonString());
    EXPECT_NE(text.find(R"("name":"Say \"hi\"\n\\ /)" "\xEF\xBF\xBD" R"(\u0001")"), std::string::npos) << text;

    // A board without regions.
    model->open(archive.id);
    EXPECT_EQ(answer("list_groups").encoded(), R"({"board":"Archive","filesOutsideGroups":1,"groups":[]})");
}

TEST_F(ToolListingTest, ListFiles) {
    struct Case {
        std::string arguments;
        std::int64_t total;
        std::int64_t offset;
        std::vector<std::string> names;
    };
    const std::vector<std::string> all{"notes.txt", "unread.bin", "i1.png", "i2.pdf", "p1.jpg", "p2.jpg", "p3.jpg",
                                       "d1.txt",    "d2.txt",     "s1.png", "s2.png", "s3.png", "s4.png", "m1.txt",
                                       "n1.txt"};
    const std::vector<Case> cases = {
        {"{}", 15, 0, all},
        {R"({"limit":0})", 15, 0, {"notes.txt"}},
        {R"({"limit":1000,"offset":13})", 15, 13, {"m1.txt", "n1.txt"}},
        {R"({"offset":15})", 15, 15, {}},
        {R"({"offset":999999999999999,"limit":500})", 15, 999999999999999, {}},
        {R"({"offset":-3,"limit":2})", 15, 0, {"notes.txt", "unread.bin"}},
        // Cards whose facts are not read are left out of a kind.
        {R"({"kind":"IMAGE"})", 8, 0, {"i1.png", "p1.jpg", "p2.jpg", "p3.jpg", "s1.png", "s2.png", "s3.png", "s4.png"}},
        {R"({"kind":""})", 15, 0, all},
        {R"({"group":"inbox"})", 2, 0, {"i1.png", "i2.pdf"}},
        // Files of nested groups and rows, in board order.
        {R"({"group":"Mixed"})", 2, 0, {"m1.txt", "n1.txt"}},
        {R"({"group":"Screens","limit":3,"offset":1})", 4, 1, {"s2.png", "s3.png", "s4.png"}},
        {R"({"group":"Screens","kind":"text"})", 0, 0, {}},
    };
    for (const Case& c : cases) {
        JSONValue listed = answer("list_files", c.arguments);
        EXPECT_EQ(listed["board"]->stringValue(), "Projects") << c.arguments;
        EXPECT_EQ(listed["total"]->intValue(), c.total) << c.arguments;
        EXPECT_EQ(listed["offset"]->intValue(), c.offset) << c.arguments;
        EXPECT_EQ(names(*listed["files"]), c.names) << c.arguments;
    }
    // Each file as describe gives it.
    JSONValue first = answer("list_files", R"({"group":"Inbox","limit":1})");
    EXPECT_EQ((*first["files"]->arrayValue())[0], describe(inbox1, *board()));
}

TEST_F(ToolListingTest, History) {
    // An empty history names the board.
    EXPECT_EQ(answer("list_history").encoded(), R"({"board":"Projects","history":[]})");
    for (int i = 0; i < 25; ++i) {
        board()->perform("Nudge", [&](Transaction& transaction) {
            transaction.update(loose, [&](CanvasItem& item) { item.frame.origin.x += 10; });
        });
        loop->advance(1);
        board()->checkpoint("Step " + std::to_string(i), i % 2 ? "Claude" : "You");
    }
    struct Case {
        std::string arguments;
        std::size_t entries;
    };
    for (const Case& c : std::vector<Case>{{"{}", 20}, {R"({"limit":0})", 1}, {R"({"limit":200})", 25}, {R"({"limit":"5"})", 20}}) {
        EXPECT_EQ(answer("list_history", c.arguments)["history"]->arrayValue()->size(), c.entries) << c.arguments;
    }
    JSONValue listed = answer("list_history", R"({"limit":2})");
    const BoardSnapshot newest = *newestSnapshot();
    EXPECT_EQ(listed.encoded(), R"({"board":"Projects","history":[{"by":"You","files":15,"groups":)" +
                                    std::to_string(newest.groups) + R"(,"id":")" + newest.id.text() +
                                    R"(","label":"Step 24","saved":"2025-03-04T20:07:25Z"},)" +
                                    (*listed["history"]->arrayValue())[1].encoded() + "]}");
    EXPECT_EQ((*listed["history"]->arrayValue())[1]["label"]->stringValue(), "Step 23");
    EXPECT_EQ((*listed["history"]->arrayValue())[1]["by"]->stringValue(), "Claude");
}

}  // namespace
}  // namespace tesselwick::testing
