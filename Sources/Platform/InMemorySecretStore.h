#pragma once

#include <map>
#include <mutex>

#include "Platform/SecretStore.h"

namespace tesselwick {

// A secret store that keeps nothing on disk; for tests, and able to act
// unreachable so callers' failure paths can be exercised.
class InMemorySecretStore : public SecretStore {
public:
    std::optional<std::string> read(const std::string& account) override;
    bool write(const std::string& value, const std::string& account) override;
    bool remove(const std::string& account) override;
    std::string failureMessage() const override;

    // While set, reads find nothing and writes fail with this message.
    void setUnreachable(std::optional<std::string> message);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
    std::optional<std::string> unreachableMessage_;
    std::string failureMessage_;
};

}  // namespace tesselwick
