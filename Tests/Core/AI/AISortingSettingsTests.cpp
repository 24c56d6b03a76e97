/*
 * Checks the stored JSON form of the AI sorting settings and their rules: exact text on writing,
 * equality after reading back, and a thrown error for input that doesn't fit. Two fixed ids keep
 * the expected text constant.
 */
#include <gtest/gtest.h>

#include "AI/AISortingSettings.h"

namespace tesselwick {
namespace {

const std::string kRuleID = "0A1B2C3D-0000-4000-8000-00000000000A";
const std::string kGroupID = "0A1B2C3D-0000-4000-8000-00000000000B";

TEST(AISortingSettingsTest, WritesEveryKeyAndRoundTrips) {
    // The second rule covers the sparse form: its empty value is still written, but its absent
    // destination leaves out the key instead of writing null.
    AISortingSettings settings{true,
                               {{*UUID::parse(kRuleID), AISortRule::Match::nameContains, "invoice", *UUID::parse(kGroupID)},
                                {*UUID::parse(kGroupID), AISortRule::Match::folderContains, "", std::nullopt}}};
    JSONValue json = settings.json();
    // Keys come out in alphabetical order, so "destination" precedes "id" although the rule lists
    // its id first.
    EXPECT_EQ(json.encoded(),
              R"({"onlyInbox":true,"rules":[{"destination":")" + kGroupID + R"(","id":")" + kRuleID +
                  R"(","match":"nameContains","value":"invoice"},{"id":")" + kGroupID +
                  R"(","match":"folderContains","value":""}]})");
    EXPECT_EQ(AISortingSettings::fromJSON(JSONValue::decode(json.encoded())), settings);
    EXPECT_EQ(AISortingSettings{}.json().encoded(), R"({"onlyInbox":false,"rules":[]})");
}

TEST(AISortingSettingsTest, ReadsMatchesByTheirStoredText) {
    for (auto match : {AISortRule::Match::fileType, AISortRule::Match::nameContains,
                       AISortRule::Match::folderContains}) {
        EXPECT_EQ(parseAISortRuleMatch(aiSortRuleMatchText(match)), match);
    }
    // The stored text is case-sensitive.
    EXPECT_EQ(parseAISortRuleMatch("FileType"), std::nullopt);
}

TEST(AISortingSettingsTest, NullOrMissingDestinationReadsAsAbsent) {
    // Left without its closing brace so that each check below can end the object in its own way.
    std::string base = R"({"id":")" + kRuleID + R"(","match":"fileType","value":"image")";
    EXPECT_EQ(AISortRule::fromJSON(JSONValue::decode(base + "}")).destination, std::nullopt);
    EXPECT_EQ(AISortRule::fromJSON(JSONValue::decode(base + R"(,"destination":null})")).destination, std::nullopt);
}

// One bad rule rejects the whole settings object; it isn't skipped. A destination that is present
// but malformed fails too, unlike a null or missing one.
TEST(AISortingSettingsTest, UnreadableValuesFailTheWholeSettings) {
    std::string rule = R"({"id":")" + kRuleID + R"(","match":"fileType","value":"image"})";
    const char* failing[] = {
        R"({"rules":[]})",
        R"({"onlyInbox":false})",
        R"({"onlyInbox":"no","rules":[]})",
        R"({"onlyInbox":false,"rules":[{"id":"x","match":"fileType","value":"a"}]})",
        R"({"onlyInbox":false,"rules":[{"match":"fileType","value":"a"}]})",
        R"({"onlyInbox":false,"rules":[{"id":"0A1B2C3D-0000-4000-8000-00000000000A","match":"kind","value":"a"}]})",
        R"({"onlyInbox":false,"rules":[{"id":"0A1B2C3D-0000-4000-8000-00000000000A","match":"fileType"}]})",
        R"({"onlyInbox":false,"rules":[{"id":"0A1B2C3D-0000-4000-8000-00000000000A","match":"fileType","value":"a","destination":"nope"}]})",
        R"([])",
    };
    for (const char* text : failing) {
        EXPECT_THROW(AISortingSettings::fromJSON(JSONValue::decode(text)), JSONDecodeError) << text;
    }
    // The control case: a well-formed rule in the same wrapper loads, so the wrapper isn't what
    // makes the texts above fail.
    std::string good = R"({"onlyInbox":false,"rules":[)" + rule + "]}";
    EXPECT_EQ(AISortingSettings::fromJSON(JSONValue::decode(good)).rules.size(), 1u);
}

}  // namespace
}  // namespace tesselwick
