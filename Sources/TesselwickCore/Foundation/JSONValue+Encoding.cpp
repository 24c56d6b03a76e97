/*
 * Writes a value tree as compact JSON by recursion into one growing string. encodedOrThrow lets
 * the exception for a non-finite number through, encoded turns it into the text null for the whole
 * document, and jsonString takes encoded's bytes and replaces what is not valid UTF-8. The three
 * therefore differ only in what a caller gets for such numbers and bytes.
 */
#include <cstdint>

#include <unicode/unistr.h>

#include "Foundation/JSONText.h"
#include "Foundation/JSONValue.h"

namespace tesselwick {
namespace {

// Appends as it goes, so a throw part way leaves a fragment in out; encodedOrThrow keeps that
// string local, and the fragment is dropped with it.
void writeValue(std::string& out, const JSONValue& value) {
    switch (value.kind()) {
        case JSONValue::Kind::null: out += "null"; break;
        case JSONValue::Kind::boolean: out += *value.boolValue() ? "true" : "false"; break;
        case JSONValue::Kind::number: JSONText::appendNumber(out, *value.numberValue()); break;
        case JSONValue::Kind::string: JSONText::appendString(out, *value.textValue()); break;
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
                JSONText::appendString(out, key);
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
    // ASCII is valid UTF-8 already and skips the trip through UTF-16; a size above INT32_MAX would
    // not fit the length passed to StringPiece.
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
