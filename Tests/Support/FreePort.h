#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace tesselwick::testing {

// A loopback port a server can take right after this returns. Candidates sit
// below the kernel's ephemeral range (32768 and up), where the outgoing
// connections of tests running beside this one would otherwise take the port
// between the check and the server's bind; each is proved free by binding it,
// not by failing to connect to it.
inline std::uint16_t freePort() {
    constexpr int first = 20000;
    constexpr int count = 12000;
    const int start = static_cast<int>(::getpid()) % count;
    for (int step = 0; step < count; ++step) {
        const auto port = static_cast<std::uint16_t>(first + (start + step * 7) % count);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) break;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                          ::listen(fd, 1) == 0;
        ::close(fd);
        if (free) return port;
    }
    throw std::runtime_error("no free loopback port");
}

}  // namespace tesselwick::testing
