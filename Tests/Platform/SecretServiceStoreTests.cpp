#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>

#include "Platform/PrivateSessionBus.h"
#include "Platform/SecretServiceStore.h"

namespace tesselwick {
namespace {

using testing::PrivateSessionBus;
using testing::runProgram;
using testing::TemporaryHome;

struct StoredItem {
    std::string label;
    std::map<std::string, std::string> attributes;
};

// What the keyring holds for a service and account, read beside the store.
std::vector<StoredItem> storedItems(const std::string& service, const std::string& account) {
    SecretService* secretService = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    GHashTable* query = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(query, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(query, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    GList* items = secret_service_search_sync(secretService, nullptr, query, SECRET_SEARCH_ALL, nullptr, nullptr);
    std::vector<StoredItem> stored;
    for (GList* node = items; node != nullptr; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        StoredItem entry;
        gchar* label = secret_item_get_label(item);
        entry.label = label;
        g_free(label);
        GHashTable* attributes = secret_item_get_attributes(item);
        GHashTableIter iterator;
        gpointer key, value;
        g_hash_table_iter_init(&iterator, attributes);
        while (g_hash_table_iter_next(&iterator, &key, &value)) {
            entry.attributes[static_cast<const char*>(key)] = static_cast<const char*>(value);
        }
        g_hash_table_unref(attributes);
        stored.push_back(entry);
    }
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(query);
    g_object_unref(secretService);
    return stored;
}

void lockDefaultCollection() {
    SecretService* secretService = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    SecretCollection* collection = secret_collection_for_alias_sync(secretService, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, nullptr);
    ASSERT_NE(collection, nullptr);
    GList single{collection, nullptr, nullptr};
    EXPECT_EQ(secret_service_lock_sync(secretService, &single, nullptr, nullptr, nullptr), 1);
    g_object_unref(collection);
    g_object_unref(secretService);
}

GVariant* bytes(std::string_view text) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
}

// Unlocks the login collection with its password through the keyring daemon's
// own interface, since nobody answers an unlock prompt here.
bool unlockWithPassword() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* opened = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
        g_variant_new("(sv)", "plain", g_variant_new_string("")), G_VARIANT_TYPE("(vo)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr);
    if (opened == nullptr) return false;
    const gchar* session = nullptr;
    g_variant_get(opened, "(v&o)", nullptr, &session);
    GVariant* secret = g_variant_new("(o@ay@ays)", session, bytes(""), bytes(PrivateSessionBus::kKeyringPassword),
                                     "text/plain");
    GError* error = nullptr;
    GVariant* unlocked = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
        g_variant_new("(o@(oayays))", "/org/freedesktop/secrets/collection/login", secret), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (unlocked) g_variant_unref(unlocked);
    if (error) g_error_free(error);
    g_variant_unref(opened);
    g_object_unref(bus);
    return unlocked != nullptr;
}

// A service name of this test's own, so tests never see each other's items.
std::string serviceFor(const std::string& test) { return "org.tesselwick.Tests." + test; }

TEST(SecretServiceStoreTest, WritesReadsReplacesAndRemovesByAccount) {
    SecretServiceStore store(serviceFor("basics"));
    EXPECT_EQ(store.read("anthropic-api-key"), std::nullopt);
    EXPECT_EQ(store.failureMessage(), "");

    EXPECT_TRUE(store.write("first", "anthropic-api-key"));
    EXPECT_TRUE(store.write("second", "anthropic-api-key"));
    EXPECT_EQ(store.read("anthropic-api-key"), "second");
    const auto items = storedItems(store.service(), "anthropic-api-key");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].label, "Tesselwick: anthropic-api-key");
    EXPECT_EQ(items[0].attributes.at("service"), store.service());
    EXPECT_EQ(items[0].attributes.at("account"), "anthropic-api-key");

    EXPECT_TRUE(store.write("", "anthropic-api-key"));
    EXPECT_EQ(store.read("anthropic-api-key"), std::nullopt);
    EXPECT_TRUE(storedItems(store.service(), "anthropic-api-key").empty());
    EXPECT_TRUE(store.remove("never-written"));
    EXPECT_TRUE(store.write("", "never-written"));
    EXPECT_EQ(store.failureMessage(), "");
}

TEST(SecretServiceStoreTest, TextsRoundTripUnchanged) {
    SecretServiceStore store(serviceFor("texts"));
    for (const std::string value : {"pässwörd-🔑", "sk-ant-api03-AbC_dEf-123", " spaced ", "line\nbreak", "x"}) {
        ASSERT_TRUE(store.write(value, "mcp-token")) << value;
        EXPECT_EQ(store.read("mcp-token"), value);
    }
}

TEST(SecretServiceStoreTest, ServicesAndAccountsKeepTheirOwnItems) {
    SecretServiceStore first(serviceFor("first")), second(serviceFor("second"));
    ASSERT_TRUE(first.write("one", "mcp-token"));
    ASSERT_TRUE(second.write("two", "mcp-token"));
    ASSERT_TRUE(first.write("key", "anthropic-api-key"));
    EXPECT_EQ(first.read("mcp-token"), "one");
    EXPECT_EQ(second.read("mcp-token"), "two");
    EXPECT_EQ(second.read("anthropic-api-key"), std::nullopt);
    EXPECT_TRUE(first.remove("mcp-token"));
    EXPECT_EQ(first.read("mcp-token"), std::nullopt);
    EXPECT_EQ(first.read("anthropic-api-key"), "key");
    EXPECT_EQ(second.read("mcp-token"), "two");
}

TEST(SecretServiceStoreTest, ALockedKeyringKeepsTheStoredValue) {
    SecretServiceStore store(serviceFor("locked"));
    ASSERT_TRUE(store.write("first", "anthropic-api-key"));
    lockDefaultCollection();

    // Nobody answers the unlock prompt here, so both changes fail.
    EXPECT_FALSE(store.write("second", "anthropic-api-key"));
    EXPECT_EQ(store.failureMessage(), SecretServiceStore::lockedMessage);
    EXPECT_FALSE(store.write("", "anthropic-api-key"));
    EXPECT_EQ(store.failureMessage(), SecretServiceStore::lockedMessage);
    EXPECT_EQ(storedItems(store.service(), "anthropic-api-key").size(), 1u);

    ASSERT_TRUE(unlockWithPassword());
    EXPECT_EQ(store.read("anthropic-api-key"), "first");
}

// The outcome of one read, write and remove in a child process with `environment`.
std::string probe(const std::map<std::string, std::string>& environment) {
    return runProgram({"/proc/self/exe", "--probe", serviceFor("probe"), "anthropic-api-key", "sk-secret"}, environment)
        .output;
}

// Files written below the home, apart from the private bus's own configuration.
std::vector<std::filesystem::path> filesWritten(const TemporaryHome& home) {
    std::vector<std::filesystem::path> written;
    for (const auto& file : home.files()) {
        if (file.parent_path() != home.path() / "bus" && file.parent_path() != home.path() / "bus/services") {
            written.push_back(file);
        }
    }
    return written;
}

TEST(SecretServiceStoreTest, WithoutASecretServiceNothingIsStoredAnywhere) {
    const std::string message(SecretServiceStore::noSecretServiceMessage);
    const std::string expected =
        "read=<none>\nwrite=0\nmessage=" + message + "\nremove=0\nmessage=" + message + "\n";
    enum class Setting { missingSocket, nobodyOwnsTheName, noBusAtAll };
    for (Setting setting : {Setting::missingSocket, Setting::nobodyOwnsTheName, Setting::noBusAtAll}) {
        TemporaryHome home;
        std::string output;
        if (setting == Setting::nobodyOwnsTheName) {
            const PrivateSessionBus emptyBus(home, false);
            output = probe(emptyBus.environment());
        } else {
            auto environment = home.environment();
            if (setting == Setting::missingSocket) {
                environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home.path() / "no-such-socket").string();
            }
            output = probe(environment);
        }
        EXPECT_EQ(output, expected) << static_cast<int>(setting);
        EXPECT_TRUE(filesWritten(home).empty()) << static_cast<int>(setting);
    }
}

}  // namespace
}  // namespace tesselwick
