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
    // Throws std::runtime_error when the connection fails.
    explicit TestClient(std::uint16_t port);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    void send(std::string_view bytes);
    void shutdownWrite();
    // Bytes until the server's end of stream; none when it stays open (or
    // resets) past the safety limit.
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
