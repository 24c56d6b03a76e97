#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "Platform/SecretStore.h"

namespace tesselwick {

// Secrets in the desktop keyring over the Secret Service (libsecret): one item
// per service and account in the default collection. It never writes a file:
// with no keyring running, nothing is stored and write says why. Calls can block
// on an unlock prompt, so callers keep them off the main loop.
class SecretServiceStore : public SecretStore {
public:
    static constexpr std::string_view noSecretServiceMessage =
        "Tesselwick can’t reach a keyring (Secret Service), so the key isn’t saved. Start your desktop’s keyring "
        "and try again.";
    static constexpr std::string_view lockedMessage =
        "Your keyring is locked, so the key wasn’t changed. Unlock it and try again.";

    explicit SecretServiceStore(std::string service);

    const std::string& service() const { return service_; }

    std::optional<std::string> read(const std::string& account) override;
    // Replaces the item in place, so a failed write keeps the previous value.
    bool write(const std::string& value, const std::string& account) override;
    // True once no item is left for the account (a missing one counts as gone).
    bool remove(const std::string& account) override;
    std::string failureMessage() const override;

private:
    void finish(std::string message);
    // Notes the failure (empty for none) and tells whether there was none.
    bool succeeded(std::string failure);

    std::string service_;
    mutable std::mutex mutex_;
    std::string failureMessage_;
};

}  // namespace tesselwick
