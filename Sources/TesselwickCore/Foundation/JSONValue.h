#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Foundation/Date.h"

namespace tesselwick {

// Thrown by JSONValue::decode for bytes that are not JSON.
class JSONDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by JSONValue::encodedOrThrow when a number is NaN or infinite.
class JSONEncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A JSON number: a double, plus the exact integer when it was made from one, so
// that 64-bit values such as inode numbers survive a round trip.
class JSONNumber {
public:
    JSONNumber(double value = 0) : value_(value) {}
    static JSONNumber fromInt64(std::int64_t value);
    static JSONNumber fromUInt64(std::uint64_t value);

    double value() const { return value_; }
    bool isExactInteger() const { return form_ != Form::inexact; }
    // The exact integer, when it was made from one that fits.
    std::optional<std::int64_t> exactInt64() const;
    std::optional<std::uint64_t> exactUInt64() const;

    friend bool operator==(const JSONNumber& a, const JSONNumber& b);

private:
    enum class Form : std::uint8_t { inexact, signedInt, unsignedInt };
    double value_ = 0;
    Form form_ = Form::inexact;
    std::uint64_t bits_ = 0;  // the integer's two's complement bits when exact
};

class JSONValue {
public:
    enum class Kind { null, boolean, number, string, array, object };
    using Array = std::vector<JSONValue>;
    using Object = std::map<std::string, JSONValue, std::less<>>;

    JSONValue() = default;  // null
    JSONValue(std::nullptr_t) {}
    JSONValue(bool flag) : storage_(flag) {}
    JSONValue(double number) : storage_(JSONNumber(number)) {}
    JSONValue(int number) : storage_(JSONNumber::fromInt64(number)) {}
    JSONValue(std::int64_t number) : storage_(JSONNumber::fromInt64(number)) {}
    JSONValue(std::uint64_t number) : storage_(JSONNumber::fromUInt64(number)) {}
    JSONValue(long long number) : storage_(JSONNumber::fromInt64(number)) {}
    JSONValue(unsigned long long number) : storage_(JSONNumber::fromUInt64(number)) {}
    JSONValue(unsigned number) : storage_(JSONNumber::fromUInt64(number)) {}
    JSONValue(JSONNumber number) : storage_(number) {}
    JSONValue(const char* text) : storage_(std::string(text)) {}
    JSONValue(std::string text) : storage_(std::move(text)) {}
    JSONValue(std::string_view text) : storage_(std::string(text)) {}
    JSONValue(Array array) : storage_(std::move(array)) {}
    JSONValue(Object object) : storage_(std::move(object)) {}
    // Absent text is null, not an empty string.
    JSONValue(const std::optional<std::string>& text);
    // Absent date is null; a present one is ISO 8601 text in UTC to whole seconds.
    JSONValue(const std::optional<Date>& date);

    static JSONValue array(std::initializer_list<JSONValue> elements) { return Array(elements); }
    // A key given twice keeps its later value.
    static JSONValue object(std::initializer_list<std::pair<std::string, JSONValue>> members);

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isNull() const { return kind() == Kind::null; }

    // Accessors give nothing unless the value has the matching kind.
    const JSONValue* operator[](std::string_view key) const;
    std::optional<std::string> stringValue() const;
    // Whole numbers below 10^15 in magnitude only.
    std::optional<std::int64_t> intValue() const;
    // Exact integers of the full 64-bit range, and whole doubles up to 2^53.
    std::optional<std::uint64_t> uint64Value() const;
    std::optional<double> doubleValue() const;
    std::optional<bool> boolValue() const;
    const std::string* textValue() const { return std::get_if<std::string>(&storage_); }
    const Array* arrayValue() const { return std::get_if<Array>(&storage_); }
    const Object* objectValue() const { return std::get_if<Object>(&storage_); }
    const JSONNumber* numberValue() const { return std::get_if<JSONNumber>(&storage_); }
    Array* mutableArray() { return std::get_if<Array>(&storage_); }
    Object* mutableObject() { return std::get_if<Object>(&storage_); }

    // Compact UTF-8 JSON with sorted keys and unescaped slashes. A non-finite
    // number anywhere makes the whole document "null".
    std::string encoded() const;
    // encoded() as text: byte sequences that are not UTF-8 (a text may hold
    // any file name) become U+FFFD, so the result is always valid UTF-8.
    std::string jsonString() const;
    // As encoded(), but a non-finite number throws: for writers that must fail.
    std::string encodedOrThrow() const;
    // For JSON that people read or copy: two-space indents, " : " between key
    // and value, sorted keys, unescaped slashes, "[]" and "{}" when empty.
    // Throws JSONEncodeError for a non-finite number.
    std::string prettyEncoded() const;

    // Nesting deeper than this is refused, so hostile input cannot exhaust the stack.
    static constexpr int kMaxDecodeDepth = 512;
    // Strict UTF-8 for outside input. What we stored ourselves is read with
    // keepRaw: a Linux file name need not be UTF-8, and the writer keeps its
    // bytes, so refusing them would drop the card on the next load.
    enum class TextBytes { strictUTF8, keepRaw };
    static JSONValue decode(std::string_view bytes, TextBytes textBytes = TextBytes::strictUTF8);

    // Numbers compare by their exact value, integers beyond 2^53 included;
    // texts and object keys compare as equal when canonically equivalent (the
    // same after NFC).
    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    std::variant<std::monostate, bool, JSONNumber, std::string, Array, Object> storage_;
};

}  // namespace tesselwick

template <>
struct std::hash<tesselwick::JSONValue> {
    std::size_t operator()(const tesselwick::JSONValue& value) const noexcept;
};
