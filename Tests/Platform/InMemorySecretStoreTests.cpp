/*
 * Checks that an in-memory secret store removes a secret when an empty value is written, and that
 * while set unreachable it refuses writes and reads nothing, yet still holds the earlier value
 * once reachable again.
 */
#include <gtest/gtest.h>

#include "Platform/InMemorySecretStore.h"

namespace tesselwick {
namespace {

TEST(InMemorySecretStoreTest, EmptyValueRemovesAndUnreachableKeepsTheOldValue) {
    InMemorySecretStore store;
    EXPECT_TRUE(store.write("k1", "api-key"));
    EXPECT_EQ(store.read("api-key"), "k1");
    store.setUnreachable("no keyring");
    EXPECT_FALSE(store.write("k2", "api-key"));
    EXPECT_EQ(store.failureMessage(), "no keyring");
    EXPECT_EQ(store.read("api-key"), std::nullopt);
    store.setUnreachable(std::nullopt);
    EXPECT_EQ(store.read("api-key"), "k1");
    EXPECT_TRUE(store.write("", "api-key"));
    EXPECT_EQ(store.read("api-key"), std::nullopt);
    EXPECT_EQ(store.failureMessage(), "");
}

}  // namespace
}  // namespace tesselwick
