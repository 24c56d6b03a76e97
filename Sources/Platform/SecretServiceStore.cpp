/*
 * Reads, writes and removes account secrets in the desktop keyring through libsecret's blocking
 * calls. An operation connects to the service, builds the attributes that identify the account and
 * runs one step, which returns an empty string or a failure message. That string replaces the
 * stored message, so a success clears an earlier failure. The mutex guards only the message, not
 * the keyring calls: when operations overlap, the last to finish decides what it says.
 */
#include "Platform/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <memory>

#include "Foundation/TextOrder.h"

namespace tesselwick {

namespace {

// With SECRET_SCHEMA_NONE the schema's name takes part in matching, so renaming it would leave
// stored items unfound. The null name ends the attribute list.
const SecretSchema kSchema = {
    "org.tesselwick.Tesselwick.Secret",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
struct TableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
// The search hands over both the list and a reference to each item, so both are released.
struct ObjectListDeleter {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

using Service = std::unique_ptr<SecretService, GObjectDeleter>;
using Error = std::unique_ptr<GError, ErrorDeleter>;
using Attributes = std::unique_ptr<GHashTable, TableDeleter>;
using ObjectList = std::unique_ptr<GList, ObjectListDeleter>;

// An error that means no Secret Service answers: no session bus, or no owner of the name.
bool isUnreachable(const GError* error) {
    // Counts whatever its code, unlike the bus errors below.
    if (error->domain == G_IO_ERROR) return true;
    if (error->domain != G_DBUS_ERROR) return false;
    // Only codes for an absent bus or service, or one that couldn't be started, count. Access
    // denied, for example, takes the default and keeps its own text in the message.
    switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND: return true;
        default: return false;
    }
}

std::string messageFor(const GError* error) {
    if (isUnreachable(error)) return std::string(SecretServiceStore::noSecretServiceMessage);
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
        return std::string(SecretServiceStore::lockedMessage);
    }
    return std::string("The keyring refused the change: ") + error->message;
}

Attributes attributesFor(const std::string& service, const std::string& account) {
    return Attributes(secret_attributes_build(&kSchema, "service", service.c_str(), "account", account.c_str(), nullptr));
}

// Every item of the account, locked ones included, without their secrets.
ObjectList items(SecretService* secretService, GHashTable* attributes, Error& error) {
    GError* raw = nullptr;
    // Without SECRET_SEARCH_ALL only one match would come back. No unlock flag is given, so
    // searching shows no prompt.
    ObjectList found(secret_service_search_sync(secretService, &kSchema, attributes, SECRET_SEARCH_ALL, nullptr, &raw));
    // No match and a failure both give a null list; only the error tells them apart.
    error.reset(raw);
    return found;
}

// Asks the keyring to unlock `objects`, which may show the desktop's unlock prompt.
bool unlock(SecretService* secretService, GList* objects) {
    // The call returns how many objects it unlocked, so one of several is enough for true.
    return secret_service_unlock_sync(secretService, objects, nullptr, nullptr, nullptr) > 0;
}

bool unlockDefaultCollection(SecretService* secretService) {
    std::unique_ptr<SecretCollection, GObjectDeleter> collection(secret_collection_for_alias_sync(
        secretService, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr));
    if (!collection) return false;
    // A one-node list on the stack; the collection still belongs to `collection`, so the list must
    // not be freed.
    GList single{collection.get(), nullptr, nullptr};
    return unlock(secretService, &single);
}

bool store(SecretService* secretService, GHashTable* attributes, const std::string& label, const std::string& value,
           Error& error) {
    // The size is passed along, so a zero byte inside the value doesn't cut it short.
    std::unique_ptr<SecretValue, ValueDeleter> secret(
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"));
    GError* raw = nullptr;
    // Replaces a matching item in place: a reader never finds the account empty.
    const bool stored = secret_service_store_sync(secretService, &kSchema, attributes, SECRET_COLLECTION_DEFAULT,
                                                  label.c_str(), secret.get(), nullptr, &raw);
    // On a retry this replaces the first attempt's error, so the message describes the latest one.
    error.reset(raw);
    return stored;
}

Service connect(Error& error) {
    GError* raw = nullptr;
    Service secretService(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
    error.reset(raw);
    return secretService;
}

// The item stored or replaced in place; the failure's message, or empty.
std::string storeItem(SecretService* secretService, GHashTable* attributes, const std::string& label,
                      const std::string& value) {
    Error error;
    bool stored = store(secretService, attributes, label, value, error);
    // Retried once, and only when the keyring was locked and the default collection could be
    // unlocked. If the user declines the prompt, the first error stands and gives the locked
    // message.
    if (!stored && error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED &&
        unlockDefaultCollection(secretService)) {
        stored = store(secretService, attributes, label, value, error);
    }
    if (stored) return {};
    return error ? messageFor(error.get()) : std::string(SecretServiceStore::lockedMessage);
}

// Every item of the account gone; the failure's message, or empty.
std::string removeItems(SecretService* secretService, GHashTable* attributes) {
    Error error;
    // A locked item takes two rounds: the first clear skips it, the search finds it and the unlock
    // succeeds, then the second clear deletes it and the search comes back empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        GError* raw = nullptr;
        secret_service_clear_sync(secretService, &kSchema, attributes, nullptr, &raw);
        error.reset(raw);
        if (error) break;
        // Clearing skips locked items without a word, so only a search tells whether the key is gone.
        const ObjectList left = items(secretService, attributes, error);
        if (error) break;
        if (!left) return {};
        // Unlocking is asked for only in the first round, as no clear would follow a prompt in the
        // second. Items still left then end the loop without an error, which reads as locked.
        if (attempt == 0 && !unlock(secretService, left.get())) break;
    }
    return error ? messageFor(error.get()) : std::string(SecretServiceStore::lockedMessage);
}

// The stored text when there is one in UTF-8; the failure's message, or empty.
std::string lookUp(SecretService* secretService, GHashTable* attributes, std::optional<std::string>& text) {
    GError* raw = nullptr;
    std::unique_ptr<SecretValue, ValueDeleter> secret(
        secret_service_lookup_sync(secretService, &kSchema, attributes, nullptr, &raw));
    const Error error(raw);
    if (error) return messageFor(error.get());
    // An account without an item is no failure: the message stays empty and `text` unset.
    if (!secret) return {};
    gsize length = 0;
    const gchar* bytes = secret_value_get(secret.get(), &length);
    // Copied by length while `secret` still owns the bytes.
    std::string stored(bytes, length);
    if (isValidUTF8(stored)) text = std::move(stored);
    return {};
}

// Runs `body` on the account's items with the keyring's service; the failure's message, or empty.
template <typename Body>
std::string onAccount(const std::string& service, const std::string& account, Body&& body) {
    Error error;
    const Service secretService = connect(error);
    if (!secretService) return messageFor(error.get());
    const Attributes attributes = attributesFor(service, account);
    // The pointers are released when this returns, so `body` must not keep them.
    return body(secretService.get(), attributes.get());
}

}  // namespace

SecretServiceStore::SecretServiceStore(std::string service) : service_(std::move(service)) {}

void SecretServiceStore::finish(std::string message) {
    std::lock_guard lock(mutex_);
    failureMessage_ = std::move(message);
}

std::string SecretServiceStore::failureMessage() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so another thread's `finish` can't change it while the
    // caller reads it.
    return failureMessage_;
}

// No text can mean a missing item, bytes that aren't UTF-8 or a failure; only the last leaves a
// message.
std::optional<std::string> SecretServiceStore::read(const std::string& account) {
    std::optional<std::string> text;
    finish(onAccount(service_, account, [&](SecretService* secretService, GHashTable* attributes) {
        return lookUp(secretService, attributes, text);
    }));
    return text;
}

bool SecretServiceStore::write(const std::string& value, const std::string& account) {
    // An empty value is never stored: it removes the account's items instead.
    if (value.empty()) return remove(account);
    const std::string label = "Tesselwick: " + account;
    return succeeded(onAccount(service_, account, [&](SecretService* secretService, GHashTable* attributes) {
        return storeItem(secretService, attributes, label, value);
    }));
}

// Removing an account that has no items succeeds, since the search after the clear finds nothing
// left.
bool SecretServiceStore::remove(const std::string& account) { return succeeded(onAccount(service_, account, removeItems)); }

bool SecretServiceStore::succeeded(std::string failure) {
    // Read before the move below, which leaves `failure` with unspecified contents.
    const bool success = failure.empty();
    finish(std::move(failure));
    return success;
}

}  // namespace tesselwick
