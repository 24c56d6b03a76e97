#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesselwick {

// The reverse-DNS identifier of the app: the secret service name, and the
// name the desktop entry is installed under.
inline constexpr std::string_view kAppIdentifier = "org.tesselwick.Tesselwick";

// Secrets kept by account under one service fixed when the store is made.
// Calls may block (an unlock prompt), so callers keep them off the main loop.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    virtual std::optional<std::string> read(const std::string& account) = 0;
    // Replaces the account's value in one step; an empty value removes it.
    // False when nothing was stored; failureMessage() then says why.
    virtual bool write(const std::string& value, const std::string& account) = 0;
    virtual bool remove(const std::string& account) = 0;
    // The user-facing text of the last failed call, empty after a success.
    virtual std::string failureMessage() const = 0;
};

}  // namespace tesselwick
