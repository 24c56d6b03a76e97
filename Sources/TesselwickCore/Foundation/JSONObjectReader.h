#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/JSONValue.h"
#include "Foundation/Rect.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// Reads the members of one stored JSON object. Required members throw
// JSONDecodeError when missing or of the wrong form; optional members read a
// missing key or null as absent but still throw on the wrong form. Messages
// name the type being read and the key.
class JSONObjectReader {
public:
    // Throws unless `value` is an object.
    JSONObjectReader(const JSONValue& value, std::string_view typeName);

    const JSONValue& required(std::string_view key) const;
    // nullptr when the key is missing or null.
    const JSONValue* optional(std::string_view key) const;

    double number(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::string text(std::string_view key) const;
    UUID uuid(std::string_view key) const;
    Point point(std::string_view key) const;
    Rect rect(std::string_view key) const;

    std::optional<double> optionalNumber(std::string_view key) const;
    std::optional<bool> optionalBoolean(std::string_view key) const;
    std::optional<std::string> optionalText(std::string_view key) const;
    std::optional<std::uint64_t> optionalUInt64(std::string_view key) const;
    std::optional<UUID> optionalUUID(std::string_view key) const;
    std::optional<Size> optionalSize(std::string_view key) const;
    // Base64 text decoded to bytes.
    std::optional<std::string> optionalBytes(std::string_view key) const;

    [[noreturn]] void fail(std::string_view key, std::string_view problem) const;

private:
    std::string describe(std::string_view key) const;
    double numberOf(const JSONValue& value, std::string_view key) const;
    bool booleanOf(const JSONValue& value, std::string_view key) const;
    std::string textOf(const JSONValue& value, std::string_view key) const;

    const JSONValue& value_;
    std::string typeName_;
};

}  // namespace tesselwick
