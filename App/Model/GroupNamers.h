#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "AI/AISharingPolicy.h"
#include "AI/ClusterSample.h"
#include "AI/ClusterSuggestion.h"

namespace tesselwick {

// What the cloud namer is made of.
struct CloudNamerSetup {
    std::string apiKey;
    std::string model;

    friend bool operator==(const CloudNamerSetup&, const CloudNamerSetup&) = default;
};

// One naming call's answer: one optional suggestion per sample, in sample
// order, or the error that failed the whole call.
struct NamingOutcome {
    ClusterSuggestions suggestions;
    std::exception_ptr error;
};

// The group namers the settings choose from. The namers decide where their
// work runs; a completion may be called on any thread.
class GroupNamers {
public:
    using Completion = std::function<void(NamingOutcome)>;

    virtual ~GroupNamers() = default;

    // Whether the on-device model can be used now (never on this system).
    virtual bool onDeviceAvailable() const = 0;
    virtual void nameOnDevice(std::vector<ClusterSample> samples, Completion done) = 0;
    // Sends only what the policy allows.
    virtual void nameInCloud(const CloudNamerSetup& namer, std::vector<ClusterSample> samples,
                             const AISharingPolicy& policy, Completion done) = 0;
};

}  // namespace tesselwick
