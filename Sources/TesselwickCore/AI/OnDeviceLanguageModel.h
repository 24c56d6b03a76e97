#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Foundation/JSONValue.h"

namespace tesselwick {

// The system's on-device language model, as search-term expansion and the
// group namers use it. This system has none: system() is null, and every
// caller takes its fallback. Tests drive the callers through fakes.
class OnDeviceLanguageModel {
public:
    enum class UnavailableReason { deviceNotEligible, notEnabled, modelNotReady, other };

    // Available, or unavailable for a reason.
    struct Availability {
        std::optional<UnavailableReason> unavailableReason;

        static Availability available() { return {}; }
        static Availability unavailable(UnavailableReason reason) { return {reason}; }
        bool isAvailable() const { return !unavailableReason.has_value(); }
        friend bool operator==(const Availability&, const Availability&) = default;
    };

    // One conversation with fixed instructions and no tools.
    class Session {
    public:
        virtual ~Session() = default;
        // The answer shaped by the JSON schema `schema`. Throws on any failure,
        // cancellation included.
        virtual JSONValue respond(const std::string& prompt, const JSONValue& schema, bool includeSchemaInPrompt,
                                  double temperature) = 0;
    };

    virtual ~OnDeviceLanguageModel() = default;
    virtual Availability availability() const = 0;
    virtual std::unique_ptr<Session> session(const std::string& instructions) const = 0;

    // The system's default model; null where the system offers none.
    static std::shared_ptr<const OnDeviceLanguageModel> system();
};

}  // namespace tesselwick
