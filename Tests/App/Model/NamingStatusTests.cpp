#include <gtest/gtest.h>

#include "Model/NamingStatus.h"
#include "SettingsFakes.h"

namespace tesselwick::testing {
namespace {

class NamingStatusTest : public ::testing::Test, public SettingsFixture {};

TEST_F(NamingStatusTest, TheLineFollowsTheChoiceTheCloudSetupAndTheModel) {
    using Status = OnDeviceNamer::Status;
    struct Case {
        GroupNaming naming;
        AISharingPolicy policy;
        std::string key;
        Status onDevice;
        std::string expected;
    };
    const AISharingPolicy allowed{true, true, false};
    const std::string noCloud = "Turn on cloud naming and add a key below. Until then, keyword names are used.";
    const Case cases[] = {
        {GroupNaming::keywords, allowed, "sk-ant-1", Status::available(),
         "Groups are named from words their files share. Nothing leaves your computer."},
        {GroupNaming::cloud, allowed, "sk-ant-1", Status::unsupported(),
         "Group names come from Anthropic’s API, using only what you allow below."},
        {GroupNaming::cloud, allowed, "", Status::unsupported(), noCloud},
        {GroupNaming::cloud, {false, true, false}, "sk-ant-1", Status::unsupported(), noCloud},
        {GroupNaming::cloud, {true, false, false}, "sk-ant-1", Status::unsupported(), noCloud},
        {GroupNaming::appleIntelligence, allowed, "", Status::available(),
         "The on-device model names groups and suggests tidy-ups. It runs entirely on this computer, so it may read "
         "file names and short excerpts."},
        {GroupNaming::appleIntelligence, allowed, "", Status::unsupported(),
         "This computer can’t run the on-device model, so keyword names are used."},
        {GroupNaming::appleIntelligence, allowed, "", Status::notReady("The model is still downloading."),
         "The model is still downloading. Keyword names are used meanwhile."},
    };
    for (const Case& c : cases) {
        auto settings = makeSettings();
        settings->groupNaming.set(c.naming);
        settings->aiPolicy.set(c.policy);
        settings->setAPIKey(c.key);
        EXPECT_EQ(namingStatus(*settings, c.onDevice), c.expected) << c.expected;
    }
}

}  // namespace
}  // namespace tesselwick::testing
