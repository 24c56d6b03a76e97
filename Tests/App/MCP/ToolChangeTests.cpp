/*
 * Runs tools that change a board and checks what they leave behind: the answer, the checkpoint in
 * the history, the undo step, the notice and the saved arrangement. The main test walks a table of
 * cases, gives each a new fixture, compares fingerprints of the arrangement before and after the
 * call, then undoes and redoes it. The edge tests run several calls on one board, so there later
 * steps build on earlier ones. The last test compares the layouts that different row lengths give.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Foundation/Characters.h"
#include "Foundation/DateTexts.h"
#include "Foundation/TextOrder.h"
#include "ToolsFixture.h"

namespace tesselwick::testing {
namespace {

// Looks for a whole recorded call, so the text must match including its arguments, as in
// "animateNextChange 0.6".
bool has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// One call of a changing tool and what it must leave behind. The functions get the fixture as a
// parameter because the table is built before the loop makes one for the case.
struct ChangeCase {
    std::string name;
    std::string tool;
    // Readies the board and gives the arguments.
    std::function<std::string(ToolsFixture&)> prepare;
    MCPClient client;
    std::string label;
    // The name written into the history, which can differ from the client's: claude-ai appears as
    // Claude.
    std::string author;
    std::string undoName;
    // Left empty when the text depends on the answer; checkAnswer then compares the notice itself.
    std::string notice;
    bool animates;
    std::function<void(ToolsFixture&, const JSONValue&)> checkAnswer;
};

// The restore case builds its expected label and notice with this zone and language, so they match
// only while the app under test formats its times the same way.
const Calendar& newYork() {
    static const Calendar calendar("America/New_York", "en_US");
    return calendar;
}

std::vector<ChangeCase> changeCases() {
    const MCPClient claude{"claude-ai", "0.1.0"};
    // Captured by copy below, since the functions run after this one has returned.
    const std::string hundred(100, 'r');
    return {
        {"moving three files, one already there", "move_files_to_group",
         [](ToolsFixture& f) {
             // Four texts name three cards: loose twice by id, unread by path and a photo already
             // in the group. So the label counts 3, while the notice counts the 2 that moved and
             // the answer reports 1 as already there.
             return R"({"files":[)" + ToolsFixture::quotedJSON(f.loose.text()) + R"(,"~/Loose/unread.bin",)" +
                    ToolsFixture::quotedJSON(f.photoCards[0].text()) + "," +
                    ToolsFixture::quotedJSON(f.loose.text()) + R"(],"group":"photos"})";
         },
         claude, "Before Claude moved 3 files to “Photos”", "Claude", "Move to “Photos”",
         "Claude moved 2 files to “Photos”. Undo with Ctrl+Z.", true,
         [](ToolsFixture& f, const JSONValue& answer) {
             EXPECT_EQ(answer.encoded(), R"({"alreadyThere":1,"group":"Photos","moved":2})");
             EXPECT_EQ(f.document().find(f.unread)->parentID, f.photos);
         }},
        {"making a group", "create_group",
         [](ToolsFixture& f) {
             // The blanks around the name and the capitals in the colour must not reach the group,
             // which is checked as “Receipts” and teal.
             return R"({"name":"  Receipts \n","files":)" + ToolsFixture::idsJSON({f.inbox1, f.draftCard}) +
                    R"(,"color":"TEAL"})";
         },
         claude, "Before Claude made the group “Receipts”", "Claude", "New Group “Receipts”",
         "Claude made the group “Receipts” with 2 files. Undo with Ctrl+Z.", true,
         [](ToolsFixture& f, const JSONValue& answer) {
             // The id is made during the call, so it is read from the answer and then used both to
             // find the group and to build the expected text.
             auto id = UUID::parse(*(*answer["group"])["id"]->stringValue());
             // Inside a function like this a failed ASSERT leaves only the function; the loop goes
             // on with its own checks.
             ASSERT_TRUE(id);
             const CanvasItem* made = f.document().find(*id);
             ASSERT_NE(made, nullptr);
             EXPECT_EQ(made->text, "Receipts");
             EXPECT_EQ(made->color, CanvasColor::teal);
             EXPECT_EQ(f.document().find(f.inbox1)->parentID, *id);
             EXPECT_EQ(answer.encoded(), R"({"group":{"files":2,"id":")" + id->text() + R"(","name":"Receipts"}})");
         }},
        {"renaming, by an app whose name holds control characters", "rename_group",
         [](ToolsFixture& f) {
             // Goes by id because a second group's title differs from “Drafts” only in case, which
             // makes the name ambiguous.
             return R"({"group":)" + ToolsFixture::quotedJSON(lowercased(f.drafts.text())) + R"(,"name":" Final drafts "})";
         },
         MCPClient{"Evil\xE2\x80\xAE" "app\n", std::nullopt}, "Before Evil\xEF\xBF\xBD" "app\xEF\xBF\xBD renamed “Drafts”",
         "Evil\xEF\xBF\xBD" "app\xEF\xBF\xBD", "Rename Group",
         "Evil\xEF\xBF\xBD" "app\xEF\xBF\xBD renamed “Drafts” to “Final drafts”. Undo with Ctrl+Z.", false,
         [](ToolsFixture& f, const JSONValue& answer) {
             EXPECT_EQ(answer.encoded(), R"({"renamed":"Drafts","to":"Final drafts"})");
             EXPECT_EQ(f.document().find(f.drafts)->text, "Final drafts");
         }},
        {"arranging rows", "arrange_rows",
         [hundred](ToolsFixture& f) {
             // Three forms of a row: a name with a list, an overlong name with a single text in
             // place of a list, and a list without a name.
             return R"({"group":"screens","rows":[{"name":"Settings","files":)" + ToolsFixture::idsJSON({f.screenCards[3]}) +
                    R"(},{"name":")" + hundred + R"(","files":)" + ToolsFixture::quotedJSON(f.screenCards[2].text()) +
                    R"(},{"files":)" + ToolsFixture::idsJSON({f.screenCards[0], f.screenCards[1]}) + "}]}";
         },
         claude, "Before Claude arranged rows in “Screens”", "Claude", "Arrange Rows", "", true,
         [hundred](ToolsFixture& f, const JSONValue& answer) {
             // The number of rows comes from the document, as it may exceed the three asked for;
             // each answered row is then held against the document's row at the same place.
             const std::vector<UUID> rowIDs = f.document().rowIDs(f.screens);
             const JSONValue::Array& rows = *answer["rows"]->arrayValue();
             ASSERT_EQ(rows.size(), rowIDs.size());
             ASSERT_GE(rows.size(), 3u);
             EXPECT_EQ(answer["group"]->stringValue(), "Screens");
             for (std::size_t i = 0; i < rows.size(); ++i) {
                 EXPECT_EQ(rows[i]["id"]->stringValue(), rowIDs[i].text());
                 EXPECT_EQ(rows[i]["files"]->intValue(), static_cast<std::int64_t>(f.document().gridOrder(rowIDs[i]).size()));
             }
             EXPECT_EQ(rows[0].encoded(), R"({"files":1,"id":")" + rowIDs[0].text() + R"(","name":"Settings"})");
             // A title of 100 characters is cut to 80; a single text as "files" names no card.
             EXPECT_EQ(rows[1]["name"]->stringValue(), std::string(80, 'r'));
             EXPECT_EQ(rows[1]["files"]->intValue(), 0);
             EXPECT_EQ(rows[2]["name"]->stringValue(), "");
             EXPECT_EQ(rows[2]["files"]->intValue(), 2);
             // The notice states the number of rows, which is taken from the answer, so it is
             // compared here and left empty in the table.
             EXPECT_EQ(f.board()->notice.get(), "Claude arranged “Screens” in " + count(static_cast<std::int64_t>(rows.size()), "row") +
                                                    ". Undo with Ctrl+Z.");
         }},
        {"reordering a grid group", "reorder_files",
         [](ToolsFixture& f) {
             // Names two of the three photos; the one left out must follow those named.
             return R"({"group":"Photos","files":)" + ToolsFixture::idsJSON({f.photoCards[2], f.photoCards[0]}) + "}";
         },
         claude, "Before Claude reordered “Photos”", "Claude", "Reorder", "Claude reordered “Photos”. Undo with Ctrl+Z.", true,
         [](ToolsFixture& f, const JSONValue& answer) {
             EXPECT_EQ(answer.encoded(), R"({"group":"Photos","order":)" +
                                             ToolsFixture::idsJSON({f.photoCards[2], f.photoCards[0], f.photoCards[1]}) + "}");
         }},
        {"arranging the groups", "arrange_groups",
         [](ToolsFixture&) { return R"({"groups":["Mixed","photos","Mixed"],"per_row":50})"; }, claude,
         "Before Claude arranged the groups", "Claude", "Arrange Groups",
         "Claude arranged the board’s groups. Undo with Ctrl+Z.", true,
         [](ToolsFixture& f, const JSONValue& answer) {
             // A repeated name counts again: three texts for two groups give 3.
             EXPECT_EQ(answer.encoded(), R"({"arranged":3})");
             // The recorded calls were cleared before the tool ran, so this zoom belongs to its
             // call.
             EXPECT_TRUE(has(f.canvas->calls, "zoomToFit animated"));
         }},
        {"restoring a saved arrangement by its id in lower case", "restore_history",
         [](ToolsFixture& f) {
             f.board()->checkpoint("Mine", "You");
             const std::string id = f.newestSnapshot()->id.text();
             // Gives the restore something to change; without a move after the checkpoint the
             // fingerprints before and after would be equal.
             f.board()->moveCards({f.loose}, f.photos, "Move");
             return R"({"id":)" + ToolsFixture::quotedJSON(lowercased(id)) + "}";
         },
         claude, "Before restoring " + DateTexts::dateAndTime(newYork(), ToolsFixture::kStart), "Claude",
         "Restore Arrangement",
         "Restored the arrangement from " + DateTexts::relative(newYork(), ToolsFixture::kStart, ToolsFixture::kStart) +
             ". Undo with Ctrl+Z.",
         true,
         [](ToolsFixture& f, const JSONValue& answer) {
             EXPECT_EQ(answer.encoded(), R"({"restored":"Mine","saved":"2025-03-04T20:07:00Z"})");
             EXPECT_EQ(f.document().find(f.loose)->parentID, std::nullopt);
         }},
    };
}

// Every changing tool: one checkpoint in the app's name, one undoable edit,
// its notice and answer; a pending preview is kept and saving resumes.
TEST(ToolChangeTest, EveryChangingTool) {
    for (const ChangeCase& c : changeCases()) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps its board, history and recorded calls apart from the
        // others'.
        ToolsFixture f;
        // Comes before the fingerprint and the snapshot count, since preparing may itself add a
        // checkpoint and move cards, as the restore case does.
        const std::string arguments = c.prepare(f);
        f.board()->enterPreview("Preview");
        const std::string before = f.fingerprint();
        const std::size_t snapshots = f.snapshotCount();
        f.canvas->calls.clear();

        std::optional<MCPToolResult> result = f.call(c.tool, arguments, c.client);
        // A failed ASSERT here ends the whole test, so the cases after it don't run.
        ASSERT_TRUE(result);
        ASSERT_FALSE(result->isError) << result->text;
        c.checkAnswer(f, JSONValue::decode(result->text));
        const std::string after = f.fingerprint();
        EXPECT_NE(after, before);

        EXPECT_EQ(f.snapshotCount(), snapshots + 1);
        std::optional<BoardSnapshot> newest = f.newestSnapshot();
        ASSERT_TRUE(newest);
        EXPECT_EQ(newest->label, c.label);
        EXPECT_EQ(newest->author, c.author);
        EXPECT_EQ(f.document().undoName(), c.undoName);
        if (!c.notice.empty()) {
            EXPECT_EQ(f.board()->notice.get(), c.notice);
        }
        EXPECT_EQ(has(f.canvas->calls, "animateNextChange 0.6"), c.animates);

        // The preview became the arrangement and saving resumed.
        EXPECT_TRUE(f.board()->organizeState.get() == OrganizeState::idle());
        EXPECT_FALSE(f.board()->savesSuspended());
        // Moves the fixture's loop on so that the save can happen before the store is read.
        f.loop->advance(1);
        BoardDocument stored(f.model->store()->items(f.projects.id));
        EXPECT_EQ(BoardDocument::fingerprint(stored.arrangement()), after);

        // A single undo must bring back the exact arrangement; a tool that made two undoable edits
        // would stop halfway.
        f.board()->undo();
        EXPECT_EQ(f.fingerprint(), before);
        f.board()->redo();
        EXPECT_EQ(f.fingerprint(), after);
    }
}

class ToolChangeEdgeTest : public ToolsFixture, public ::testing::Test {};

TEST_F(ToolChangeEdgeTest, NoSnapshotWhenTheArrangementEqualsTheNewest) {
    board()->checkpoint("Mine", "You");
    // The rename takes its checkpoint before it edits, when the board still equals “Mine”, so no
    // snapshot is added. The undo step is made all the same.
    const std::size_t snapshots = snapshotCount();
    answer("rename_group", R"({"group":"Photos","name":"Pictures"})");
    EXPECT_EQ(snapshotCount(), snapshots);
    EXPECT_EQ(document().undoName(), "Rename Group");
}

TEST_F(ToolChangeEdgeTest, GroupTools) {
    // Nothing moves: no notice, the checkpoint stays.
    EXPECT_EQ(answer("move_files_to_group", R"({"files":)" + idsJSON({photoCards[0], photoCards[0]}) + R"(,"group":"Photos"})")
                  .encoded(),
              R"({"alreadyThere":1,"group":"Photos","moved":0})");
    // Holds only as the first step of this test, before another call has set a notice.
    EXPECT_EQ(board()->notice.get(), std::nullopt);
    // The same card given twice counts as one file.
    EXPECT_EQ(newestSnapshot()->label, "Before Claude moved 1 file to “Photos”");

    // Into a group laid out in rows: its last row.
    answer("move_files_to_group", R"({"files":)" + idsJSON({loose}) + R"(,"group":"Screens"})");
    EXPECT_EQ(document().find(loose)->parentID, lastRow);
    EXPECT_EQ(board()->notice.get(), "Claude moved 1 file to “Screens”. Undo with Ctrl+Z.");

    // One file.
    answer("create_group", R"({"name":"One","files":)" + quotedJSON(path(unread)) + "}");
    // The path was given as a single text instead of a list, and counts as one file.
    EXPECT_EQ(board()->notice.get(), "Claude made the group “One” with 1 file. Undo with Ctrl+Z.");

    // A row is renamed like a group; a group without a title is "Untitled".
    EXPECT_EQ(answer("rename_group", R"({"group":"Paywall","name":"Checkout"})").encoded(),
              R"({"renamed":"Paywall","to":"Checkout"})");
    EXPECT_EQ(document().find(paywall)->text, "Checkout");
    // Made on the board itself, as groupName refuses an empty name.
    const UUID untitled = *board()->makeGroup("", {innerCard}, std::nullopt, "New Group");
    EXPECT_EQ(answer("rename_group", R"({"group":)" + quotedJSON(untitled.text()) + R"(,"name":"Named"})").encoded(),
              R"({"renamed":"Untitled","to":"Named"})");

    // The same name again still takes its steps.
    const std::size_t snapshots = snapshotCount();
    // Cleared so that the next check can't be met by the notice of an earlier rename.
    board()->notice.set(std::nullopt);
    answer("rename_group", R"({"group":"Named","name":"Named"})");
    EXPECT_EQ(board()->notice.get(), "Claude renamed “Named” to “Named”. Undo with Ctrl+Z.");
    EXPECT_EQ(newestSnapshot()->label, "Before Claude renamed “Named”");
    // One more, although this rename changes nothing: the newest snapshot dates from before
    // “Untitled” became “Named”, so the board differs from it.
    EXPECT_EQ(snapshotCount(), snapshots + 1);
}

TEST_F(ToolChangeEdgeTest, OrderingTools) {
    // A row's id is no group for rows, but its cards can be reordered.
    JSONValue reordered = answer("reorder_files", R"({"group":)" + quotedJSON(onboarding.text()) + R"(,"files":)" +
                                                      quotedJSON(screenCards[1].text()) + "}");
    // The single id given moves to the front and the row's other card follows.
    EXPECT_EQ(reordered.encoded(),
              R"({"group":"Onboarding","order":)" + idsJSON({screenCards[1], screenCards[0]}) + "}");
    // The Inbox is a group of cards too.
    EXPECT_EQ(answer("reorder_files", R"({"group":"Inbox","files":)" + idsJSON({inbox2}) + "}").encoded(),
              R"({"group":"New files","order":)" + idsJSON({inbox2, inbox1}) + "}");

    // At most 100 ids of a large group.
    std::vector<UUID> many;
    // Adds the cards in one edit and collects their ids, which are made along with the cards. Each
    // lies one unit below the one before, from 5000 to 5149.
    board()->perform("Add", [&](Transaction& transaction) {
        for (int i = 0; i < 150; ++i) {
            CanvasItem card = CanvasItem::file("/home/agent/Many/" + std::to_string(i), {0, 5000.0 + i}, CanvasItem::fileCardSize);
            many.push_back(card.id);
            transaction.set(card);
        }
    });
    board()->makeGroup("Many", many, std::nullopt, "New Group");
    JSONValue large = answer("reorder_files", R"({"group":"Many","files":)" + idsJSON({many[149]}) + "}");
    ASSERT_EQ(large["order"]->arrayValue()->size(), 100u);
    // The last card added now comes first, so the shortened list shows the order after the change.
    EXPECT_EQ((*large["order"]->arrayValue())[0].stringValue(), many[149].text());

    EXPECT_EQ(answer("arrange_groups", R"({"groups":["Photos","Photos"]})").encoded(), R"({"arranged":2})");
}

// "per_row" is clamped into 1…20; a value that is no whole number leaves the count to the board.
TEST(ToolArrangeGroupsTest, RowLengthIsClampedOrLeftOut) {
    // Gives the places of the groups as one text. The argument is spliced into the JSON and so
    // brings its own comma; an empty one leaves “per_row” out. A new fixture for each call keeps
    // one layout from influencing the next.
    auto arranged = [](const std::string& perRow) {
        ToolsFixture f;
        f.answer("arrange_groups", R"({"groups":["Mixed","Screens","Photos"])" + perRow + "}");
        // Each fixture makes its own ids, so compare the groups' places by title.
        std::map<std::string, std::string> places;
        for (const CanvasItem& group : f.board()->groups()) {
            places[titleOf(group)] = std::to_string(group.frame.minX()) + "," + std::to_string(group.frame.minY());
        }
        std::string text;
        // The map is sorted by title, so the order in which groups() lists them has no effect on
        // the text.
        for (const auto& [title, place] : places) text += title + "@" + place + " ";
        return text;
    };
    const std::string one = arranged(R"(,"per_row":1)");
    const std::string twenty = arranged(R"(,"per_row":20)");
    // Without this difference the checks below would pass even if the value were ignored.
    EXPECT_NE(one, twenty);
    EXPECT_EQ(arranged(R"(,"per_row":0)"), one);
    EXPECT_EQ(arranged(R"(,"per_row":50)"), twenty);
    // The 1 is a text here, not a number, so the layout must equal the one made without the
    // argument.
    EXPECT_EQ(arranged(R"(,"per_row":"1")"), arranged(""));
}

}  // namespace
}  // namespace tesselwick::testing
