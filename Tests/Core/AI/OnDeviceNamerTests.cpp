/*
 * Exercises OnDeviceNamer, which names file groups in batches of up to six through an
 * OnDeviceLanguageModel. FakeModel stands in for the model: it hands out numbered sessions,
 * records what each call receives and replies from a list of scripts in call order. The namer
 * first checks availability, then opens a session per batch, matches the answers to samples by
 * position and validates the names over all batches together. The tests follow that path and show
 * what happens when a batch fails or the model cannot be used.
 */
#include <gtest/gtest.h>

#include <functional>

#include "AI/ClusterNamingError.h"
#include "AI/OnDeviceNamer.h"

namespace tesselwick {
namespace {

using Reason = OnDeviceLanguageModel::UnavailableReason;

// A scripted model: each session answers one batch with the next script entry.
class FakeModel : public OnDeviceLanguageModel {
public:
    using Script = std::function<JSONValue(const std::string& prompt)>;

    // One respond call with the instructions of its session. The session number lets a test tell a
    // fresh session per batch from one that is reused.
    struct Call {
        std::string instructions;
        std::string prompt;
        JSONValue schema;
        bool includeSchema = false;
        double temperature = 0;
        int sessionNumber = 0;
    };

    Availability availableAs = Availability::available();
    // Indexed by the number of calls made on the model so far, not by session, so the entries must
    // be listed in batch order.
    std::vector<Script> scripts;
    // The port's methods are const and sessions hold a const reference to the model, so the
    // recording fields have to be mutable.
    mutable std::vector<Call> calls;
    mutable int sessions = 0;
    mutable int inFlight = 0;
    // Stays true once two calls have overlapped, so a test can read it after the run.
    mutable bool overlapped = false;

    Availability availability() const override { return availableAs; }

    std::unique_ptr<Session> session(const std::string& instructions) const override {
        // The counter is raised before it is passed on, so session numbers start at 1.
        return std::make_unique<FakeSession>(*this, instructions, ++sessions);
    }

private:
    class FakeSession : public Session {
    public:
        // The session refers to the model without owning it, so the model must outlive its
        // sessions.
        FakeSession(const FakeModel& model, std::string instructions, int number)
            : model_(model), instructions_(std::move(instructions)), number_(number) {}
        JSONValue respond(const std::string& prompt, const JSONValue& schema, bool includeSchema,
                          double temperature) override {
            // Must run before the increment below, or a call would count itself as an overlap.
            model_.overlapped = model_.overlapped || model_.inFlight > 0;
            ++model_.inFlight;
            // Recorded before the script runs, so a call that throws still uses up its script and
            // the next batch gets the following one.
            model_.calls.push_back({instructions_, prompt, schema, includeSchema, temperature, number_});
            const std::size_t index = model_.calls.size() - 1;
            // Lowers the counter on return and on a throw alike. Without it a failed batch would
            // leave inFlight at 1, and the next call would be reported as overlapping.
            struct Leave {
                int& count;
                ~Leave() { --count; }
            } leave{model_.inFlight};
            // A call past the last script fails with the same exception type as the scripted
            // failure, so it leaves its batch without names.
            if (index >= model_.scripts.size()) throw std::runtime_error("no script");
            return model_.scripts[index](prompt);
        }

    private:
        const FakeModel& model_;
        std::string instructions_;
        int number_;
    };
};

// The entries carry no id; their order is the sole link between an answer and its sample.
JSONValue answer(std::initializer_list<std::pair<const char*, const char*>> groups) {
    JSONValue::Array list;
    for (const auto& [name, suggestion] : groups) {
        list.push_back(JSONValue::object({{"name", name}, {"suggestion", suggestion}}));
    }
    return JSONValue::object({{"groups", list}});
}

std::vector<ClusterSample> samples(int count) {
    std::vector<ClusterSample> result;
    // No excerpts are set, so the prompt for a sample is just its group line and one file line.
    for (int i = 0; i < count; ++i) result.push_back({"group " + std::to_string(i), {"f" + std::to_string(i)}, {}});
    return result;
}

// Names "Name <position>" for each sample of a batch starting at `first`.
FakeModel::Script namesFrom(int first, int count) {
    // Captures by value, because the script runs long after first and count have gone out of
    // scope.
    return [=](const std::string&) {
        JSONValue::Array list;
        for (int i = 0; i < count; ++i) {
            list.push_back(JSONValue::object({{"name", "Name " + std::to_string(first + i)}, {"suggestion", ""}}));
        }
        return JSONValue::object({{"groups", list}});
    };
}

TEST(OnDeviceNamerTest, StatusFollowsTheModelsAvailability) {
    struct Case {
        std::optional<OnDeviceLanguageModel::Availability> availability;  // none: no model installed
        OnDeviceNamer::Status status;
    } cases[] = {
        {std::nullopt, OnDeviceNamer::Status::unsupported()},
        {OnDeviceLanguageModel::Availability::available(), OnDeviceNamer::Status::available()},
        {OnDeviceLanguageModel::Availability::unavailable(Reason::deviceNotEligible),
         OnDeviceNamer::Status::unsupported()},
        {OnDeviceLanguageModel::Availability::unavailable(Reason::notEnabled),
         OnDeviceNamer::Status::notReady("Turn on the on-device model in your system settings to use it for group names.")},
        {OnDeviceLanguageModel::Availability::unavailable(Reason::modelNotReady),
         OnDeviceNamer::Status::notReady("The on-device model is still getting ready. Try again later.")},
        {OnDeviceLanguageModel::Availability::unavailable(Reason::other),
         OnDeviceNamer::Status::notReady("The on-device model isn’t available right now.")},
    };
    for (const auto& c : cases) {
        FakeModel model;
        if (c.availability) model.availableAs = *c.availability;
        // An empty table entry becomes a null port, which the namer treats as a system without a
        // model.
        const OnDeviceLanguageModel* port = c.availability ? &model : nullptr;
        EXPECT_EQ(OnDeviceNamer::status(port), c.status);
        EXPECT_EQ(OnDeviceNamer::isAvailable(port), c.status == OnDeviceNamer::Status::available());
        // The rest of the loop expects a refusal, which does not apply to a usable model.
        if (c.status == OnDeviceNamer::Status::available()) continue;
        try {
            OnDeviceNamer::name(samples(2), port);
            ADD_FAILURE();
        } catch (const ClusterNamingError& error) {
            EXPECT_EQ(error.errorCase(), ClusterNamingError::Case::onDeviceUnavailable);
        }
        // The refusal has to come before a session is opened, not from a failed request.
        EXPECT_EQ(model.sessions, 0);
    }
}

TEST(OnDeviceNamerTest, ThisSystemHasNoModel) {
    EXPECT_EQ(OnDeviceNamer::status(), OnDeviceNamer::Status::unsupported());
    EXPECT_FALSE(OnDeviceNamer::isAvailable());
    // Even an empty list throws here, so availability is checked before the input is looked at.
    // With a usable model the same list gives an empty result.
    EXPECT_THROW(OnDeviceNamer::name({}), ClusterNamingError);
}

TEST(OnDeviceNamerTest, ThirteenSamplesMakeThreeBatchesInOrderEachInANewSession) {
    FakeModel model;
    // 13 samples split into 6, 6 and 1. The scripts number their names across the whole run, so a
    // batch put in the wrong place shows up in the comparison below.
    model.scripts = {namesFrom(0, 6), namesFrom(6, 6), namesFrom(12, 1)};
    const auto names = OnDeviceNamer::name(samples(13), &model);

    ASSERT_EQ(names.size(), 13u);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(names[i], (ClusterSuggestion{"Name " + std::to_string(i), std::nullopt}));
    ASSERT_EQ(model.calls.size(), 3u);
    EXPECT_EQ(model.sessions, 3);
    EXPECT_FALSE(model.overlapped);
    for (int i = 0; i < 3; ++i) {
        const auto& call = model.calls[i];
        EXPECT_EQ(call.sessionNumber, i + 1);
        EXPECT_EQ(call.instructions, OnDeviceNamer::instructions());
        EXPECT_EQ(call.schema, OnDeviceNamer::GroupNames::schema());
        EXPECT_TRUE(call.includeSchema);
        EXPECT_EQ(call.temperature, 0.2);
    }
    // The first group takes 36 characters, then a line feed and the start of the next one: no
    // empty line separates groups here. Numbering starts again at 1 in each batch, so group 6 of
    // the run is "Group 1" of the second prompt.
    EXPECT_EQ(model.calls[0].prompt.substr(0, 39), "Group 1 (current name: group 0)\n- f0\nGr");
    EXPECT_EQ(model.calls[1].prompt.substr(0, 31), "Group 1 (current name: group 6)");
    EXPECT_EQ(model.calls[2].prompt, "Group 1 (current name: group 12)\n- f12");
}

TEST(OnDeviceNamerTest, AFailingBatchLeavesOnlyItsOwnGroupsAbsent) {
    FakeModel model;
    model.scripts = {namesFrom(0, 6), [](const std::string&) -> JSONValue { throw std::runtime_error("busy"); },
                     namesFrom(12, 6)};
    const auto names = OnDeviceNamer::name(samples(18), &model);
    // The second batch covers positions 6 to 11, and its exception is swallowed, so the third
    // batch still runs and fills 12 to 17.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(names[i].has_value(), i < 6 || i >= 12) << i;

    // An answer of the wrong shape counts as a failed batch too.
    FakeModel badShape;
    // The list holds a number where an object is expected, so decoding fails and both groups stay
    // empty without an exception reaching the caller.
    badShape.scripts = {[](const std::string&) { return JSONValue::object({{"groups", JSONValue::array({1})}}); }};
    EXPECT_EQ(OnDeviceNamer::name(samples(2), &badShape), (ClusterSuggestions{std::nullopt, std::nullopt}));
}

TEST(OnDeviceNamerTest, AnswersAreTakenByPositionAndValidatedAcrossBatches) {
    FakeModel model;
    // The first batch has six samples but four answers, so positions 4 and 5 stay empty. The
    // second has two samples, 6 and 7, so its answers from the third on are dropped. Its
    // "invoices" is refused because the first batch already used "Invoices".
    model.scripts = {
        [](const std::string&) {
            return answer({{"Invoices.", ""}, {"Trip Photos", "Sort by date"}, {"", "x"}, {"Recipes", "  "}});
        },
        [](const std::string&) {
            return answer({{"invoices", "dup"}, {"Tax Forms", "Keep 7 years"}, {"A", ""}, {"B", ""}, {"C", ""},
                           {"D", ""}, {"Beyond Batch", ""}});
        },
    };
    const auto names = OnDeviceNamer::name(samples(8), &model);
    const ClusterSuggestions expected{
        ClusterSuggestion{"Invoices", std::nullopt},      ClusterSuggestion{"Trip Photos", "Sort by date"},
        std::nullopt,                                     ClusterSuggestion{"Recipes", std::nullopt},
        std::nullopt,                                     std::nullopt,
        std::nullopt,                                     ClusterSuggestion{"Tax Forms", "Keep 7 years"},
    };
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(OnDeviceNamer::name({}, &model).empty());
}

TEST(OnDeviceNamerTest, PromptListsTwelveNamesAndThreeExcerptsCutTo120Characters) {
    ClusterSample sample{"notes", {}, {}};
    for (int i = 0; i < 15; ++i) sample.fileNames.push_back(std::to_string(i).insert(0, "n").append(".txt"));
    // Builds strings of 130 equal letters, a different letter per excerpt, so the expected text
    // shows both which excerpts were taken and that 10 characters were cut.
    for (int i = 0; i < 5; ++i) sample.snippets.emplace_back(130, static_cast<char>('a' + i));
    const ClusterSample second{"empty", {}, {}};
    const std::vector<ClusterSample> batch{sample, second};

    std::string expected = "Group 1 (current name: notes)";
    for (int i = 0; i < 12; ++i) {
        expected += "\n- n";
        expected += std::to_string(i);
        expected += ".txt";
    }
    for (int i = 0; i < 3; ++i) expected += "\n  excerpt: " + std::string(120, static_cast<char>('a' + i));
    // A sample without files or excerpts still gets its group line, or later groups would shift
    // against the answers. The prompt ends without a line feed.
    expected += "\nGroup 2 (current name: empty)";
    EXPECT_EQ(OnDeviceNamer::prompt(batch), expected);
}

TEST(OnDeviceNamerTest, InstructionsAndSchemaDescriptionsAreExact) {
    EXPECT_EQ(OnDeviceNamer::instructions(),
              "You name groups of files on a person's spatial file board. For each group, in the same order, give a "
              "short, specific name of 2 to 4 words in Title Case that says what the files are about (a project, "
              "topic, or kind of document), not generic words like Files, Documents, Downloads, Misc, or Group. Also "
              "give one brief, practical tidy-up suggestion of at most 14 words, or an empty string if nothing useful "
              "comes to mind.");
    const JSONValue& schema = OnDeviceNamer::GroupNames::schema();
    // Looking up a key gives a pointer that is null when the key is absent, so these chained
    // dereferences need the whole path to exist.
    const JSONValue& groups = *(*schema["properties"])["groups"];
    EXPECT_EQ(*groups["description"], JSONValue("One entry per group, in the same order as the groups were listed"));
    const JSONValue& item = *(*groups["items"])["properties"];
    EXPECT_EQ(*(*item["name"])["description"], JSONValue("A specific 2 to 4 word Title Case name for the group"));
    EXPECT_EQ(*(*item["suggestion"])["description"],
              JSONValue("A brief tidy-up suggestion of at most 14 words, or an empty string"));
    EXPECT_EQ(schema["description"], nullptr);
    // The schema sets no upper limit on entries, so the namer itself has to discard surplus
    // answers.
    EXPECT_EQ(groups["maxItems"], nullptr);
}

}  // namespace
}  // namespace tesselwick
