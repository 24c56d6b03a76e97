/*
 * Tests how a spoken-style file search is widened with words from an on-device model.
 * QueryUnderstanding::expand sends queries of three or more words to the model, decodes the reply
 * and passes the terms through validate, which cleans them and appends the query's own words.
 * Short queries, an unavailable model, a failed request and a malformed reply end with the query's
 * own words alone. FakeModel counts sessions and requests, so a test can see how far a query got.
 * It sits in an unnamed namespace, which keeps it apart from the class of the same name in
 * OnDeviceNamerTests.cpp.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AI/QueryUnderstanding.h"
#include "AI/SearchTerms.h"

using namespace tesselwick;
using Terms = std::vector<std::string>;
using Reason = OnDeviceLanguageModel::UnavailableReason;

namespace {

// Records every request and answers with a fixed JSON value, or throws.
class FakeModel : public OnDeviceLanguageModel {
public:
    // One respond call as it arrived, joined with the instructions its session was opened with.
    struct Request {
        std::string instructions, prompt;
        JSONValue schema;
        bool includeSchemaInPrompt = false;
        double temperature = -1;
    };

    Availability status = Availability::available();
    std::optional<JSONValue> answer;  // none: the request throws
    // Counted apart from the requests, so a test can show that a session was not even opened.
    mutable int sessions = 0;
    mutable std::vector<Request> requests;

    Availability availability() const override { return status; }

    std::unique_ptr<Session> session(const std::string& instructions) const override {
        ++sessions;
        return std::make_unique<FakeSession>(*this, instructions);
    }

private:
    class FakeSession : public Session {
    public:
        // Keeps a reference, so the model must outlive the session; the answer is read when
        // respond runs.
        FakeSession(const FakeModel& model, std::string instructions)
            : model_(model), instructions_(std::move(instructions)) {}

        JSONValue respond(const std::string& prompt, const JSONValue& schema, bool includeSchemaInPrompt,
                          double temperature) override {
            // Recorded before the throw below, so a failed request still counts as one attempt.
            model_.requests.push_back({instructions_, prompt, schema, includeSchemaInPrompt, temperature});
            if (!model_.answer) throw std::runtime_error("The request was cancelled.");
            return *model_.answer;
        }

    private:
        const FakeModel& model_;
        std::string instructions_;
    };
};

// Builds the shape that SearchTerms::fromJSON accepts, an object with a list of strings under
// "terms".
JSONValue answerWith(const Terms& terms) {
    JSONValue::Array list;
    for (const auto& term : terms) list.emplace_back(term);
    return JSONValue::object({{"terms", list}});
}

// Six words, enough to reach the model; "from", "my" and "to" are filler, which leaves photos,
// trip and japan.
const std::string kTrip = "photos from my trip to japan";

}  // namespace

TEST(QueryUnderstandingTest, AsksTheModelExactlyOnce) {
    FakeModel model;
    model.answer = answerWith({"Temple", "sushi", "passport"});
    // Model terms come first, in their order and in lower case, followed by the query's own words.
    EXPECT_EQ(QueryUnderstanding::expand("  " + kTrip, &model),
              (Terms{"temple", "sushi", "passport", "photos", "trip", "japan"}));
    ASSERT_EQ(model.requests.size(), 1u);
    const FakeModel::Request& request = model.requests.front();
    EXPECT_EQ(request.instructions,
              "You help search a person's own files. Given what they are looking for, list 6 to 8 concrete words "
              "that would likely appear in the names or contents of matching files: specific topics, things, "
              "document types, and file kinds (for example screenshot, invoice, recipe, receipt). Prefer single "
              "lowercase words. Do not repeat the request's own words.");
    EXPECT_EQ(request.prompt, "  " + kTrip);  // as received
    EXPECT_TRUE(request.includeSchemaInPrompt);
    EXPECT_EQ(request.temperature, 0.0);
    const JSONValue* terms = (*request.schema["properties"])["terms"];
    // Stops the test before a null pointer is dereferenced below.
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(*(*terms)["description"], JSONValue("Up to 8 search terms likely found in matching file names or contents"));
    EXPECT_EQ(*(*terms)["maxItems"], JSONValue(8));
}

TEST(QueryUnderstandingTest, FallsBackToTheQuerysOwnWords) {
    const Terms own{"photos", "trip", "japan"};
    EXPECT_EQ(QueryUnderstanding::expand(kTrip, nullptr), own);  // no model on this system
    EXPECT_EQ(QueryUnderstanding::expand(kTrip), own);

    for (Reason reason : {Reason::deviceNotEligible, Reason::notEnabled, Reason::modelNotReady, Reason::other}) {
        FakeModel model;
        model.status = OnDeviceLanguageModel::Availability::unavailable(reason);
        // A usable answer is ready, so falling back can only be due to the availability.
        model.answer = answerWith({"temple"});
        EXPECT_EQ(QueryUnderstanding::expand(kTrip, &model), own);
        EXPECT_EQ(model.sessions, 0);
    }

    FakeModel failing;  // the request throws
    EXPECT_EQ(QueryUnderstanding::expand(kTrip, &failing), own);
    // A failed request is not tried again.
    EXPECT_EQ(failing.requests.size(), 1u);

    // Answers that are not the requested shape are failures too.
    for (const JSONValue& bad : {JSONValue("temple"), JSONValue::object({{"terms", "temple"}}),
                                 JSONValue::object({{"terms", JSONValue::array({"temple", 3})}}), JSONValue()}) {
        FakeModel model;
        // One wrong element spoils the whole answer: from the list of "temple" and 3, "temple" is
        // not rescued.
        model.answer = bad;
        EXPECT_EQ(QueryUnderstanding::expand(kTrip, &model), own) << bad.encoded();
    }
}

TEST(QueryUnderstandingTest, ShortQueriesNeverReachTheModel) {
    FakeModel model;
    model.answer = answerWith({"receipt"});
    EXPECT_FALSE(QueryUnderstanding::shouldExpand("tax invoice"));
    EXPECT_EQ(QueryUnderstanding::expand("tax invoice", &model), (Terms{"tax", "invoice"}));
    EXPECT_TRUE(model.requests.empty());
    // Spaces, tabs and line feeds all separate words, and those at the ends add none, so this
    // counts as three.
    EXPECT_TRUE(QueryUnderstanding::shouldExpand(" a\tb\nc "));
    EXPECT_FALSE(QueryUnderstanding::shouldExpand("   "));
}

TEST(QueryUnderstandingTest, ValidateCleansCandidates) {
    // Each row feeds candidate terms and a query to validate. An empty query shows the cleaning
    // alone, since it adds no words of its own.
    struct Row {
        Terms terms;
        std::string query;
        Terms expected;
    };
    // A singular counts as a repeat of its plural, even when it comes from the query: "invoices"
    // keeps out both the candidate and the query word "invoice". Yet "bus" and "buss" stay
    // separate. A term of 30 characters passes and one of 31 does not; "2024" is refused while "q3
    // report" stays. Both spellings of é compare equal, and an invalid byte becomes the
    // replacement character U+FFFD.
    const std::vector<Row> rows{
        {{"Invoices", "invoice", "receipt,"}, "invoice", {"invoices", "receipt"}},
        {{"last year tax forms", "tax return form"}, "", {"tax return form"}},
        {{"2024", "ab", std::string(31, 'x'), std::string(30, 'y'), "q3 report"}, "", {std::string(30, 'y'), "q3 report"}},
        {{"glass", "glasses", "bus", "buss"}, "", {"glass", "glasses", "bus", "buss"}},
        {{" \xE2\x80\x9CTemple!\xE2\x80\x9D\n", "\xC2\xBFsushi?"}, "", {"temple", "sushi"}},
        {{"Things", "files", "stuff."}, "", {}},
        {{"Caf\xC3\xA9s", "cafe\xCC\x81"}, "", {"caf\xC3\xA9s"}},
        {{"bad\xFF" "term"}, "", {"bad\xEF\xBF\xBD" "term"}},
        {{}, "show me all my files", {}},
        {{"  ", "", "..."}, "tax", {"tax"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(QueryUnderstanding::validate(row.terms, row.query), row.expected) << row.query;
    }
}

TEST(QueryUnderstandingTest, AtMostEightModelTermsAndTwelveInAll) {
    const Terms modelTerms{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india"};
    // Nine model terms are cut to eight, which drops "india". Four places remain of the twelve, so
    // of the five query words "november" is left out.
    const Terms kept = QueryUnderstanding::validate(modelTerms, "juliet kilo lima mike november");
    EXPECT_EQ(kept, (Terms{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "juliet", "kilo",
                           "lima", "mike"}));

    FakeModel model;
    model.answer = answerWith(modelTerms);
    // The query has five words, so it reaches the model, and the result obeys the same limits as a
    // direct call to validate.
    EXPECT_EQ(QueryUnderstanding::expand("juliet kilo lima mike november", &model), kept);
}

TEST(QueryUnderstandingTest, OwnTermsAddSingularOrPlural) {
    // A word ending in s also appears without it, and other words also appear with an s. The rule
    // is purely mechanical: "old" gives "olds" and "bus" gives "bu". These variants are not added
    // to the terms that expand returns.
    EXPECT_EQ(QueryUnderstanding::ownTerms("old invoices"),
              (std::unordered_set<std::string>{"old", "olds", "invoices", "invoice"}));
    EXPECT_EQ(QueryUnderstanding::ownTerms("glass bus"),
              (std::unordered_set<std::string>{"glass", "glas", "bus", "bu"}));
    EXPECT_TRUE(QueryUnderstanding::ownTerms("show me all my files").empty());
}

TEST(QueryUnderstandingTest, FillerWordsAndSchema) {
    // The exact size is pinned, so adding or removing a filler word means changing this number.
    EXPECT_EQ(QueryUnderstanding::fillerWords().size(), 54u);
    EXPECT_TRUE(QueryUnderstanding::fillerWords().contains("im"));
    // Decoding does no cleaning: single letters pass here, while validate refuses even "ab".
    const SearchTerms decoded = SearchTerms::fromJSON(answerWith({"a", "b"}));
    EXPECT_EQ(decoded.terms, (Terms{"a", "b"}));
    EXPECT_THROW(SearchTerms::fromJSON(JSONValue::object({})), JSONDecodeError);
}
