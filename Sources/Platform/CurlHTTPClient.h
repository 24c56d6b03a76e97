#pragma once

#include <string_view>

#include "AI/HTTPClient.h"

namespace tesselwick {

// HTTPClient on libcurl: one easy handle per request, certificate and host
// checks on, no redirects followed. Plain HTTP goes only to a loopback address,
// so a key in a header never crosses the network unencrypted.
class CurlHTTPClient : public HTTPClient {
public:
    CurlHTTPClient();
    Response post(const Request& request) override;

    // HTTPS anywhere, or HTTP to 127.0.0.0/8, localhost or [::1].
    static bool isAllowedURL(std::string_view url);
};

}  // namespace tesselwick
