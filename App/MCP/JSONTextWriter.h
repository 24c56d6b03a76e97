#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesselwick {

// Writes one JSON object straight as text, byte for byte what JSONValue's
// encoder writes for the same value: for answers too large to build as values
// first (list_groups of a large board). Members must come in ascending key
// order, as the encoder sorts them.
class JSONTextWriter {
public:
    void text(std::string_view key, std::string_view value);
    void textOrNull(std::string_view key, const std::optional<std::string_view>& value);
    void number(std::string_view key, std::int64_t value);
    void boolean(std::string_view key, bool value);
    // A member holding an object ('{') or array ('['), whose members or
    // elements come next, up to close().
    void open(std::string_view key, char bracket);
    // An object as the next element of an open array.
    void openElement();
    void close(char bracket);
    // The closed object's text; a byte sequence that is not UTF-8 (a title may
    // hold one) becomes U+FFFD, as in JSONValue::jsonString.
    std::string finish();

private:
    void member(std::string_view key);

    std::string out_ = "{";
    bool first_ = true;
};

}  // namespace tesselwick
