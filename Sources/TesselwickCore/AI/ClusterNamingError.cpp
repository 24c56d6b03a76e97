/*
 * Builds the errors for a naming call that failed as a whole. The fixed cases take their message
 * from a table of texts, while an HTTP failure composes one from the status and the start of the
 * body.
 */
#include "AI/ClusterNamingError.h"

#include "Foundation/Characters.h"

namespace tesselwick {

namespace {

constexpr std::size_t kShownBodyCharacters = 200;

std::string messageOf(ClusterNamingError::Case errorCase) {
    switch (errorCase) {
        case ClusterNamingError::Case::notAllowed: return "AI naming is turned off in Settings.";
        case ClusterNamingError::Case::missingKey: return "Add an API key in Settings > AI.";
        case ClusterNamingError::Case::invalidResponse: return "The AI provider returned an unexpected answer.";
        case ClusterNamingError::Case::onDeviceUnavailable: return "The on-device model isn’t available on this computer.";
        // Yields an empty text, as this message needs a status and body; the two-argument
        // constructor uses httpMessage instead.
        case ClusterNamingError::Case::http: break;
    }
    return {};
}

std::string httpMessage(int status, const std::string& body) {
    return "The AI provider returned " + std::to_string(status) + ". " +
           std::string(Characters(body).prefix(kShownBodyCharacters));
}

}  // namespace

ClusterNamingError::ClusterNamingError(Case errorCase) : std::runtime_error(messageOf(errorCase)), case_(errorCase) {}

// The base class is initialised before the members, so the message is built from body before body
// is moved away.
ClusterNamingError::ClusterNamingError(int status, std::string body)
    : std::runtime_error(httpMessage(status, body)), case_(Case::http), status_(status), body_(std::move(body)) {}

ClusterNamingError ClusterNamingError::http(int status, std::string_view body) {
    // Repaired before construction, so the message and the stored body both come from valid UTF-8.
    return ClusterNamingError(status, validUTF8(body));
}

}  // namespace tesselwick
