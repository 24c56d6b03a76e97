/*
 * Follows sort_inbox from the call to its answer, which arrives only after the board's controller
 * is done. The tests check that a checkpoint is saved before the sort, that the answer repeats the
 * controller's own sentence, and that closing the board midway ends the call with an error.
 */
#include <gtest/gtest.h>

#include "ToolsFixture.h"

namespace tesselwick::testing {
namespace {

class ToolSortInboxTest : public ToolsFixture, public ::testing::Test {
protected:
    // Calls sort_inbox and runs the loop and the workers until it answered.
    std::optional<MCPToolResult> sortInbox() {
        // The outer optional tells whether the callback ran at all; the inner one is the answer
        // itself, which may be empty.
        std::optional<std::optional<MCPToolResult>> answer;
        tools->call("sort_inbox", {}, claude, [&answer](std::optional<MCPToolResult> result) { answer = result; });
        for (int round = 0; round < 50 && !answer; ++round) {
            loop->runPending();
            workers->runAll();
            loop->advance(0.1);
        }
        if (!answer) throw std::runtime_error("sort_inbox did not answer");
        return *answer;
    }
};

TEST_F(ToolSortInboxTest, AnswersTheControllersSentenceAfterItsCheckpoint) {
    std::optional<MCPToolResult> result = sortInbox();
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->isError) << result->text;
    JSONValue answer = JSONValue::decode(result->text);
    ASSERT_NE(answer["result"], nullptr);
    // The sentence the sort left in the notice line, and the Inbox was filed.
    EXPECT_EQ(answer["result"]->stringValue(), board()->notice.get());
    EXPECT_FALSE(answer["result"]->stringValue()->empty());
    EXPECT_TRUE(document().inboxFiles().empty());
    // The tool's checkpoint came first (newest first, so last).
    auto history = model->store()->snapshots(projects.id);
    ASSERT_FALSE(history.empty());
    // Being the oldest entry, it also shows that the fixture's own grouping left no snapshot on
    // this board.
    EXPECT_EQ(history.back().label, "Before Claude sorted the Inbox");
    EXPECT_EQ(history.back().author, "Claude");
}

TEST_F(ToolSortInboxTest, BusyOrEmptyStillLeaveTheCheckpoint) {
    // Set by hand, so no sort is really running. The busy sentence comes back as an ordinary
    // result, not as an error.
    board()->organizeState.set(OrganizeState::running(0.5, "Reading"));
    EXPECT_EQ(sortInbox()->text, R"({"result":"Tesselwick is busy organizing this board. Try again in a moment."})");
    EXPECT_EQ(newestSnapshot()->label, "Before Claude sorted the Inbox");

    model->open(archive.id);
    EXPECT_EQ(sortInbox()->text, R"({"result":"The Inbox is empty."})");
    // Reads the history of the board now open, so this is a second checkpoint, on "Archive", and
    // not the one seen above.
    EXPECT_EQ(newestSnapshot()->label, "Before Claude sorted the Inbox");
}

TEST_F(ToolSortInboxTest, ABoardClosedDuringTheSortIsNeverTouchedAndTheAgentIsTold) {
    std::optional<std::optional<MCPToolResult>> answer;
    tools->call("sort_inbox", {}, claude, [&answer](std::optional<MCPToolResult> result) { answer = result; });
    // Gets the call going without turning the workers, so the sort is still open when the board
    // changes. sortInbox() would have pumped it to the end.
    loop->runPending();
    // Held weakly, so that the test itself does not keep the controller alive; expired() below
    // then shows that neither the model nor the unfinished sort holds it.
    std::weak_ptr<BoardController> sorting = board();
    model->open(archive.id);
    // Does not stop at the answer, so work left over from the sort also gets its chance to run
    // after the board is gone.
    for (int round = 0; round < 20; ++round) {
        workers->runAll();
        loop->advance(0.1);
    }
    EXPECT_TRUE(sorting.expired());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, MCPToolResult::error(std::string(ToolTexts::boardClosed)));
}

}  // namespace
}  // namespace tesselwick::testing
