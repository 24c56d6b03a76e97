#include <gtest/gtest.h>

#include "Persistence/SQLiteDatabase.h"
#include "ToolsFixture.h"

namespace tesselwick::testing {
namespace {

struct Refusal {
    std::string tool;
    std::string arguments;
    std::string message;
};

class ToolRefusalTest : public ToolsFixture, public ::testing::Test {
protected:
    // Each refusal answers its message and leaves the board, its history,
    // the notice line, the undo stack and the canvas as they were.
    void expectRefused(const std::vector<Refusal>& rows) {
        for (const Refusal& row : rows) {
            const std::string before = fingerprint();
            const std::size_t snapshots = snapshotCount();
            const auto undo = document().undoName();
            const std::size_t canvasCalls = canvas->calls.size();
            EXPECT_EQ(refusal(row.tool, row.arguments), row.message) << row.tool << " " << row.arguments;
            EXPECT_EQ(fingerprint(), before) << row.tool << " " << row.arguments;
            EXPECT_EQ(snapshotCount(), snapshots) << row.tool << " " << row.arguments;
            EXPECT_EQ(board()->notice.get(), std::nullopt) << row.tool << " " << row.arguments;
            EXPECT_EQ(document().undoName(), undo) << row.tool << " " << row.arguments;
            EXPECT_EQ(canvas->calls.size(), canvasCalls) << row.tool << " " << row.arguments;
        }
    }

    std::string inGroup(const std::string& group, const std::vector<UUID>& files) const {
        return R"({"group":)" + quotedJSON(group) + R"(,"files":)" + idsJSON(files) + "}";
    }
    std::string rows(const std::string& group, const std::string& rowsJSON) const {
        return R"({"group":)" + quotedJSON(group) + R"(,"rows":)" + rowsJSON + "}";
    }
};

TEST_F(ToolRefusalTest, EveryToolButTheBoardToolsNeedsAnOpenBoard) {
    model->current.set(nullptr);
    const std::string none(ToolTexts::noBoardOpen);
    const std::vector<Refusal> rows = {
        {"list_groups", "{}", none},
        {"list_groups", R"({"anything":1})", none},
        {"list_files", R"({"group":"Nothing","kind":"photo"})", none},
        {"move_files_to_group", "{}", none},
        {"create_group", R"({"name":"","files":[]})", none},
        {"rename_group", R"({"group":"Photos","name":"X"})", none},
        {"sort_inbox", R"({"x":1})", none},
        {"arrange_rows", "{}", none},
        {"reorder_files", "{}", none},
        {"arrange_groups", R"({"groups":5})", none},
        {"list_history", R"({"limit":0})", none},
        {"restore_history", "{}", none},
        {"convert_files", R"({"files":["x"],"format":"png"})", none},
        {"search_files", R"({"query":"x"})", none},
        {"find_similar", "{}", none},
        {"show_in_tesselwick", R"({"items":["Photos"]})", none},
    };
    auto store = openStore();
    for (const Refusal& row : rows) {
        EXPECT_EQ(refusal(row.tool, row.arguments), row.message) << row.tool;
        EXPECT_TRUE(store->snapshots(projects.id).empty()) << row.tool;
    }
    JSONValue boards = answer("list_boards");
    for (const JSONValue& entry : *boards["boards"]->arrayValue()) EXPECT_EQ(entry["open"]->boolValue(), false);
}

TEST_F(ToolRefusalTest, BoardAndListingTools) {
    seedBoard("ARCHIVE", 2);
    model->reloadBoards();
    expectRefused({
        {"open_board", "{}", "“board” is required."},
        {"open_board", R"({"board":""})", "“board” is required."},
        {"open_board", R"({"board":["Archive"]})", "“board” is required."},
        {"open_board", R"({"board":"Nowhere"})", "No board is called “Nowhere”. Use list_boards to see them."},
        {"open_board", R"({"board":" Archive"})", "No board is called “ Archive”. Use list_boards to see them."},
        {"open_board", R"({"board":"archive"})", "Several boards are called “archive”. Use its id instead."},
        {"list_files", R"({"group":"Nothing"})", "No group is called “Nothing”. Use list_groups to see them."},
        {"list_files", R"({"group":"DRAFTS"})", "Several groups are called “DRAFTS”. Use its id from list_groups."},
        {"list_files", R"({"kind":"photo"})",
         "Unknown kind “photo”. Use one of: folder, image, video, audio, pdf, document, spreadsheet, presentation, "
         "code, text, archive, application, other."},
        {"list_files", R"({"group":"Nothing","kind":"photo"})", "No group is called “Nothing”. Use list_groups to see them."},
    });
    EXPECT_EQ(board()->record.get().id, projects.id);
}

TEST_F(ToolRefusalTest, GroupTools) {
    const std::string looseFile = idsJSON({loose});
    const std::string length(ToolTexts::groupNameLength);
    const std::string intoInbox(ToolTexts::notIntoTheInbox);
    expectRefused({
        {"move_files_to_group", "{}", "“files” needs at least one entry."},
        {"move_files_to_group", R"({"files":[],"group":"Photos"})", "“files” needs at least one entry."},
        {"move_files_to_group", R"({"files":[7],"group":"Photos"})", "“files” needs at least one entry."},
        {"move_files_to_group", R"({"files":"nope.txt","group":"Nothing"})",
         "Not files on the open board: nope.txt. Use ids from list_files or search_files."},
        {"move_files_to_group", R"({"files":)" + looseFile + "}", "“group” is required."},
        {"move_files_to_group", R"({"files":)" + looseFile + R"(,"group":"Inbox"})", intoInbox},
        {"move_files_to_group", R"({"files":)" + looseFile + R"(,"group":)" + quotedJSON(inbox.text()) + "}", intoInbox},
        {"move_files_to_group", R"({"files":)" + looseFile + R"(,"group":"drafts"})",
         "Several groups are called “drafts”. Use its id from list_groups."},
        {"create_group", R"({"files":)" + looseFile + "}", "“name” is required."},
        {"create_group", R"({"name":"   ","files":["nope.txt"]})", length},
        {"create_group", R"({"name":)" + quotedJSON(std::string(81, 'n')) + R"(,"files":)" + looseFile + "}", length},
        {"create_group", R"({"name":"New"})", "“files” needs at least one entry."},
        {"create_group", R"({"name":"New","files":["nope.txt"],"color":"mauve"})",
         "Not files on the open board: nope.txt. Use ids from list_files or search_files."},
        {"create_group", R"({"name":"New","files":)" + looseFile + R"(,"color":"mauve"})",
         "Unknown color. Use one of: yellow, orange, red, pink, purple, blue, teal, green, gray."},
        {"rename_group", R"({"name":"X"})", "“group” is required."},
        {"rename_group", R"({"group":"inbox","name":"X"})", intoInbox},
        {"rename_group", R"({"group":"Nothing","name":""})", "No group is called “Nothing”. Use list_groups to see them."},
        {"rename_group", R"({"group":"Photos"})", "“name” is required."},
        {"rename_group", R"({"group":"Photos","name":"\n\t"})", length},
    });
}

TEST_F(ToolRefusalTest, OrderingTools) {
    std::vector<UUID> outside{photoCards[0], photoCards[1], photoCards[2], draftCard, draftLowerCard, loose, mixedCard};
    std::vector<std::string> five;
    for (std::size_t i = 0; i < 5; ++i) five.push_back(outside[i].text());
    const std::string someOutside = "Some files aren't in this group: " + five[0] + ", " + five[1] + ", " + five[2] +
                                    ", " + five[3] + ", " + five[4] + ". Move them in first with move_files_to_group.";
    const std::string goodRow = R"({"name":"A","files":)" + idsJSON({screenCards[0]}) + "}";
    const std::string rowsNeeded(ToolTexts::rowsNeeded);
    expectRefused({
        {"arrange_rows", "{}", "“group” is required."},
        {"arrange_rows", R"({"group":5,"rows":[]})", "“group” is required."},
        {"arrange_rows", rows("Inbox", "[" + goodRow + "]"), std::string(ToolTexts::notIntoTheInbox)},
        {"arrange_rows", rows("Nothing", "[]"), "No group is called “Nothing”. Use list_groups to see them."},
        {"arrange_rows", rows(onboarding.text(), "[" + goodRow + "]"), std::string(ToolTexts::thatsARow)},
        {"arrange_rows", R"({"group":"Screens"})", rowsNeeded},
        {"arrange_rows", rows("Screens", "[]"), rowsNeeded},
        {"arrange_rows", rows("Screens", R"({"name":"A","files":[]})"), rowsNeeded},
        {"arrange_rows", rows("Screens", R"([{"files":["nope.txt"]}])"),
         "Not files on the open board: nope.txt. Use ids from list_files or search_files."},
        {"arrange_rows", rows("Screens", "[" + goodRow + R"(,{"files":)" + idsJSON({photoCards[0]}) + "}]"),
         "Some files aren't in this group: " + photoCards[0].text() + ". Move them in first with move_files_to_group."},
        {"arrange_rows", rows("Screens", R"([{"files":)" + idsJSON(outside) + "}]"), someOutside},
        {"reorder_files", R"({"files":[]})", "“group” is required."},
        {"reorder_files", inGroup("Screens", {screenCards[0]}), std::string(ToolTexts::laidOutInRows)},
        {"reorder_files", inGroup("Mixed", {mixedCard}), std::string(ToolTexts::onlyGroupsOfCards)},
        {"reorder_files", R"({"group":"Photos"})", "“files” needs at least one entry."},
        {"reorder_files", inGroup("Photos", {}), "“files” needs at least one entry."},
        {"reorder_files", R"({"group":"Photos","files":["nope.txt"]})",
         "Not files on the open board: nope.txt. Use ids from list_files or search_files."},
        {"arrange_groups", "{}", "“groups” needs at least one entry."},
        {"arrange_groups", R"({"groups":[]})", "“groups” needs at least one entry."},
        {"arrange_groups", R"({"groups":["Photos","Nowhere"]})", "No group is called “Nowhere”. Use list_groups to see them."},
        {"arrange_groups", R"({"groups":["DRAFTS"]})", "Several groups are called “DRAFTS”. Use its id from list_groups."},
        {"arrange_groups", R"({"groups":"Inbox"})", std::string(ToolTexts::notIntoTheInbox)},
    });
}

TEST_F(ToolRefusalTest, HistoryTools) {
    // A snapshot of the other board, and one of this board whose stored arrangement is damaged.
    model->open(archive.id);
    board()->checkpoint("Archive's", "You");
    const UUID otherBoards = newestSnapshot()->id;
    model->open(projects.id);
    board()->setCanvas(canvas);
    board()->checkpoint("Damaged", "You");
    const UUID damaged = newestSnapshot()->id;
    SQLiteDatabase(BoardStore::defaultPath()).execute("UPDATE snapshots SET data = x'7B' WHERE id = ?", {SQLiteValue::text(damaged.text())});
    board()->notice.set(std::nullopt);

    const std::string noSuch(ToolTexts::noSavedArrangement);
    expectRefused({
        {"restore_history", "{}", "“id” is required."},
        {"restore_history", R"({"id":""})", "“id” is required."},
        {"restore_history", R"({"id":5})", "“id” is required."},
        {"restore_history", R"({"id":"not an id"})", noSuch},
        {"restore_history", R"({"id":)" + quotedJSON(UUID::random().text()) + "}", noSuch},
        {"restore_history", R"({"id":)" + quotedJSON(otherBoards.text()) + "}", noSuch},
        {"restore_history", R"({"id":)" + quotedJSON(damaged.text()) + "}", std::string(ToolTexts::unreadableArrangement)},
    });
}

}  // namespace
}  // namespace tesselwick::testing
