#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Foundation/JSONValue.h"
#include "Foundation/UUID.h"

namespace tesselwick::storedjson {

// Readers for the stored JSON records. A required key that is missing or of the
// wrong kind throws JSONDecodeError; an optional key that is missing or null
// reads as absent, and one present but unreadable still throws.

const JSONValue& required(const JSONValue& object, std::string_view key);
// The value of an optional key, or nullptr when it is missing or null.
const JSONValue* optional(const JSONValue& object, std::string_view key);

std::string requiredText(const JSONValue& object, std::string_view key);
bool requiredBool(const JSONValue& object, std::string_view key);
double requiredNumber(const JSONValue& object, std::string_view key);
std::int64_t requiredInt64(const JSONValue& object, std::string_view key);
UUID requiredUUID(const JSONValue& object, std::string_view key);
const JSONValue::Array& requiredArray(const JSONValue& object, std::string_view key);

UUID uuidFrom(const JSONValue& value, std::string_view key);
std::optional<UUID> optionalUUID(const JSONValue& object, std::string_view key);

}  // namespace tesselwick::storedjson
