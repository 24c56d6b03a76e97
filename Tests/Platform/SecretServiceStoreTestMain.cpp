// Starts the private session bus with its keyring before anything reaches
// D-Bus, so every test of this program talks to it and never to the user's.
// Run as "--probe SERVICE ACCOUNT VALUE", the program instead tries the
// store once in whatever environment it was given and prints the outcome.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "Platform/PrivateSessionBus.h"
#include "Platform/SecretServiceStore.h"

namespace {

int probe(char** argv) {
    tesselwick::SecretServiceStore store(argv[2]);
    const auto read = store.read(argv[3]);
    std::cout << "read=" << read.value_or("<none>") << "\n";
    std::cout << "write=" << store.write(argv[4], argv[3]) << "\n";
    std::cout << "message=" << store.failureMessage() << "\n";
    std::cout << "remove=" << store.remove(argv[3]) << "\n";
    std::cout << "message=" << store.failureMessage() << "\n";
    return 0;
}

bool isListing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--probe") == 0) return probe(argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (isListing(argc, argv)) return RUN_ALL_TESTS();

    tesselwick::testing::TemporaryHome home;
    int result = 1;
    {
        tesselwick::testing::PrivateSessionBus bus(home, true);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        ::unsetenv("DISPLAY");
        result = RUN_ALL_TESTS();
        // The bus goes away next; that must not end this process.
        if (GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(connection, FALSE);
            g_object_unref(connection);
        }
        secret_service_disconnect();
    }
    return result;
}
