// A blocking TCP client for the service's tests: connects to 127.0.0.1,
// sends, half-closes and reads until the server closes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesselwick::testing {

class TestClient {
public:
    // How long a read waits for a byte. `guarded`: ten seconds, a guard
    // against a fault that leaves the connection open, for answers that come
    // at once. `untilClosed`: as long as the server keeps the connection, for
    // answers whose making takes as long as the machine is busy; the test
    // runner's own timeout stands guard.
    enum class Patience { guarded, untilClosed };

    // Throws std::runtime_error when the connection fails.
    explicit TestClient(std::uint16_t port, Patience patience = Patience::guarded);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    void send(std::string_view bytes);
    void shutdownWrite();
    // Bytes until the server's end of stream; none when it resets, or stays
    // open past the guard.
    std::optional<std::string> readToEnd();
    // The bytes that are available within a short wait, at least one.
    std::string readSome();
    void close();

    // A request to the endpoint with the token and the port's host header.
    static std::string post(std::uint16_t port, std::string_view token, std::string_view body,
                            std::string_view extraHeaders = {});

private:
    int fd_ = -1;
};

// The status code of a serialized response ("HTTP/1.1 401 ..."), 0 if none.
int statusOf(std::string_view response);
// The body after the blank line.
std::string bodyOf(std::string_view response);

}  // namespace tesselwick::testing
