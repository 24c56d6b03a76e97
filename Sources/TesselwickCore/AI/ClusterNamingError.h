#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tesselwick {

// Why a naming call failed as a whole; what() is the user-facing message.
class ClusterNamingError : public std::runtime_error {
public:
    enum class Case { http, notAllowed, missingKey, invalidResponse, onDeviceUnavailable };

    // `status` is 0 when the reply was not an HTTP response; `body` may hold any bytes.
    static ClusterNamingError http(int status, std::string_view body);
    static ClusterNamingError notAllowed() { return ClusterNamingError(Case::notAllowed); }
    static ClusterNamingError missingKey() { return ClusterNamingError(Case::missingKey); }
    static ClusterNamingError invalidResponse() { return ClusterNamingError(Case::invalidResponse); }
    static ClusterNamingError onDeviceUnavailable() { return ClusterNamingError(Case::onDeviceUnavailable); }

    Case errorCase() const { return case_; }
    int statusCode() const { return status_; }
    // The reply body as valid UTF-8, whole; the message shows its first 200 characters.
    const std::string& body() const { return body_; }

private:
    explicit ClusterNamingError(Case errorCase);
    ClusterNamingError(int status, std::string body);

    Case case_;
    int status_ = 0;
    std::string body_;
};

}  // namespace tesselwick
