/*
 * Keeps one secret per account in the desktop's Secret Service through libsecret's blocking calls.
 * Each read, write or remove connects anew, does its work and records the outcome through
 * finish(), where an empty message stands for no failure. Items are found by the service and
 * account attributes together. A locked keyring is answered by one unlock and one more try when
 * writing or removing.
 */
#include "Platform/Keychain.h"

#include <libsecret/secret.h>

#include <memory>

#include "Foundation/TextOrder.h"

namespace tesselwick {

namespace {

// With no flags set, libsecret matches the schema name along with the attributes, so renaming the
// schema or an attribute would leave items already stored unfound.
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

// The deleters below release what GLib and libsecret hand over to the caller; unique_ptr does not
// call them for null.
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
struct ObjectListDeleter {
    // Drops the reference held on each item as well as the list's own nodes.
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

using Service = std::unique_ptr<SecretService, GObjectDeleter>;
using Error = std::unique_ptr<GError, ErrorDeleter>;
using Attributes = std::unique_ptr<GHashTable, TableDeleter>;
using ObjectList = std::unique_ptr<GList, ObjectListDeleter>;

// An error that means no Secret Service answers: no session bus, or no owner of the name.
bool isUnreachable(const GError* error) {
    // Error codes are numbered per domain, so a code means something only once its domain is
    // known.
    if (error->domain == G_IO_ERROR) return true;
    if (error->domain != G_DBUS_ERROR) return false;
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
    // Needs a non-null error. An unreachable service and a locked keyring get fixed texts;
    // anything else carries the library's own message.
    if (isUnreachable(error)) return std::string(Keychain::noSecretServiceMessage);
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
        return std::string(Keychain::lockedMessage);
    }
    return std::string("The keyring refused the change: ") + error->message;
}

Attributes attributesFor(const std::string& service, const std::string& account) {
    return Attributes(secret_attributes_build(&kSchema, "service", service.c_str(), "account", account.c_str(), nullptr));
}

// Every item of the account, locked ones included, without their secrets.
ObjectList items(SecretService* secretService, GHashTable* attributes, Error& error) {
    // An empty result is a null list, which a failed search returns too, so callers look at the
    // error first.
    GError* raw = nullptr;
    ObjectList found(secret_service_search_sync(secretService, &kSchema, attributes, SECRET_SEARCH_ALL, nullptr, &raw));
    error.reset(raw);
    return found;
}

// Asks the keyring to unlock `objects`, which may show the desktop's unlock prompt.
bool unlock(SecretService* secretService, GList* objects) {
    // The call returns how many objects were unlocked, so one out of several counts as success.
    // Its error is not kept: a failure is just false.
    return secret_service_unlock_sync(secretService, objects, nullptr, nullptr, nullptr) > 0;
}

bool unlockDefaultCollection(SecretService* secretService) {
    std::unique_ptr<SecretCollection, GObjectDeleter> collection(secret_collection_for_alias_sync(
        secretService, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr));
    if (!collection) return false;
    // A one-node list on the stack; the collection stays owned by the pointer above.
    GList single{collection.get(), nullptr, nullptr};
    return unlock(secretService, &single);
}

bool store(SecretService* secretService, GHashTable* attributes, const std::string& label, const std::string& value,
           Error& error) {
    // The size is passed along, so a value holding NUL bytes is stored whole.
    std::unique_ptr<SecretValue, ValueDeleter> secret(
        secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"));
    GError* raw = nullptr;
    // Replaces a matching item in place: a reader never finds the account empty.
    const bool stored = secret_service_store_sync(secretService, &kSchema, attributes, SECRET_COLLECTION_DEFAULT,
                                                  label.c_str(), secret.get(), nullptr, &raw);
    error.reset(raw);
    return stored;
}

Service connect(Error& error) {
    GError* raw = nullptr;
    // Opening the session here makes a failure to set up the transfer of secrets show at
    // connection time. A null service comes with an error, which messageFor relies on.
    Service secretService(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
    error.reset(raw);
    return secretService;
}

}  // namespace

Keychain::Keychain(std::string service) : service_(std::move(service)) {}

void Keychain::finish(std::string message) {
    // The lock lets failureMessage() be asked from one thread while another finishes an operation.
    std::lock_guard lock(mutex_);
    failureMessage_ = std::move(message);
}

std::string Keychain::failureMessage() const {
    std::lock_guard lock(mutex_);
    return failureMessage_;
}

std::optional<std::string> Keychain::read(const std::string& account) {
    Error error;
    const Service secretService = connect(error);
    if (!secretService) {
        finish(messageFor(error.get()));
        return std::nullopt;
    }
    GError* raw = nullptr;
    std::unique_ptr<SecretValue, ValueDeleter> secret(
        secret_service_lookup_sync(secretService.get(), &kSchema, attributesFor(service_, account).get(), nullptr, &raw));
    error.reset(raw);
    // A lookup that finds nothing sets no error. So nullopt with an empty message means no usable
    // secret was found, and nullopt with a message means the keyring failed.
    finish(error ? messageFor(error.get()) : std::string());
    if (!secret) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(secret.get(), &length);
    std::string text(bytes, length);
    // Bytes that are not UTF-8 are treated as a missing secret, with no failure message.
    if (!isValidUTF8(text)) return std::nullopt;
    return text;
}

bool Keychain::write(const std::string& value, const std::string& account) {
    // An empty value is never stored; writing one removes the account's item.
    if (value.empty()) return remove(account);
    Error error;
    const Service secretService = connect(error);
    if (!secretService) {
        finish(messageFor(error.get()));
        return false;
    }
    const Attributes attributes = attributesFor(service_, account);
    const std::string label = "Tesselwick: " + account;
    bool stored = store(secretService.get(), attributes.get(), label, value, error);
    // Just the locked error is worth a retry, and only after the default collection, where store()
    // puts items, has been unlocked. A second failure is reported with its own error.
    if (!stored && error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED &&
        unlockDefaultCollection(secretService.get())) {
        stored = store(secretService.get(), attributes.get(), label, value, error);
    }
    if (!stored) {
        // A store can fail without an error; the locked message then stands in.
        finish(error ? messageFor(error.get()) : std::string(lockedMessage));
        return false;
    }
    finish({});
    return true;
}

bool Keychain::remove(const std::string& account) {
    Error error;
    const Service secretService = connect(error);
    if (!secretService) {
        finish(messageFor(error.get()));
        return false;
    }
    const Attributes attributes = attributesFor(service_, account);
    // With one locked item, the first pass clears nothing, finds the item and unlocks it, and the
    // second pass clears it and finds none left. An account without items succeeds on the first
    // pass.
    for (int attempt = 0; attempt < 2; ++attempt) {
        GError* raw = nullptr;
        secret_service_clear_sync(secretService.get(), &kSchema, attributes.get(), nullptr, &raw);
        error.reset(raw);
        if (error) break;
        // Clearing skips locked items without a word, so only a search tells whether the key is gone.
        const ObjectList left = items(secretService.get(), attributes.get(), error);
        if (error) break;
        if (!left) {
            finish({});
            return true;
        }
        // The second pass does not ask to unlock again; items still left end the loop and are
        // reported as locked.
        if (attempt == 0 && !unlock(secretService.get(), left.get())) break;
    }
    finish(error ? messageFor(error.get()) : std::string(lockedMessage));
    return false;
}

}  // namespace tesselwick
