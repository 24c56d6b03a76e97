#include <charconv>
#include <cmath>
#include <cstdint>

#include <unicode/unistr.h>

#include "Foundation/JSONValue.h"

namespace tesselwick {
namespace {

void writeString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
}

void writeNumber(std::string& out, const JSONNumber& number) {
    char buffer[32];
    std::to_chars_result result;
    if (auto exact = number.exactInt64()) {
        result = std::to_chars(buffer, buffer + sizeof buffer, *exact);
    } else if (auto exactUnsigned = number.exactUInt64()) {
        result = std::to_chars(buffer, buffer + sizeof buffer, *exactUnsigned);
    } else {
        double value = number.value();
        if (!std::isfinite(value)) throw JSONEncodeError("A number is not finite.");
        if (value == 0) value = 0;  // -0 is written as 0
        // Shortest text that reads back as the same double; whole numbers have no fraction.
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    out.append(buffer, result.ptr);
}

void writeValue(std::string& out, const JSONValue& value) {
    switch (value.kind()) {
        case JSONValue::Kind::null: out += "null"; break;
        case JSONValue::Kind::boolean: out += *value.boolValue() ? "true" : "false"; break;
        case JSONValue::Kind::number: writeNumber(out, *value.numberValue()); break;
        case JSONValue::Kind::string: writeString(out, *value.textValue()); break;
        case JSONValue::Kind::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& element : *value.arrayValue()) {
                if (!first) out.push_back(',');
                first = false;
                writeValue(out, element);
            }
            out.push_back(']');
            break;
        }
        case JSONValue::Kind::object: {
            // std::map keeps keys in byte order, which is the sorted-keys order.
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : *value.objectValue()) {
                if (!first) out.push_back(',');
                first = false;
                writeString(out, key);
                out.push_back(':');
                writeValue(out, member);
            }
            out.push_back('}');
            break;
        }
    }
}

bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::string JSONValue::jsonString() const {
    std::string bytes = encoded();
    if (isASCII(bytes) || bytes.size() > std::size_t(INT32_MAX)) return bytes;
    // ICU replaces every ill-formed sequence with U+FFFD; valid text passes unchanged.
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size())))
        .toUTF8String(text);
    return text;
}

std::string JSONValue::encodedOrThrow() const {
    std::string out;
    writeValue(out, *this);
    return out;
}

std::string JSONValue::encoded() const {
    try {
        return encodedOrThrow();
    } catch (const JSONEncodeError&) {
        return "null";
    }
}

}  // namespace tesselwick
