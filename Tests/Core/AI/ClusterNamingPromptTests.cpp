/*
 * Checks the prompt text that asks a language model to name file groups, and the two steps that
 * turn its reply into names. ClusterNamingPrompt::build writes the prompt from samples and three
 * flags, parse cuts the JSON out of a reply and places its entries by group id, and
 * ClusterNameValidator::validate trims and filters proposals by position. Both parse and validate
 * return one optional ClusterSuggestion per requested group, so an empty slot means that the group
 * got no usable name. Prompts are compared as whole strings, so a change to wording or line breaks
 * in build must be repeated here.
 */
#include <gtest/gtest.h>

#include "AI/ClusterNameValidator.h"
#include "AI/ClusterNamingError.h"
#include "AI/ClusterNamingPrompt.h"

namespace tesselwick {
namespace {

using Proposal = ClusterNameValidator::Proposal;

// The closing empty line separates the instructions from the first group. The test without groups
// drops the last character, because that second line feed comes from the group that follows.
const std::string kInstructionLines =
    "You are naming groups of files on a user's spatial file map.\n"
    "For each group, give a short, specific name (2-4 words, Title Case, no emoji) and one brief, practical "
    "suggestion\n"
    "for organizing those files (max 14 words), or null if nothing useful comes to mind.\n"
    "Answer with JSON only: {\"groups\":[{\"id\":0,\"name\":\"...\",\"suggestion\":\"...\"}]}\n"
    "\n";

// Pieces appended one by one (g++ 12 misreports the bounds of chained `+` on short strings).
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    // The views may point at temporary strings in the caller's argument list, which die at the end
    // of that expression, so their bytes are copied into an owning string here.
    for (std::string_view piece : pieces) text.append(piece);
    return text;
}

// Counting starts at 0, so a shorter list is the beginning of a longer one: numbered("f", 20)
// equals the first 20 entries of numbered("f", 25).
std::vector<std::string> numbered(const std::string& stem, int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.push_back(stem + std::to_string(i));
    return texts;
}

TEST(ClusterNamingPromptTest, OneGroupWithNothingSharedIsInstructionsAndTheGroupLine) {
    // The sample carries a file name and an excerpt, and neither may appear because the last two
    // flags are false.
    const ClusterSample sample{"pdf invoices", {"a.pdf"}, {"text"}};
    EXPECT_EQ(ClusterNamingPrompt::build({sample}, {true, false, false}),
              kInstructionLines + "Group 0 (current name: pdf invoices)\n");
}

// The lines are joined with line feeds, so the empty last line leaves exactly one at the end.
TEST(ClusterNamingPromptTest, EndsWithOneLineFeed) {
    const std::string photos = ClusterNamingPrompt::build({{"Photos", {}, {}}}, {true, false, false});
    // The group line takes 31 bytes with its line feed and the instructions take 337, so one line
    // feed too many or too few breaks the sum.
    EXPECT_EQ(photos.size(), 368u);
    EXPECT_TRUE(photos.ends_with("(current name: Photos)\n"));
    EXPECT_FALSE(photos.ends_with("\n\n"));
}

TEST(ClusterNamingPromptTest, ListsTheFirst20NamesAndFirst5ExcerptsCutTo160Characters) {
    const std::string longExcerpt = joined({std::string(150, 'x'), "é", std::string(20, 'y')});  // 171 characters
    // Eight excerpts go in, the long one followed by s0 to s6. The limit of five leaves the long
    // one and s0 to s3.
    std::vector<std::string> snippets = numbered("s", 7);
    snippets.insert(snippets.begin(), longExcerpt);
    const ClusterSample sample{"taxes", numbered("f", 25), snippets};

    std::string expected = kInstructionLines + "Group 0 (current name: taxes)\n";
    for (const auto& name : numbered("f", 20)) expected += "- " + name + "\n";
    // The cut counts characters, not bytes: 150 x, one é and 9 y make 160, although é takes more
    // than one byte in UTF-8. A cut by bytes would keep fewer y.
    expected += joined({"  excerpt: ", std::string(150, 'x'), "é", std::string(9, 'y'), "\n"});
    for (const auto& snippet : numbered("s", 4)) expected += "  excerpt: " + snippet + "\n";
    EXPECT_EQ(ClusterNamingPrompt::build({sample}, {true, true, true}), expected);
}

TEST(ClusterNamingPromptTest, GroupsAreNumberedFromZeroAndExcerptsKeepTheirLineBreaks) {
    const std::vector<ClusterSample> samples{{"one", {"a.txt"}, {"line 1\nline 2"}}, {"two", {"b \"q\".txt"}, {}}};
    const std::string expected = kInstructionLines +
                                 "Group 0 (current name: one)\n- a.txt\n  excerpt: line 1\nline 2\n\n"
                                 "Group 1 (current name: two)\n- b \"q\".txt\n";
    EXPECT_EQ(ClusterNamingPrompt::build(samples, {true, true, true}), expected);
    // Turning off the first flag leaves the prompt unchanged; it has no influence on the text.
    EXPECT_EQ(ClusterNamingPrompt::build(samples, {false, true, true}), expected);
    // Without groups the text stops after the single line feed that ends the answer format line.
    EXPECT_EQ(ClusterNamingPrompt::build({}, {true, true, true}),
              kInstructionLines.substr(0, kInstructionLines.size() - 1));
}

TEST(ClusterNamingPromptTest, ParseReadsOnlyTheSpanBetweenTheOuterBraces) {
    const std::string answer =
        "Here are the names:\n```json\n{\"groups\":[{\"id\":1,\"name\":\"Tax Returns\",\"suggestion\":null},"
        "{\"id\":0,\"name\":\"Trip Photos\",\"suggestion\":\"Sort by date\",\"extra\":1}]}\n```\nDone.";
    // Entries are placed by id, not by their order in the reply: id 1 comes first there but lands
    // in slot 1. Nothing names id 2, so the third slot stays empty, and the unknown key "extra" is
    // ignored.
    const ClusterSuggestions expected{ClusterSuggestion{"Trip Photos", "Sort by date"},
                                      ClusterSuggestion{"Tax Returns", std::nullopt}, std::nullopt};
    EXPECT_EQ(ClusterNamingPrompt::parse(answer, 3), expected);
}

TEST(ClusterNamingPromptTest, ParseWithoutABraceSpanIsAnUnexpectedAnswer) {
    // The first case has both braces but in the wrong order, so finding one of each is not enough;
    // the opening one must come first.
    for (const char* answer : {"} no object {", "no braces at all", "", "{ only opening"}) {
        try {
            ClusterNamingPrompt::parse(answer, 1);
            // Reached only when parse returns normally, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << answer;
        } catch (const ClusterNamingError& error) {
            EXPECT_EQ(error.errorCase(), ClusterNamingError::Case::invalidResponse) << answer;
        }
    }
}

TEST(ClusterNamingPromptTest, ParsePassesOnDecodingErrorsOfTheSpan) {
    // Each text has a proper brace span, so the failure comes from decoding: a missing key, a
    // fractional or textual id, a suggestion or groups value of the wrong type, or broken JSON.
    // One bad entry fails the whole answer instead of being skipped.
    for (const char* answer : {
             R"({"answer":[]})",
             R"({"groups":[{"name":"No Id"}]})",
             R"({"groups":[{"id":0}]})",
             R"({"groups":[{"id":0.5,"name":"Half"}]})",
             R"({"groups":[{"id":"0","name":"Text Id"}]})",
             R"({"groups":[{"id":0,"name":"Bad","suggestion":3}]})",
             R"({"groups":{}})",
             R"({"groups":[}])",
         }) {
        EXPECT_THROW(ClusterNamingPrompt::parse(answer, 2), JSONDecodeError) << answer;
    }
}

TEST(ClusterNamingPromptTest, LaterEntriesForAnIdReplaceEarlierOnesAndUnknownIdsAreIgnored) {
    // With two groups the valid ids are 0 and 1, so 7 and -1 are dropped without an error. The id
    // 1.0 counts as 1 because it is whole, while 0.5 in the test above is a decoding error.
    const std::string answer = R"({"groups":[{"id":0,"name":"First"},{"id":0,"name":"Second"},)"
                               R"({"id":7,"name":"Seventh"},{"id":-1,"name":"Negative"},{"id":1.0,"name":"Whole"}]})";
    EXPECT_EQ(ClusterNamingPrompt::parse(answer, 2),
              (ClusterSuggestions{ClusterSuggestion{"Second", std::nullopt}, ClusterSuggestion{"Whole", std::nullopt}}));
    EXPECT_EQ(ClusterNamingPrompt::parse(R"({"groups":[{"id":2,"name":"Last"}]})", 3),
              (ClusterSuggestions{std::nullopt, std::nullopt, ClusterSuggestion{"Last", std::nullopt}}));
}

TEST(ClusterNameValidatorTest, NamesAreTrimmedAndCheckedInOrder) {
    // 39 letters plus é are 40 characters, the longest accepted length, though the string has more
    // than 40 bytes. One character more is refused, not shortened.
    const std::string forty = joined({std::string(39, 'a'), "é"});
    const std::string fortyOne = std::string(41, 'b');
    // Trimming comes before the checks: the line feed after Recipes is removed and the name
    // passes, but a line break between two words refuses it. Quotes, colons, full stops and
    // Unicode spaces go from the ends, while the dot inside "Version 2.0" stays. Digits alone are
    // no name.
    struct Case {
        std::string name;
        std::optional<std::string> accepted;
    } cases[] = {
        {"  \"Quarterly Reports.\"  ", "Quarterly Reports"},
        {":'Notes':", "Notes"},
        {"\tRecipes\n", "Recipes"},
        {"Version 2.0", "Version 2.0"},
        {"\u00A0Travel\u2003", "Travel"},
        {"2024", std::nullopt},
        {"... ", std::nullopt},
        {"", std::nullopt},
        {forty, forty},
        {fortyOne, std::nullopt},
        {"Two\nLines", std::nullopt},
        {"Two\r\nLines", std::nullopt},
        {"Straße", "Straße"},
    };
    for (const auto& c : cases) {
        const auto result = ClusterNameValidator::validate({Proposal{c.name, std::nullopt}}, 1);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0] ? std::optional(result[0]->name) : std::nullopt, c.accepted) << c.name;
    }
}

TEST(ClusterNameValidatorTest, DuplicatesInLowerCaseKeepOnlyTheFirstAcceptedName) {
    // The comparison uses the trimmed name in lower case, so "INVOICES." collides with "Invoices".
    // An e with a combining accent also equals É, yet the accepted name keeps its own bytes. A
    // later duplicate leaves its slot empty, so positions do not shift.
    const auto result = ClusterNameValidator::validate({Proposal{"2024", std::nullopt}, Proposal{"Invoices", "a"},
                                                        Proposal{"invoices", "b"}, Proposal{"INVOICES.", "c"},
                                                        Proposal{"Cafe\xCC\x81", "d"}, Proposal{"CAFÉ", "e"}},
                                                       6);
    const ClusterSuggestions expected{std::nullopt,
                                      ClusterSuggestion{"Invoices", "a"},
                                      std::nullopt,
                                      std::nullopt,
                                      ClusterSuggestion{"Cafe\xCC\x81", "d"},
                                      std::nullopt};
    EXPECT_EQ(result, expected);
}

TEST(ClusterNameValidatorTest, SuggestionsAreTrimmedNullBecomesAbsentAndLongOnesAreCut) {
    // The limit is 140 characters as a reader sees them: 139 s plus the emoji, whose skin tone is
    // a second code point. Counting code points would split the emoji from its tone.
    const std::string long200 = joined({std::string(139, 's'), "👍🏽", std::string(60, 't')});
    // The word null is recognized in either case and after trimming, but only when it is the whole
    // text, so "nullify duplicates" survives. Unlike names, suggestions keep their quotes and full
    // stop.
    struct Case {
        std::optional<std::string> suggestion;
        std::optional<std::string> kept;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"NULL", std::nullopt},
        {" null ", std::nullopt},
        {"    ", std::nullopt},
        {"\n", std::nullopt},
        {"  \"Keep quotes.\"  ", "\"Keep quotes.\""},
        {"nullify duplicates", "nullify duplicates"},
        {long200, joined({std::string(139, 's'), "👍🏽"})},
    };
    for (const auto& c : cases) {
        const auto result = ClusterNameValidator::validate({Proposal{"Name", c.suggestion}}, 1);
        ASSERT_TRUE(result[0].has_value());
        EXPECT_EQ(result[0]->suggestion, c.kept) << c.suggestion.value_or("(none)");
    }
}

TEST(ClusterNameValidatorTest, ResultHasExactlyCountEntries) {
    const std::vector<std::optional<Proposal>> three{Proposal{"A1", std::nullopt}, std::nullopt,
                                                     Proposal{"C3", std::nullopt}};
    // The count decides the size, not the number of proposals: with 2 the third proposal is
    // dropped, with 4 an empty slot is added. An empty proposal holds its place.
    EXPECT_EQ(ClusterNameValidator::validate(three, 2),
              (ClusterSuggestions{ClusterSuggestion{"A1", std::nullopt}, std::nullopt}));
    EXPECT_EQ(ClusterNameValidator::validate(three, 4),
              (ClusterSuggestions{ClusterSuggestion{"A1", std::nullopt}, std::nullopt,
                                  ClusterSuggestion{"C3", std::nullopt}, std::nullopt}));
    EXPECT_EQ(ClusterNamingPrompt::parse(R"({"groups":[{"id":1,"name":"Only One"}]})", 3).size(), 3u);
}

}  // namespace
}  // namespace tesselwick
