#include <gtest/gtest.h>

#include <optional>

#include "ConversionFixture.h"
#include "Model/ConversionTexts.h"

namespace tesselwick {
namespace {

using testing::ConversionFixture;
using testing::ScriptedEngine;
using Paths = std::vector<std::string>;

class BoardControllerAgentConvert : public ::testing::Test, protected ConversionFixture {
protected:
    std::shared_ptr<BoardController> controller;
    std::optional<Paths> answer;
    int answers = 0;

    void openTwo() {
        controller = openConversionBoard({fileCard(1, "b photo.jpg", {{0, 0}, {200, 214}}),
                                          fileCard(2, "a photo.jpg", {{300, 0}, {200, 214}})});
    }
    void convert(std::vector<UUID> ids, std::string format) {
        controller->agentConvert(std::move(ids), std::move(format), [this](Paths paths) {
            answer = std::move(paths);
            ++answers;
        });
    }
};

TEST_F(BoardControllerAgentConvert, AnswersWithTheSortedPathsOnceTheJobIsClear) {
    openTwo();
    convert({id(1), id(2)}, "png");
    ASSERT_TRUE(controller->toolJob.get());
    EXPECT_EQ(controller->toolJob.get()->title, "PNG");
    runStep();
    loop->runPending();
    EXPECT_FALSE(answer);  // the job still runs
    finishJobs();
    EXPECT_FALSE(controller->toolJob.get());
    ASSERT_EQ(engine.requests.size(), 2u);
    EXPECT_EQ(engine.requests[0].options.tool, varnel::FileTool::convert);
    EXPECT_EQ(engine.requests[0].options.format, "png");
    EXPECT_EQ(engine.requests[0].options.quality, 0.82);
    EXPECT_EQ(engine.requests[0].options.width, 0);
    EXPECT_FALSE(engine.requests[0].destination);
    EXPECT_EQ(answer, (Paths{tree.path("in/a photo.png"), tree.path("in/b photo.png")}));
    EXPECT_EQ(answers, 1);
}

TEST_F(BoardControllerAgentConvert, NoJobMeansAnEmptyAnswerAtOnce) {
    struct Case {
        const char* what;
        std::vector<UUID> ids;
        std::string format;
    };
    const Case cases[] = {
        {"no file card", {id(7)}, "png"},
        {"empty format", {id(1)}, ""},
        {"upper case", {id(1)}, "PNG"},
        {"a path", {id(1)}, "../png"},
        {"a dot", {id(1)}, ".png"},
        {"white space", {id(1)}, "png\n"},
        {"not ASCII", {id(1)}, "pñg"},
        {"a NUL", {id(1)}, std::string("png\0x", 5)},
    };
    openTwo();
    for (const Case& c : cases) {
        answer.reset();
        convert(c.ids, c.format);
        EXPECT_FALSE(controller->toolJob.get()) << c.what;
        loop->runPending();
        EXPECT_EQ(answer, Paths{}) << c.what;
    }
    EXPECT_EQ(workers->pending(), 0u);
    EXPECT_TRUE(engine.requests.empty());
}

TEST_F(BoardControllerAgentConvert, WhileAnotherJobRunsItAnswersEmptyAndLeavesThatJobAlone) {
    openTwo();
    ASSERT_TRUE(controller->run(action("tiff"), {id(1), id(2)}, std::nullopt));
    runStep();
    const BoardController::ToolJob running = *controller->toolJob.get();
    convert({id(2)}, "png");
    loop->runPending();
    EXPECT_EQ(answer, Paths{});
    EXPECT_EQ(controller->toolJob.get(), running);
    EXPECT_EQ(controller->notice.get(), std::string(ConversionTexts::anotherConversionRunning));
    finishJobs();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(engine.requests.size(), 2u);
}

TEST_F(BoardControllerAgentConvert, CardsThatAppearedForOtherReasonsAreNotInTheAnswer) {
    openTwo();
    const std::string dropped = tree.file("elsewhere/dropped.txt");
    engine.script.push_back(ScriptedEngine::during([&] { controller->addFiles({dropped}, {0, 900}); }));
    convert({id(1), id(2)}, "png");
    finishJobs();
    EXPECT_TRUE(controller->document().itemByPath().contains(dropped));
    EXPECT_EQ(answer, (Paths{tree.path("in/a photo.png"), tree.path("in/b photo.png")}));
}

TEST_F(BoardControllerAgentConvert, ARetryFromItsPanelBelongsToItsAnswer) {
    openTwo();
    const std::string chosen = tree.folder("chosen");
    dialogs->chosenFolder = chosen;
    engine.script = {ScriptedEngine::writes(), ScriptedEngine::refuses()};
    convert({id(1), id(2)}, "png");
    finishJobs();
    EXPECT_EQ(dialogs->folderRequests.size(), 1u);
    EXPECT_EQ(answer, (Paths{chosen + "/a photo.png", tree.path("in/b photo.png")}));
    EXPECT_EQ(answers, 1);
}

TEST_F(BoardControllerAgentConvert, AFailedJobAnswersWithWhatItPlacedBeforeFailing) {
    openTwo();
    engine.script = {ScriptedEngine::writes(), ScriptedEngine::fails("This file is not supported.")};
    convert({id(1), id(2)}, "png");
    finishJobs();
    EXPECT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(answer, (Paths{tree.path("in/b photo.png")}));
}

// Folder panels during which the user starts another job, then cancels.
class BusyPanelDialogs final : public Dialogs {
public:
    std::function<void()> meanwhile;
    int alerts = 0;

    void alert(const std::string&, const std::string&) override { ++alerts; }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&, const std::string&) override {
        if (meanwhile) meanwhile();
        return std::nullopt;
    }
    bool confirm(const Confirmation&) override { return false; }
    std::vector<std::string> chooseFolders(const FolderChooser&) override { return {}; }
    void beep() override {}
};

TEST_F(BoardControllerAgentConvert, AnAnswerWaitsForAJobStartedDuringItsPanel) {
    seed({fileCard(1, "b photo.jpg", {{0, 0}, {200, 214}}), fileCard(2, "a photo.jpg", {{300, 0}, {200, 214}})});
    auto panels = std::make_shared<BusyPanelDialogs>();
    ControllerServices modal = conversionServices();
    modal.dialogs = panels;
    controller = BoardController::make(record, store, modal);
    panels->meanwhile = [&] { EXPECT_TRUE(controller->run(action("tiff"), {id(2)}, std::nullopt)); };
    engine.script = {ScriptedEngine::refuses()};
    convert({id(1), id(2)}, "png");
    runStep();  // refused: the panel opens, another job starts, the panel is cancelled
    EXPECT_EQ(panels->alerts, 1);
    ASSERT_TRUE(controller->toolJob.get());
    EXPECT_EQ(controller->toolJob.get()->title, "To tiff");
    loop->runPending();
    EXPECT_FALSE(answer) << "another job is still running";
    finishJobs();
    EXPECT_FALSE(controller->toolJob.get());
    EXPECT_EQ(answer, Paths{}) << "that job's card is not this answer's";
    EXPECT_EQ(answers, 1);
}

TEST_F(BoardControllerAgentConvert, OnceTheControllerIsGoneNothingAnswers) {
    openTwo();
    convert({id(1), id(2)}, "png");
    controller.reset();
    finishJobs();
    loop->advance(10);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(engine.requests.size(), 2u);
}

}  // namespace
}  // namespace tesselwick
