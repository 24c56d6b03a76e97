#include <string_view>

#include "Model/SystemLog.h"
#include "Shelf/Model/ShelfController.h"
#include "Shelf/Model/ShelfTexts.h"

namespace tesselwick {

namespace {

// Any program may hand us a URL: spaces, controls and other bytes outside
// printable ASCII are percent-encoded, so the log line cannot be forged.
std::string percentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char byte : text) {
        if (byte > 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

struct ShelfURL {
    std::string_view scheme, host, path;
};

// Read as written: the scheme before the first ":", then "//host/path"; no
// case folding, no decoding.
std::optional<ShelfURL> parse(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    ShelfURL parts{url.substr(0, colon), {}, {}};
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) return parts;
    rest.remove_prefix(2);
    std::size_t hostEnd = rest.find_first_of("/?#");
    parts.host = rest.substr(0, hostEnd);
    if (hostEnd == std::string_view::npos) return parts;
    rest = rest.substr(hostEnd);
    parts.path = rest.substr(0, rest.find_first_of("?#"));
    return parts;
}

}  // namespace

void ShelfController::handle(const std::string& url) {
    auto parts = parse(url);
    if (!parts || parts->scheme != "tesselwick" || parts->host != "shelf") return;
    if (services_.log) services_.log->write(ShelfTexts::kLogCategory, "Shelf URL " + percentEncoded(url));
    if (parts->path == "/show") {
        show(false);
    } else if (parts->path == "/peek") {
        show(true);
    } else if (parts->path == "/hide") {
        hide();
    } else {
        toggle();
    }
}

}  // namespace tesselwick
