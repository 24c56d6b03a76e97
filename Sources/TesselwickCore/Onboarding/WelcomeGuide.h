#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Onboarding/GuideStep.h"

namespace tesselwick {

class JSONValue;

// The user's progress through the first-run guide. A record read from
// storage may hold a step in both sets; the counts then take it once.
struct WelcomeGuide {
    std::set<GuideStep> completed;
    std::set<GuideStep> skipped;
    bool dismissed = false;

    // The first step in neither set; none once dismissed or when all are through.
    std::optional<GuideStep> current() const;
    bool isFinished() const { return !current(); }
    // Steps done or passed over, out of five.
    double progress() const;
    int remaining() const;

    // Done; a passed-over step that is done later counts as done.
    void complete(GuideStep step);
    // Passed over, unless already done.
    void skip(GuideStep step);
    void dismiss() { dismissed = true; }

    // {"completed":[…],"skipped":[…],"dismissed":false}, arrays in step order.
    JSONValue json() const;
    std::string encoded() const;
    // All three keys with their exact JSON types and only the five step
    // names; anything else reads as none. Other keys are ignored.
    static std::optional<WelcomeGuide> fromJSON(const JSONValue& json);
    static std::optional<WelcomeGuide> decode(std::string_view bytes);

    friend bool operator==(const WelcomeGuide&, const WelcomeGuide&) = default;
};

}  // namespace tesselwick
