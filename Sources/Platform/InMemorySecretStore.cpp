/*
 * Holds values in a map under one mutex, and while an unreachable message is set, each operation
 * gives up before touching the map.
 */
#include "Platform/InMemorySecretStore.h"

namespace tesselwick {

std::optional<std::string> InMemorySecretStore::read(const std::string& account) {
    std::lock_guard lock(mutex_);
    // Leaves failureMessage_ alone; only write and remove set or clear it.
    if (unreachableMessage_) return std::nullopt;
    auto found = values_.find(account);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

bool InMemorySecretStore::write(const std::string& value, const std::string& account) {
    // Must come before the lock, since remove takes the same non-recursive mutex.
    if (value.empty()) return remove(account);
    std::lock_guard lock(mutex_);
    if (unreachableMessage_) {
        failureMessage_ = *unreachableMessage_;
        return false;
    }
    values_[account] = value;
    failureMessage_.clear();
    return true;
}

bool InMemorySecretStore::remove(const std::string& account) {
    std::lock_guard lock(mutex_);
    if (unreachableMessage_) {
        failureMessage_ = *unreachableMessage_;
        return false;
    }
    // Removing an account that isn't there also succeeds.
    values_.erase(account);
    failureMessage_.clear();
    return true;
}

std::string InMemorySecretStore::failureMessage() const {
    std::lock_guard lock(mutex_);
    return failureMessage_;
}

void InMemorySecretStore::setUnreachable(std::optional<std::string> message) {
    std::lock_guard lock(mutex_);
    // Stored values stay and can be read again once this is reset with nullopt.
    unreachableMessage_ = std::move(message);
}

}  // namespace tesselwick
