#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Foundation/Rect.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// Writes one JSON object straight into text, byte for byte as JSONValue's
// encoder writes an object of the same members, without building the values
// first: for records written by the thousand. The encoder sorts keys, so
// members must be added in ascending byte order of their keys. Points, sizes,
// rectangles and UUIDs take their stored forms (see StoredJSON.h).
class JSONObjectWriter {
public:
    JSONObjectWriter();

    void text(std::string_view key, std::string_view value);
    // Throws JSONEncodeError for NaN or an infinity, as the encoder does.
    void number(std::string_view key, double value);
    void number(std::string_view key, std::uint64_t value);
    void boolean(std::string_view key, bool value);
    void uuid(std::string_view key, const UUID& id);
    void size(std::string_view key, Size size);
    void rect(std::string_view key, const Rect& rect);
    // Bytes as Base64 text.
    void bytes(std::string_view key, std::string_view bytes);

    // The closed object's text.
    std::string finish();

private:
    void key(std::string_view key);
    void pair(double first, double second);
    void number(double value);

    std::string out_;
    std::string_view lastKey_;
};

}  // namespace tesselwick
