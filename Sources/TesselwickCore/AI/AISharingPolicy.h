#pragma once

#include "Foundation/JSONValue.h"

namespace tesselwick {

// What cloud naming may send. It has no defaults of its own: the settings
// supply them when nothing readable is stored.
struct AISharingPolicy {
    bool enabled = false;
    bool sendFileNames = false;
    bool sendSnippets = false;

    // No request of any kind goes to the cloud unless this holds.
    bool allowsRequests() const { return enabled && sendFileNames; }

    JSONValue json() const;
    // Throws JSONDecodeError unless all three keys are booleans.
    static AISharingPolicy fromJSON(const JSONValue& json);

    friend bool operator==(const AISharingPolicy&, const AISharingPolicy&) = default;
};

}  // namespace tesselwick
