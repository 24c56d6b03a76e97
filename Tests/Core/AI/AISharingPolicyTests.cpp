/*
 * Checks how the three sharing flags gate AI requests and how they pass through JSON. Policies are
 * built by position, in the order enabled, sendFileNames, sendSnippets.
 */
#include <gtest/gtest.h>

#include "AI/AISharingPolicy.h"

namespace tesselwick {
namespace {

TEST(AISharingPolicyTest, RequestsNeedBothTheSwitchAndFileNames) {
    struct Case {
        AISharingPolicy policy;
        bool allows;
    } cases[] = {
        {{false, true, true}, false},
        {{true, false, true}, false},
        {{true, true, false}, true},
        {{true, true, true}, true},
    };
    // The third flag has no say: {true, true, false} still allows requests.
    for (const auto& c : cases) EXPECT_EQ(c.policy.allowsRequests(), c.allows);
}

TEST(AISharingPolicyTest, JSONHasAllThreeKeysAndEachIsRequired) {
    AISharingPolicy policy{true, false, true};
    EXPECT_EQ(policy.json().encoded(), R"({"enabled":true,"sendFileNames":false,"sendSnippets":true})");
    EXPECT_EQ(AISharingPolicy::fromJSON(policy.json()), policy);
    // A missing key, a 1 in place of true, and an array must throw, not fall back to defaults.
    for (const char* text : {R"({"enabled":true,"sendFileNames":false})",
                             R"({"enabled":1,"sendFileNames":false,"sendSnippets":true})", "[]"}) {
        EXPECT_THROW(AISharingPolicy::fromJSON(JSONValue::decode(text)), JSONDecodeError) << text;
    }
}

}  // namespace
}  // namespace tesselwick
