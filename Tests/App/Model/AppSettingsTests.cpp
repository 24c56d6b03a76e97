#include <gtest/gtest.h>

#include <thread>

#include "Foundation/Base64.h"
#include "Model/SettingsTexts.h"
#include "SettingsFakes.h"

namespace tesselwick {
namespace {

using testing::SettingsFixture;

std::string policyText(const AISharingPolicy& policy) {
    return std::string(policy.enabled ? "on" : "off") + (policy.sendFileNames ? " names" : "") +
           (policy.sendSnippets ? " snippets" : "");
}

// Every setting as one line, so a whole reading compares at once.
std::string settingsText(const AppSettings& settings) {
    std::ostringstream text;
    text << "policy " << policyText(settings.aiPolicy.get()) << "; model " << settings.aiModel.get()
         << "; analyze " << settings.analyzeContents.get() << "; naming "
         << groupNamingText(settings.groupNaming.get()) << "; appearance "
         << appAppearanceText(settings.appearance.get()) << "; edge " << settings.shelfEdgeReveal.get()
         << "; subfolders " << settings.includeSubfoldersByDefault.get() << "; animation "
         << groupAnimationText(settings.groupAnimation.get()) << "; pinch " << settings.pinchGroups.get()
         << "; mcp " << settings.mcpEnabled.get() << " " << settings.mcpPort.get() << "; key "
         << settings.hasAPIKey.get();
    return text.str();
}

const std::string kFreshInstall =
    "policy off names; model claude-haiku-4-5-20251001; analyze 1; naming appleIntelligence; appearance system; "
    "edge 1; subfolders 0; animation fanOut; pinch 1; mcp 0 47318; key 0";

std::string policyData(const std::string& json) { return "{\"data\": \"" + base64Encode(json) + "\"}"; }

class AppSettingsTest : public ::testing::Test, public SettingsFixture {};

TEST_F(AppSettingsTest, AFreshInstallReadsTheDefaultsAndStoresNothing) {
    auto settings = makeSettings();
    EXPECT_EQ(settingsText(*settings), kFreshInstall);
    EXPECT_FALSE(std::filesystem::exists(defaultsPath));

    secrets->write("sk-1", "anthropic-api-key");
    EXPECT_TRUE(makeSettings()->hasAPIKey.get());
}

TEST_F(AppSettingsTest, StoredValuesOfTheWrongKindFallBack) {
    struct Case {
        std::string stored;  // members of the hand-written file
        std::string expected;
    };
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const Case cases[] = {
        // A policy lacking a key is the whole default, not a partial one.
        {"\"aiPolicy\": " + policyData(R"({"enabled":true,"sendFileNames":true})"), kFreshInstall},
        {"\"aiPolicy\": " + policyData(R"({"enabled":true,"sendFileNames":false,"sendSnippets":1})"), kFreshInstall},
        {"\"aiPolicy\": " + policyData("not json"), kFreshInstall},
        {R"("aiPolicy": "{\"enabled\":true,\"sendFileNames\":true,\"sendSnippets\":true}")", kFreshInstall},
        {"\"aiPolicy\": " + policyData(R"({"enabled":true,"sendFileNames":false,"sendSnippets":true})"),
         replace(kFreshInstall, "policy off names", "policy on snippets")},
        {R"("aiModel": 5)", kFreshInstall},
        {R"("aiModel": "claude-x")", replace(kFreshInstall, "claude-haiku-4-5-20251001", "claude-x")},
        {R"("analyzeContents": "false", "pinchGroups": 0, "shelfEdgeReveal": "no")", kFreshInstall},
        {R"("analyzeContents": false, "pinchGroups": false, "shelfEdgeReveal": false)",
         replace(replace(replace(kFreshInstall, "analyze 1", "analyze 0"), "pinch 1", "pinch 0"), "edge 1", "edge 0")},
        {R"("groupNaming": "Cloud", "appearance": "Dark", "groupAnimation": "fanout")", kFreshInstall},
        {R"("groupNaming": 2, "appearance": true, "groupAnimation": {"data": "AA=="})", kFreshInstall},
        {R"("groupNaming": "cloud", "appearance": "dark", "groupAnimation": "ripple")",
         replace(replace(replace(kFreshInstall, "appleIntelligence", "cloud"), "system", "dark"), "fanOut", "ripple")},
        // The two flags read by the defaults' boolean reading.
        {R"("includeSubfoldersByDefault": "YES", "mcpEnabled": " +01")",
         replace(replace(kFreshInstall, "subfolders 0", "subfolders 1"), "mcp 0", "mcp 1")},
        {R"("includeSubfoldersByDefault": 7, "mcpEnabled": {"real": 0.5})",
         replace(replace(kFreshInstall, "subfolders 0", "subfolders 1"), "mcp 0", "mcp 1")},
        {R"("includeSubfoldersByDefault": "no", "mcpEnabled": {"real": 0})", kFreshInstall},
        {R"("mcpPort": 8080.5)", kFreshInstall},
        {R"("mcpPort": {"real": 8080})", kFreshInstall},
        {R"("mcpPort": "8080")", kFreshInstall},
        {R"("mcpPort": 8080)", replace(kFreshInstall, "47318", "8080")},
    };
    for (const Case& c : cases) {
        writeDefaults("{" + c.stored + "}");
        EXPECT_EQ(settingsText(*makeSettings()), c.expected) << c.stored;
    }
}

TEST_F(AppSettingsTest, EachAssignmentIsStoredThenTakesEffect) {
    struct Case {
        std::string name;
        std::function<void(AppSettings&)> assign;
        std::string key;
        Defaults::Value stored;
        std::vector<std::string> effects;
    };
    using Data = Defaults::Data;
    const std::vector<Case> cases = {
        {"policy", [](AppSettings& s) { s.aiPolicy.set({true, true, true}); }, "aiPolicy",
         Data{R"({"enabled":true,"sendFileNames":true,"sendSnippets":true})"}, {}},
        {"model", [](AppSettings& s) { s.aiModel.set("m2"); }, "aiModel", std::string("m2"), {}},
        {"analyze", [](AppSettings& s) { s.analyzeContents.set(false); }, "analyzeContents", false, {}},
        {"naming", [](AppSettings& s) { s.groupNaming.set(GroupNaming::keywords); }, "groupNaming",
         std::string("keywords"), {}},
        {"appearance", [](AppSettings& s) { s.appearance.set(AppAppearance::dark); }, "appearance",
         std::string("dark"), {"appearance dark"}},
        {"same appearance", [](AppSettings& s) { s.appearance.set(AppAppearance::dark); }, "appearance",
         std::string("dark"), {"appearance dark"}},
        {"edge", [](AppSettings& s) { s.shelfEdgeReveal.set(false); }, "shelfEdgeReveal", false, {"edgeReveal off"}},
        {"subfolders", [](AppSettings& s) { s.includeSubfoldersByDefault.set(true); }, "includeSubfoldersByDefault",
         true, {}},
        {"animation", [](AppSettings& s) { s.groupAnimation.set(GroupAnimation::deal); }, "groupAnimation",
         std::string("deal"), {}},
        {"pinch", [](AppSettings& s) { s.pinchGroups.set(false); }, "pinchGroups", false, {}},
        {"port while off", [](AppSettings& s) { s.mcpPort.set(5000); }, "mcpPort", std::int64_t{5000}, {}},
        {"enable", [](AppSettings& s) { s.mcpEnabled.set(true); }, "mcpEnabled", true, {"startMCP"}},
        {"port while on", [](AppSettings& s) { s.mcpPort.set(6000); }, "mcpPort", std::int64_t{6000}, {"startMCP"}},
        // The MCP controller refuses it when it starts; the setting keeps it.
        {"port out of range", [](AppSettings& s) { s.mcpPort.set(80); }, "mcpPort", std::int64_t{80}, {"startMCP"}},
        {"same state", [](AppSettings& s) { s.mcpEnabled.set(true); }, "mcpEnabled", true, {"startMCP"}},
        {"disable", [](AppSettings& s) { s.mcpEnabled.set(false); }, "mcpEnabled", false, {"stopMCP"}},
    };
    auto settings = makeSettings();
    settings->attachEffects(effects);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is gone, so finding the key shows this assignment wrote it.
        std::filesystem::remove(defaultsPath);
        effects->calls.clear();
        c.assign(*settings);
        EXPECT_EQ(stored(c.key), std::optional<Defaults::Value>(c.stored));
        EXPECT_EQ(effects->calls, c.effects);
    }
    EXPECT_EQ(settingsText(*makeSettings()),
              "policy on names snippets; model m2; analyze 0; naming keywords; appearance dark; edge 0; subfolders 1; "
              "animation deal; pinch 0; mcp 0 80; key 0");
}

TEST_F(AppSettingsTest, AViewObservingASettingSeesItStoredAndApplied) {
    auto settings = makeSettings();
    settings->attachEffects(effects);
    std::vector<std::string> seen;
    Observation view = settings->mcpEnabled.observe([&](bool) {
        seen.push_back(std::string(stored("mcpEnabled") ? "stored" : "missing") + ", " +
                       std::to_string(effects->calls.size()) + " effect");
    });
    settings->mcpEnabled.set(true);
    EXPECT_EQ(seen, std::vector<std::string>{"stored, 1 effect"});
}

TEST_F(AppSettingsTest, EffectsNeedSomethingAttached) {
    auto settings = makeSettings();
    settings->appearance.set(AppAppearance::light);
    settings->applyAppearance();
    settings->attachEffects(effects);
    settings->applyAppearance();
    EXPECT_EQ(effects->calls, std::vector<std::string>{"appearance light"});
    effects.reset();
    settings->mcpEnabled.set(true);
    settings->applyAppearance();
    EXPECT_EQ(stored("mcpEnabled"), std::optional<Defaults::Value>(true));
}

TEST_F(AppSettingsTest, SettingsSharingOneDefaultsKeepEachOthersKeys) {
    auto shared = defaults();
    auto settings = makeSettings(shared);
    shared->set("lastBoard", std::string("A"));
    settings->pinchGroups.set(false);
    EXPECT_EQ(stored("lastBoard"), std::optional<Defaults::Value>(std::string("A")));
}

TEST_F(AppSettingsTest, TheAPIKeyGoesOnlyToTheSecretStore) {
    auto settings = makeSettings();
    settings->setAPIKey("  sk-ant-123 \t\n");
    EXPECT_EQ(secrets->read("anthropic-api-key"), "sk-ant-123");
    EXPECT_TRUE(settings->hasAPIKey.get());
    EXPECT_EQ(settings->apiKeyMessage.get(), std::nullopt);

    // With no secret service the key is kept nowhere, and the pane can say why.
    secrets->setUnreachable("The keyring isn’t available.");
    settings->setAPIKey("sk-ant-456");
    EXPECT_FALSE(settings->hasAPIKey.get());
    EXPECT_EQ(settings->apiKeyMessage.get(), "The keyring isn’t available.");
    settings->aiModel.set("m");
    EXPECT_EQ(defaultsText().find("sk-ant"), std::string::npos);

    // A failed replacement lost nothing.
    secrets->setUnreachable(std::nullopt);
    EXPECT_EQ(secrets->read("anthropic-api-key"), "sk-ant-123");
    EXPECT_TRUE(makeSettings()->hasAPIKey.get());

    settings->setAPIKey(" \n ");
    EXPECT_EQ(secrets->read("anthropic-api-key"), std::nullopt);
    EXPECT_FALSE(settings->hasAPIKey.get());
    EXPECT_EQ(settings->apiKeyMessage.get(), std::nullopt);
}

TEST_F(AppSettingsTest, TheNamingPlanFollowsTheSettings) {
    struct Case {
        std::string name;
        GroupNaming naming;
        bool onDevice;
        AISharingPolicy policy;
        bool analyze;
        std::optional<std::string> key;
        std::optional<std::string> expected;  // "label, excerpts" or no plan
    };
    const AISharingPolicy allowed{true, true, false};
    const Case cases[] = {
        {"keywords", GroupNaming::keywords, true, allowed, true, "k", std::nullopt},
        {"no on-device model", GroupNaming::appleIntelligence, false, allowed, true, "k", std::nullopt},
        {"on-device", GroupNaming::appleIntelligence, true, allowed, true, std::nullopt, "the on-device model, 1"},
        {"on-device without contents", GroupNaming::appleIntelligence, true, allowed, false, std::nullopt,
         "the on-device model, 0"},
        {"cloud", GroupNaming::cloud, false, allowed, true, "k", "m1, 0"},
        {"cloud with snippets", GroupNaming::cloud, false, {true, true, true}, false, "k", "m1, 1"},
        {"cloud without file names", GroupNaming::cloud, false, {true, false, true}, true, "k", std::nullopt},
        {"cloud turned off", GroupNaming::cloud, false, {false, true, true}, true, "k", std::nullopt},
        {"cloud without a key", GroupNaming::cloud, false, allowed, true, std::nullopt, std::nullopt},
    };
    auto settings = makeSettings();
    settings->aiModel.set("m1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->groupNaming.set(c.naming);
        namers->available = c.onDevice;
        settings->aiPolicy.set(c.policy);
        settings->analyzeContents.set(c.analyze);
        settings->setAPIKey(c.key.value_or(""));
        auto plan = settings->namingPlan();
        std::optional<std::string> got;
        if (plan) got = plan->label + ", " + std::to_string(plan->includesExcerpts);
        EXPECT_EQ(got, c.expected);
        std::optional<CloudNamerSetup> namer;
        if (c.policy.allowsRequests() && c.key) namer = CloudNamerSetup{*c.key, "m1"};
        EXPECT_EQ(settings->clusterNamer(), namer);
    }
}

struct NamingFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TEST_F(AppSettingsTest, ACloudPlanKeepsItsNamerAndAnswersOnTheLoop) {
    auto settings = makeSettings();
    settings->groupNaming.set(GroupNaming::cloud);
    settings->aiPolicy.set({true, true, false});
    settings->aiModel.set("m1");
    settings->setAPIKey("k1");
    auto plan = settings->namingPlan();
    ASSERT_TRUE(plan);
    settings->aiModel.set("m2");
    settings->aiPolicy.set({true, true, true});
    settings->setAPIKey("k2");

    std::vector<NamingOutcome> answers;
    std::vector<ClusterSample> samples{{"Photos", {"a.jpg"}, {}}, {"Notes", {"b.txt"}, {"text"}}};
    plan->run(samples, [&](NamingOutcome outcome) { answers.push_back(std::move(outcome)); });
    plan->run(samples, [&](NamingOutcome outcome) { answers.push_back(std::move(outcome)); });
    ASSERT_EQ(namers->requests.size(), 2u);
    EXPECT_EQ(namers->requests[0].namer, (CloudNamerSetup{"k1", "m1"}));
    EXPECT_EQ(namers->requests[0].policy, (AISharingPolicy{true, true, false}));
    EXPECT_EQ(namers->requests[0].samples, samples);

    // The namer answers on its own thread; the plan's caller hears on the loop.
    std::thread([&] {
        namers->requests[0].done({{ClusterSuggestion{"Holiday", "Sort by date"}, std::nullopt}, nullptr});
        namers->requests[1].done({{}, std::make_exception_ptr(NamingFailure("The AI provider returned 429. "))});
    }).join();
    EXPECT_TRUE(answers.empty());
    loop->runPending();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].suggestions,
              (std::vector<std::optional<ClusterSuggestion>>{ClusterSuggestion{"Holiday", "Sort by date"},
                                                             std::nullopt}));
    EXPECT_FALSE(answers[0].error);
    // A namer's failure passes out unchanged.
    ASSERT_TRUE(answers[1].error);
    EXPECT_THROW(std::rethrow_exception(answers[1].error), NamingFailure);
}

TEST_F(AppSettingsTest, AnOnDevicePlanAsksTheOnDeviceNamer) {
    namers->available = true;
    auto settings = makeSettings();
    auto plan = settings->namingPlan();
    ASSERT_TRUE(plan);
    int answers = 0;
    plan->run({{"Group", {}, {}}}, [&](NamingOutcome) { ++answers; });
    ASSERT_EQ(namers->requests.size(), 1u);
    EXPECT_EQ(namers->requests[0].namer, std::nullopt);
    namers->requests[0].done({{std::nullopt}, nullptr});
    EXPECT_EQ(answers, 0);
    loop->runPending();
    EXPECT_EQ(answers, 1);
}

TEST(SettingsTextsTest, CaseNamesAndTitles) {
    std::vector<std::string> namings, appearances;
    for (GroupNaming naming : kAllGroupNamings) {
        namings.push_back(std::string(groupNamingText(naming)) + "=" + std::string(groupNamingTitle(naming)));
        EXPECT_EQ(parseGroupNaming(groupNamingText(naming)), naming);
    }
    for (AppAppearance appearance : kAllAppAppearances) {
        appearances.push_back(std::string(appAppearanceText(appearance)) + "=" +
                              std::string(appAppearanceTitle(appearance)));
        EXPECT_EQ(parseAppAppearance(appAppearanceText(appearance)), appearance);
    }
    EXPECT_EQ(namings, (std::vector<std::string>{"appleIntelligence=The on-device model (on this computer)",
                                                 "keywords=Keywords only", "cloud=Anthropic API (cloud)"}));
    EXPECT_EQ(appearances, (std::vector<std::string>{"system=System", "light=Light", "dark=Dark"}));
    std::vector<std::string> animations;
    for (GroupAnimation animation : kAllGroupAnimations) {
        animations.emplace_back(groupAnimationText(animation));
        EXPECT_EQ(parseGroupAnimation(groupAnimationText(animation)), animation);
    }
    EXPECT_EQ(animations, (std::vector<std::string>{"fanOut", "spinOut", "grow", "unwrap", "deal", "ripple"}));
}

}  // namespace
}  // namespace tesselwick
