/*
 * Follows the guide's state from its step names, through completing, skipping and dismissing, to
 * its JSON form and back. Progress, the current step and the remaining count all derive from two
 * sets of steps and a dismissed flag, so the tests set those up and compare what follows from
 * them. Decoding gives either a whole guide or nothing, never a partly filled one.
 */
#include <gtest/gtest.h>

#include "Foundation/JSONValue.h"
#include "Onboarding/WelcomeGuide.h"

namespace tesselwick {
namespace {

using Steps = std::set<GuideStep>;

// The texts are what the JSON stores, so changing one would make guides already written
// unreadable.
TEST(GuideStepTest, TextsRoundTripAndOnlyTheFiveNamesParse) {
    std::vector<std::string> texts;
    for (GuideStep step : kAllGuideSteps) {
        texts.emplace_back(guideStepText(step));
        EXPECT_EQ(parseGuideStep(guideStepText(step)), step);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"addFolder", "arrange", "convert", "shelf", "search"}));
    // Parsing is exact: no folding of case, no trimming of spaces, and no match for the empty
    // text.
    for (const char* other : {"AddFolder", "addfolder", "", " arrange", "arrange ", "finale"})
        EXPECT_FALSE(parseGuideStep(other)) << other;
}

// A guide and the values expected from it; no current step means that the guide is finished.
struct GuideCase {
    const char* name;
    WelcomeGuide guide;
    std::optional<GuideStep> current;
    double progress;
    int remaining;
};

TEST(WelcomeGuideTest, CurrentProgressAndRemaining) {
    // Shortens the rows below; arguments left out mean nothing skipped and not dismissed.
    auto done = [](Steps completed, Steps skipped = {}, bool dismissed = false) {
        return WelcomeGuide{std::move(completed), std::move(skipped), dismissed};
    };
    const GuideStep all[] = {GuideStep::addFolder, GuideStep::arrange, GuideStep::convert, GuideStep::shelf,
                             GuideStep::search};
    // Progress is the number of distinct steps in either set, divided by five. A step in both sets
    // counts once, giving 0.2 and 4 remaining. The current step is the first one in neither set,
    // so finishing search early still leaves addFolder current. Dismissing ends the guide without
    // touching the counts: progress stays 0 and 5 remain.
    const std::vector<GuideCase> cases = {
        {"new", WelcomeGuide{}, GuideStep::addFolder, 0.0, 5},
        {"two done", done({GuideStep::addFolder, GuideStep::arrange}), GuideStep::convert, 0.4, 3},
        {"out of order", done({GuideStep::search}), GuideStep::addFolder, 0.2, 4},
        {"dismissed new", done({}, {}, true), std::nullopt, 0.0, 5},
        {"all skipped", done({}, Steps(std::begin(all), std::end(all))), std::nullopt, 1.0, 0},
        {"one step in both sets", done({GuideStep::arrange}, {GuideStep::arrange}), GuideStep::addFolder, 0.2, 4},
        {"all done", done(Steps(std::begin(all), std::end(all))), std::nullopt, 1.0, 0},
    };
    for (const GuideCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.guide.current(), c.current);
        // Finished has to agree with the current step in every row, dismissed guides included.
        EXPECT_EQ(c.guide.isFinished(), !c.current.has_value());
        EXPECT_DOUBLE_EQ(c.guide.progress(), c.progress);
        EXPECT_EQ(c.guide.remaining(), c.remaining);
    }
}

TEST(WelcomeGuideTest, CompleteSkipAndDismiss) {
    WelcomeGuide guide;
    guide.skip(GuideStep::convert);
    // Kept to show that turning a skipped step into a completed one moves it between the sets
    // without counting it twice.
    const double skipped = guide.progress();
    guide.complete(GuideStep::convert);
    EXPECT_EQ(guide.completed, Steps{GuideStep::convert});
    EXPECT_TRUE(guide.skipped.empty());
    EXPECT_DOUBLE_EQ(guide.progress(), skipped);

    // Skipping a done step, or repeating either, changes nothing.
    const WelcomeGuide before = guide;
    // Completed wins over skipped: the step must not move back.
    guide.skip(GuideStep::convert);
    guide.complete(GuideStep::convert);
    EXPECT_EQ(guide, before);

    guide.dismiss();
    EXPECT_TRUE(guide.dismissed);
    // Dismissing sets the flag and keeps what was done so far.
    EXPECT_EQ(guide.completed, Steps{GuideStep::convert});
}

TEST(WelcomeGuideTest, WritesCompactArraysInStepOrderAndReadsBack) {
    // Search is given first on purpose; the output must follow step order, not the order of
    // insertion. The object's members come out in alphabetical order.
    WelcomeGuide guide{{GuideStep::search, GuideStep::addFolder}, {GuideStep::convert}, false};
    EXPECT_EQ(guide.encoded(), R"({"completed":["addFolder","search"],"dismissed":false,"skipped":["convert"]})");
    EXPECT_EQ(WelcomeGuide::decode(guide.encoded()), guide);
    EXPECT_EQ(WelcomeGuide::decode(WelcomeGuide{}.encoded()), WelcomeGuide{});
    WelcomeGuide dismissed{{}, {}, true};
    // The flag has to survive on its own, with both sets empty.
    EXPECT_EQ(WelcomeGuide::decode(dismissed.encoded()), dismissed);
    // Any member order reads the same.
    EXPECT_EQ(WelcomeGuide::decode(R"({"skipped":["convert"],"dismissed":false,"completed":["search","addFolder"]})"),
              guide);
}

TEST(WelcomeGuideTest, ReadingRules) {
    struct Case {
        const char* json;
        // No value means that decoding must refuse the text.
        std::optional<WelcomeGuide> expected;
    };
    const WelcomeGuide one{{GuideStep::addFolder}, {}, false};
    // Repeated steps collapse and unknown members are ignored, and a step may sit in both sets.
    // All three known members are required with their exact types, so 0, null or "false" will not
    // do for the flag. A single unknown step name rejects the whole guide instead of being
    // dropped. Cut-off JSON, an empty text and a byte that is not valid UTF-8 are rejected as
    // well.
    const std::vector<Case> cases = {
        {R"({"completed":["addFolder","addFolder"],"skipped":[],"dismissed":false})", one},
        {R"({"completed":["addFolder"],"skipped":[],"dismissed":false,"extra":[1,2],"version":3})", one},
        {R"({"completed":["arrange"],"skipped":["arrange"],"dismissed":false})",
         WelcomeGuide{{GuideStep::arrange}, {GuideStep::arrange}, false}},
        {R"({"completed":["addFolder"],"skipped":[]})", std::nullopt},
        {R"({"skipped":[],"dismissed":false})", std::nullopt},
        {R"({"completed":[],"dismissed":false})", std::nullopt},
        {R"({"completed":["addFolder","teleport"],"skipped":[],"dismissed":false})", std::nullopt},
        {R"({"completed":[],"skipped":[],"dismissed":0})", std::nullopt},
        {R"({"completed":[],"skipped":[],"dismissed":null})", std::nullopt},
        {R"({"completed":[],"skipped":[],"dismissed":"false"})", std::nullopt},
        {R"({"completed":"addFolder","skipped":[],"dismissed":false})", std::nullopt},
        {R"({"completed":null,"skipped":[],"dismissed":false})", std::nullopt},
        {R"({"completed":[1],"skipped":[],"dismissed":false})", std::nullopt},
        {R"({"completed":[["addFolder"]],"skipped":[],"dismissed":false})", std::nullopt},
        {R"(["addFolder"])", std::nullopt},
        {R"({"completed":[],"skipped":[],"dismissed":false)", std::nullopt},
        {"", std::nullopt},
        {"{\"completed\":[\"add\xff\"],\"skipped\":[],\"dismissed\":false}", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(WelcomeGuide::decode(c.json), c.expected);
    }
}

}  // namespace
}  // namespace tesselwick
