/*
 * Works out how far the user is through the first-run guide from two sets of steps and a dismissed
 * flag, and converts that record to and from JSON. The current step and the counts are computed on
 * demand from one test, whether a step is in either set, so completing or skipping a step has no
 * other state to update. Reading is all or nothing: one wrong type or unknown step name yields no
 * guide.
 */
#include "Onboarding/WelcomeGuide.h"

#include "Foundation/JSONValue.h"

namespace tesselwick {

namespace {

bool isThrough(const WelcomeGuide& guide, GuideStep step) {
    return guide.completed.contains(step) || guide.skipped.contains(step);
}

JSONValue stepArray(const std::set<GuideStep>& steps) {
    JSONValue::Array array;
    for (GuideStep step : kAllGuideSteps)
        if (steps.contains(step)) array.emplace_back(guideStepText(step));
    return array;
}

std::optional<std::set<GuideStep>> readSteps(const JSONValue* value) {
    if (!value || !value->arrayValue()) return std::nullopt;
    std::set<GuideStep> steps;
    for (const JSONValue& element : *value->arrayValue()) {
        const std::string* text = element.textValue();
        if (!text) return std::nullopt;
        auto step = parseGuideStep(*text);
        if (!step) return std::nullopt;
        // The set absorbs repeats, so a name listed twice is accepted and held once.
        steps.insert(*step);
    }
    return steps;
}

}  // namespace

std::optional<GuideStep> WelcomeGuide::current() const {
    if (dismissed) return std::nullopt;
    for (GuideStep step : kAllGuideSteps)
        if (!isThrough(*this, step)) return step;
    return std::nullopt;
}

double WelcomeGuide::progress() const {
    // With two steps completed and one skipped, remaining() is 2 and the result is (5 - 2) / 5 =
    // 0.6. Dismissing the guide does not change it.
    return static_cast<double>(kAllGuideSteps.size() - remaining()) / static_cast<double>(kAllGuideSteps.size());
}

int WelcomeGuide::remaining() const {
    int count = 0;
    for (GuideStep step : kAllGuideSteps)
        if (!isThrough(*this, step)) ++count;
    return count;
}

void WelcomeGuide::complete(GuideStep step) {
    completed.insert(step);
    // Together with the check in skip(), this keeps a step from entering both sets.
    skipped.erase(step);
}

void WelcomeGuide::skip(GuideStep step) {
    if (!completed.contains(step)) skipped.insert(step);
}

JSONValue WelcomeGuide::json() const {
    return JSONValue::object({{"completed", stepArray(completed)},
                              {"skipped", stepArray(skipped)},
                              {"dismissed", JSONValue(dismissed)}});
}

std::string WelcomeGuide::encoded() const { return json().encoded(); }

std::optional<WelcomeGuide> WelcomeGuide::fromJSON(const JSONValue& json) {
    if (!json.objectValue()) return std::nullopt;
    auto completed = readSteps(json["completed"]);
    auto skipped = readSteps(json["skipped"]);
    const JSONValue* dismissed = json["dismissed"];
    // The kind is checked here because boolValue() is dereferenced below.
    if (!completed || !skipped || !dismissed || dismissed->kind() != JSONValue::Kind::boolean) return std::nullopt;
    WelcomeGuide guide;
    guide.completed = std::move(*completed);
    guide.skipped = std::move(*skipped);
    guide.dismissed = *dismissed->boolValue();
    return guide;
}

std::optional<WelcomeGuide> WelcomeGuide::decode(std::string_view bytes) {
    // Malformed JSON gives the same answer as a well-formed value of the wrong shape.
    try {
        return fromJSON(JSONValue::decode(bytes));
    } catch (const JSONDecodeError&) {
        return std::nullopt;
    }
}

}  // namespace tesselwick
