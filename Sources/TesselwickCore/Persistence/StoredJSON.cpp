/*
 * Reads typed values out of a parsed JSON object by key and throws JSONDecodeError on a mismatch.
 * The required readers fetch the value through required() and then ask it for one type, which
 * yields nothing if the kind is wrong. optionalUUID fetches through optional() instead, and shares
 * its parsing with requiredUUID.
 */
#include "Persistence/StoredJSON.h"

#include <cmath>

namespace tesselwick::storedjson {

namespace {

// Never returns, so callers may dereference the checked value straight after the test.
[[noreturn]] void invalid(std::string_view key, std::string_view what) {
    throw JSONDecodeError("\"" + std::string(key) + "\" " + std::string(what));
}

}  // namespace

const JSONValue& required(const JSONValue& object, std::string_view key) {
    if (!object.objectValue()) throw JSONDecodeError("expected an object");
    const JSONValue* value = object[key];
    // A key that holds null passes as present here, unlike in optional().
    if (!value) invalid(key, "is missing");
    return *value;
}

const JSONValue* optional(const JSONValue& object, std::string_view key) {
    if (!object.objectValue()) throw JSONDecodeError("expected an object");
    const JSONValue* value = object[key];
    return value && !value->isNull() ? value : nullptr;
}

std::string requiredText(const JSONValue& object, std::string_view key) {
    const std::string* text = required(object, key).textValue();
    if (!text) invalid(key, "is not text");
    return *text;
}

bool requiredBool(const JSONValue& object, std::string_view key) {
    std::optional<bool> flag = required(object, key).boolValue();
    if (!flag) invalid(key, "is not a boolean");
    return *flag;
}

double requiredNumber(const JSONValue& object, std::string_view key) {
    std::optional<double> number = required(object, key).doubleValue();
    if (!number) invalid(key, "is not a number");
    return *number;
}

std::int64_t requiredInt64(const JSONValue& object, std::string_view key) {
    const JSONNumber* number = required(object, key).numberValue();
    if (!number) invalid(key, "is not a number");
    // Tried first because a double holds whole numbers exactly only up to 2^53, so larger integers
    // could be rounded.
    if (std::optional<std::int64_t> exact = number->exactInt64()) return *exact;
    // A whole double within range reads as that integer, as a coder would.
    double value = number->value();
    // NaN fails the first test, being unequal to itself, and infinities fail the second. The bound
    // rounds to 2^63, so the cast below stays in range: 3.0 gives 3, while 3.5 throws.
    if (value != std::trunc(value) || !(std::fabs(value) < 9.2233720368547758e18)) {
        invalid(key, "is not a 64-bit integer");
    }
    return static_cast<std::int64_t>(value);
}

UUID uuidFrom(const JSONValue& value, std::string_view key) {
    const std::string* text = value.textValue();
    // A value that is not text and text that does not parse both end as nullopt, and so share one
    // error.
    std::optional<UUID> id = text ? UUID::parse(*text) : std::nullopt;
    if (!id) invalid(key, "is not a UUID");
    return *id;
}

UUID requiredUUID(const JSONValue& object, std::string_view key) { return uuidFrom(required(object, key), key); }

std::optional<UUID> optionalUUID(const JSONValue& object, std::string_view key) {
    const JSONValue* value = optional(object, key);
    if (!value) return std::nullopt;
    return uuidFrom(*value, key);
}

const JSONValue::Array& requiredArray(const JSONValue& object, std::string_view key) {
    const JSONValue::Array* array = required(object, key).arrayValue();
    if (!array) invalid(key, "is not an array");
    return *array;
}

}  // namespace tesselwick::storedjson
