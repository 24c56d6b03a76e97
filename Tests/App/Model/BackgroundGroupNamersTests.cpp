#include <gtest/gtest.h>

#include "AI/ClusterNamingError.h"
#include "Model/BackgroundGroupNamers.h"
#include "Runtime/ManualWorkers.h"
#include "SettingsFakes.h"

namespace tesselwick {
namespace {

// Answers every request with one canned reply and keeps the requests.
class CannedClient final : public HTTPClient {
public:
    Response reply;
    std::vector<Request> requests;

    Response post(const Request& request) override {
        requests.push_back(request);
        return reply;
    }
};

std::string header(const HTTPClient::Request& request, const std::string& name) {
    for (const auto& [key, value] : request.headers) {
        if (key == name) return value;
    }
    return "";
}

class BackgroundGroupNamersTest : public ::testing::Test, public testing::SettingsFixture {
protected:
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    std::shared_ptr<CannedClient> client = std::make_shared<CannedClient>();
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(
        defaults(), secrets, std::make_shared<BackgroundGroupNamers>(workers, client, nullptr), loop);
    std::vector<NamingOutcome> answers;

    NamingPlan::Completion collect() {
        return [this](NamingOutcome outcome) { answers.push_back(std::move(outcome)); };
    }
};

TEST_F(BackgroundGroupNamersTest, ACloudPlanNamesOnAWorkerAndAnswersOnTheLoop) {
    settings->groupNaming.set(GroupNaming::cloud);
    settings->aiPolicy.set({true, true, false});
    settings->aiModel.set("claude-test");
    settings->setAPIKey("sk-test-1");
    auto plan = settings->namingPlan();
    ASSERT_TRUE(plan);

    client->reply = {200, R"({"content":[{"type":"text","text":"{\"groups\":[{\"id\":0,\"name\":\"Beach Trip\"}]}"}]})",
                     false};
    plan->run({{"beach", {"a.jpg", "b.jpg"}, {}}}, collect());
    EXPECT_TRUE(client->requests.empty());  // nothing is sent from the main loop
    EXPECT_EQ(workers->runAll(), 1u);
    ASSERT_EQ(client->requests.size(), 1u);
    EXPECT_EQ(header(client->requests[0], "x-api-key"), "sk-test-1");
    EXPECT_EQ(*JSONValue::decode(client->requests[0].body)["model"], JSONValue("claude-test"));
    EXPECT_TRUE(answers.empty());
    loop->runPending();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].error);
    EXPECT_EQ(answers[0].suggestions, (ClusterSuggestions{ClusterSuggestion{"Beach Trip", std::nullopt}}));

    // A refused request fails the call with the namer's own error.
    client->reply = {429, "slow down", false};
    plan->run({{"beach", {"a.jpg"}, {}}}, collect());
    workers->runAll();
    loop->runPending();
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[1].error);
    try {
        std::rethrow_exception(answers[1].error);
    } catch (const ClusterNamingError& error) {
        EXPECT_EQ(error.statusCode(), 429);
        EXPECT_STREQ(error.what(), "The AI provider returned 429. slow down");
    }
}

TEST_F(BackgroundGroupNamersTest, WithoutAnOnDeviceModelThereIsNoOnDevicePlan) {
    EXPECT_EQ(settings->groupNaming.get(), GroupNaming::appleIntelligence);
    EXPECT_FALSE(settings->namingPlan());

    BackgroundGroupNamers namers(workers, client, nullptr);
    EXPECT_FALSE(namers.onDeviceAvailable());
    namers.nameOnDevice({{"beach", {}, {}}}, collect());
    workers->runAll();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_TRUE(answers[0].error);
    EXPECT_THROW(std::rethrow_exception(answers[0].error), ClusterNamingError);
}

}  // namespace
}  // namespace tesselwick
