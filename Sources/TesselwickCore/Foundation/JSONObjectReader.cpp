/*
 * Turns the members of a parsed JSON object into typed values. A typed read first looks its member
 * up through `required` or `optional`, which settle what absence means, and then converts it,
 * either with a private `...Of` helper or with a stored-form function that is handed the described
 * key for its message. Both kinds of read share those conversions, so a wrong form is reported
 * alike. The reader keeps a reference to the value, not a copy, so that value must outlive it.
 */
#include "Foundation/JSONObjectReader.h"

#include "Foundation/StoredJSON.h"
#include "Foundation/Base64.h"

namespace tesselwick {

JSONObjectReader::JSONObjectReader(const JSONValue& value, std::string_view typeName)
    : value_(value), typeName_(typeName) {
    if (!value.objectValue()) throw JSONDecodeError(typeName_ + ": expected a JSON object");
}

// Does not return, which is why callers may dereference a checked result on the very next line.
void JSONObjectReader::fail(std::string_view key, std::string_view problem) const {
    throw JSONDecodeError(describe(key) + ": " + std::string(problem));
}

std::string JSONObjectReader::describe(std::string_view key) const {
    return typeName_ + " key \"" + std::string(key) + "\"";
}

// Throws for an absent key alone. A member that is null counts as present and is handed back, so
// judging its form is left to the conversion that follows.
const JSONValue& JSONObjectReader::required(std::string_view key) const {
    const JSONValue* member = value_[key];
    if (!member) throw JSONDecodeError(typeName_ + ": missing key \"" + std::string(key) + "\"");
    return *member;
}

const JSONValue* JSONObjectReader::optional(std::string_view key) const {
    const JSONValue* member = value_[key];
    return member && !member->isNull() ? member : nullptr;
}

double JSONObjectReader::numberOf(const JSONValue& value, std::string_view key) const {
    auto number = value.doubleValue();
    if (!number) fail(key, "expected a number");
    return *number;
}

bool JSONObjectReader::booleanOf(const JSONValue& value, std::string_view key) const {
    auto flag = value.boolValue();
    if (!flag) fail(key, "expected a boolean");
    return *flag;
}

std::string JSONObjectReader::textOf(const JSONValue& value, std::string_view key) const {
    const std::string* text = value.textValue();
    if (!text) fail(key, "expected text");
    return *text;
}

double JSONObjectReader::number(std::string_view key) const { return numberOf(required(key), key); }
bool JSONObjectReader::boolean(std::string_view key) const { return booleanOf(required(key), key); }
std::string JSONObjectReader::text(std::string_view key) const { return textOf(required(key), key); }
// The description is passed as an argument, so its text is built on each of these reads, also when
// they succeed.
UUID JSONObjectReader::uuid(std::string_view key) const { return uuidFromJSON(required(key), describe(key)); }
Point JSONObjectReader::point(std::string_view key) const { return pointFromJSON(required(key), describe(key)); }
Rect JSONObjectReader::rect(std::string_view key) const { return rectFromJSON(required(key), describe(key)); }

std::optional<double> JSONObjectReader::optionalNumber(std::string_view key) const {
    const JSONValue* member = optional(key);
    if (!member) return std::nullopt;
    return numberOf(*member, key);
}

std::optional<bool> JSONObjectReader::optionalBoolean(std::string_view key) const {
    const JSONValue* member = optional(key);
    if (!member) return std::nullopt;
    return booleanOf(*member, key);
}

std::optional<std::string> JSONObjectReader::optionalText(std::string_view key) const {
    const JSONValue* member = optional(key);
    if (!member) return std::nullopt;
    return textOf(*member, key);
}

// Does not go through numberOf, because a double is exact for every integer only up to 2^53:
// 9007199254740993 would come back as 9007199254740992.
std::optional<std::uint64_t> JSONObjectReader::optionalUInt64(std::string_view key) const {
    const JSONValue* member = optional(key);
    if (!member) return std::nullopt;
    auto number = member->uint64Value();
    if (!number) fail(key, "expected an unsigned 64-bit integer");
    return number;
}

std::optional<UUID> JSONObjectReader::optionalUUID(std::string_view key) const {
    const JSONValue* member = optional(key);
    if (!member) return std::nullopt;
    return uuidFromJSON(*member, describe(key));
}

std::optional<Size> JSONObjectReader::optionalSize(std::string_view key) const {
    const JSONValue* member = optional(key);
    if (!member) return std::nullopt;
    return sizeFromJSON(*member, describe(key));
}

// Fails in two ways under the same key: textOf refuses a member that is not text, and the
// decoder's empty result refuses text that is not Base64.
std::optional<std::string> JSONObjectReader::optionalBytes(std::string_view key) const {
    const JSONValue* member = optional(key);
    if (!member) return std::nullopt;
    auto bytes = base64Decode(textOf(*member, key));
    if (!bytes) fail(key, "expected Base64 text");
    return bytes;
}

}  // namespace tesselwick
