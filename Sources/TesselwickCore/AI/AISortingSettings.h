#pragma once

#include <vector>

#include "AI/AISortRule.h"
#include "Foundation/JSONValue.h"

namespace tesselwick {

// A board's AI sorting settings, kept in its record under "aiSorting".
struct AISortingSettings {
    bool onlyInbox = false;
    std::vector<AISortRule> rules;

    JSONValue json() const;
    // Both keys are required; one unreadable rule fails the whole value.
    static AISortingSettings fromJSON(const JSONValue& json);

    friend bool operator==(const AISortingSettings&, const AISortingSettings&) = default;
};

}  // namespace tesselwick
