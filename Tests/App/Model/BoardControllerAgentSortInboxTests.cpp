/*
 * Checks the sentence that agentSortInbox hands back through its callback, which must stay
 * independent of the notices shown on the board. The tests open an Inbox, start the sort, let the
 * loop or the background work run, and then read the recorded answer, how often it came, or both.
 * The cases go from a finished sort through an empty Inbox, a busy organizer, protected files and
 * a cancelled sort to a controller destroyed while sorting.
 */
#include <gtest/gtest.h>

#include "Model/ConversionTexts.h"
#include "Model/OrganizeTexts.h"
#include "InboxFixture.h"

namespace tesselwick {
namespace {

using testing::InboxFixture;

class BoardControllerAgentSortInbox : public ::testing::Test, protected InboxFixture {
protected:
    std::optional<std::string> answer;
    int answers = 0;

    // Clears the last answer but not the count, so answers adds up over the whole test. The
    // callback captures this, so the fixture must outlive a sort that is still running.
    void sort() {
        answer.reset();
        controller->agentSortInbox([this](std::string sentence) {
            answer = std::move(sentence);
            ++answers;
        });
    }
    void protectInboxFiles() {
        for (const UUID& id : controller->document().inboxFiles()) {
            controller->perform("Protect", [&](Transaction& transaction) {
                transaction.update(id, [](CanvasItem& item) { item.excludesAISorting = true; });
            });
        }
    }
};

TEST_F(BoardControllerAgentSortInbox, AnAutomaticSortAnswersWithItsOwnSentence) {
    openWithInbox({"report one.txt", "report two.txt"});
    controller->show("An older notice");
    sort();
    EXPECT_FALSE(controller->notice.get()) << "cleared before sorting";
    // The snapshot is in the store as soon as sort() returns, before the loop has run once.
    EXPECT_EQ(store->snapshots(record.id).at(0).author, "Automatic sorting");
    loop->runPending();
    EXPECT_FALSE(answer) << "the sort still runs";
    finishWork();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->starts_with("Filed 0 of 2 Inbox files into existing groups, made ")) << *answer;
    EXPECT_EQ(answers, 1);
}

TEST_F(BoardControllerAgentSortInbox, AnotherNoticeShownMeanwhileIsNotTheAnswer) {
    openWithInbox({"lonely.txt"});
    sort();
    // An answer read from the current notice would pick up this text instead of the sort's own.
    controller->show("Added 3 files");
    finishWork();
    EXPECT_EQ(answer, std::string(OrganizeTexts::nothingLooksLikeAGroup));
}

TEST_F(BoardControllerAgentSortInbox, WithoutInboxFilesItAnswersThatTheInboxIsEmpty) {
    openWithInbox({});
    sort();
    loop->runPending();
    EXPECT_EQ(answer, std::string(ConversionTexts::inboxEmpty));
    EXPECT_EQ(controller->automaticInboxSortRequests(), 0);
}

TEST_F(BoardControllerAgentSortInbox, WhileOrganizingRunsItAnswersBusyAndSortsNothing) {
    openWithInbox({"a.txt", "b.txt"});
    // The state is set by hand, so no real organize has to be kept running.
    controller->organizeState.set(OrganizeState::running(0.5, "Reading files…"));
    const ItemMap before = controller->document().items();
    sort();
    finishWork();
    EXPECT_EQ(answer, std::string(ConversionTexts::busyOrganizing));
    EXPECT_EQ(controller->document().items(), before);
    EXPECT_EQ(controller->automaticInboxSortRequests(), 0);
}

TEST_F(BoardControllerAgentSortInbox, AFailedLayoutIsNotTheOutcomeOfASortThatNeverStarted) {
    openWithInbox({"a.txt", "b.txt"});
    // With both files protected, organize ends in the failed state, and that state is still set
    // when the sort is asked for.
    protectInboxFiles();
    controller->organize(LayoutStrategy::type);
    ASSERT_EQ(controller->organizeState.get().kind, OrganizeState::Kind::failed);
    const ItemMap before = controller->document().items();
    sort();
    finishWork();
    EXPECT_EQ(answer, std::string(ConversionTexts::noInboxFilesSorted));
    EXPECT_EQ(controller->document().items(), before);
}

TEST_F(BoardControllerAgentSortInbox, AStoppedSortAnswersThatNothingWasSorted) {
    openWithInbox({"report one.txt", "report two.txt"});
    sort();
    controller->show("Something else happened");
    controller->cancelOrganize();
    // The answer to a cancelled sort comes through the loop, without waiting for the work.
    // Finishing the work afterwards must not answer a second time.
    loop->runPending();
    EXPECT_EQ(answer, std::string(ConversionTexts::noInboxFilesSorted));
    finishWork();
    EXPECT_EQ(answers, 1);
}

TEST_F(BoardControllerAgentSortInbox, OnceTheControllerIsGoneNothingAnswers) {
    openWithInbox({"report one.txt", "report two.txt"});
    sort();
    controller.reset();
    finishWork();
    // Moves the clock on too, so that a delayed answer would also be counted.
    loop->advance(10);
    EXPECT_EQ(answers, 0);
}

}  // namespace
}  // namespace tesselwick
