#include <optional>

#include "Foundation/JSONElements.h"
#include "Foundation/JSONText.h"
#include "Foundation/JSONValue.h"
#include "Foundation/UTF8.h"

namespace tesselwick {
namespace {

// Strict RFC 8259 reader over UTF-8 bytes.
class JSONReader {
public:
    JSONReader(std::string_view bytes, JSONValue::TextBytes textBytes)
        : text_(bytes), keepRawBytes_(textBytes == JSONValue::TextBytes::keepRaw) {}

    JSONValue readDocument() {
        skipWhitespace();
        JSONValue value = readValue(0);
        skipWhitespace();
        if (position_ != text_.size()) fail("Unexpected text after the JSON value");
        return value;
    }

    // For a document that is an array: at its first element (true), or past
    // its closing bracket and the end of the document when it is empty.
    bool openArray() {
        skipWhitespace();
        if (peek() != '[') fail(atEnd() ? "Unexpected end of JSON" : "Not an array");
        ++position_;
        skipWhitespace();
        if (peek() != ']') return true;
        ++position_;
        finishDocument();
        return false;
    }

    // One element of the document's array, as readArray reads it; false
    // past the last, which also ends the document.
    JSONValue readElement(bool& more) {
        JSONValue value = readValue(1);
        skipWhitespace();
        char c = peek();
        ++position_;
        if (c != ']' && c != ',') fail("Expected , or ] in an array");
        more = c == ',';
        if (more) skipWhitespace();
        else finishDocument();
        return value;
    }

    void seek(std::size_t position) { position_ = position; }
    std::size_t position() const { return position_; }

private:
    void finishDocument() {
        skipWhitespace();
        if (position_ != text_.size()) fail("Unexpected text after the JSON value");
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw JSONDecodeError(what + " at byte " + std::to_string(position_) + ".");
    }

    bool atEnd() const { return position_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[position_]; }

    void skipWhitespace() {
        while (!atEnd()) {
            char c = text_[position_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++position_;
        }
    }

    void expectWord(std::string_view word) {
        if (text_.substr(position_, word.size()) != word) fail("Not a JSON value");
        position_ += word.size();
    }

    // `depth` is the number of arrays and objects around the value.
    JSONValue readValue(int depth) {
        switch (peek()) {
            case 'n': expectWord("null"); return nullptr;
            case 't': expectWord("true"); return true;
            case 'f': expectWord("false"); return false;
            case '"': return readString();
            case '[': return readArray(depth);
            case '{': return readObject(depth);
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return readNumber();
                fail(atEnd() ? "Unexpected end of JSON" : "Not a JSON value");
        }
    }

    void refuseDeeperThanLimit(int depth) const {
        if (depth + 1 > JSONValue::kMaxDecodeDepth) fail("JSON nested too deeply");
    }

    JSONValue readArray(int depth) {
        refuseDeeperThanLimit(depth);
        ++position_;
        JSONValue::Array elements;
        skipWhitespace();
        if (peek() == ']') {
            ++position_;
            return elements;
        }
        while (true) {
            skipWhitespace();
            elements.push_back(readValue(depth + 1));
            skipWhitespace();
            char c = peek();
            ++position_;
            if (c == ']') return elements;
            if (c != ',') fail("Expected , or ] in an array");
        }
    }

    JSONValue readObject(int depth) {
        refuseDeeperThanLimit(depth);
        ++position_;
        JSONValue::Object members;
        skipWhitespace();
        if (peek() == '}') {
            ++position_;
            return members;
        }
        while (true) {
            skipWhitespace();
            if (peek() != '"') fail("Expected a key in an object");
            std::string key = readRawString();
            skipWhitespace();
            if (peek() != ':') fail("Expected : in an object");
            ++position_;
            skipWhitespace();
            members.insert_or_assign(std::move(key), readValue(depth + 1));
            skipWhitespace();
            char c = peek();
            ++position_;
            if (c == '}') return members;
            if (c != ',') fail("Expected , or } in an object");
        }
    }

    JSONValue readNumber() {
        std::size_t start = position_;
        JSONText::NumberExtent extent = JSONText::scanNumber(text_, start);
        position_ = extent.end;
        if (!extent.wellFormed) fail("Malformed number");
        std::optional<JSONNumber> number = JSONText::numberValue(text_.substr(start, extent.end - start), extent.integral);
        if (!number) fail("Number out of range");
        return *number;
    }

    JSONValue readString() { return readRawString(); }

    std::string readRawString() {
        ++position_;  // opening quote
        std::string out;
        while (true) {
            if (atEnd()) fail("Unterminated string");
            unsigned char c = static_cast<unsigned char>(text_[position_]);
            if (c == '"') {
                ++position_;
                return out;
            }
            if (c == '\\') {
                ++position_;
                readEscape(out);
            } else if (c < 0x20) {
                fail("Unescaped control character in a string");
            } else if (c < 0x80) {
                out.push_back(static_cast<char>(c));
                ++position_;
            } else if (!copyUTF8Sequence(out)) {
                if (!keepRawBytes_) fail("Invalid UTF-8 in a string");
                out.push_back(static_cast<char>(c));
                ++position_;
            }
        }
    }

    void readEscape(std::string& out) {
        char c = peek();
        ++position_;
        switch (c) {
            case '"': out.push_back('"'); return;
            case '\\': out.push_back('\\'); return;
            case '/': out.push_back('/'); return;
            case 'b': out.push_back('\b'); return;
            case 'f': out.push_back('\f'); return;
            case 'n': out.push_back('\n'); return;
            case 'r': out.push_back('\r'); return;
            case 't': out.push_back('\t'); return;
            case 'u': break;
            default: fail("Invalid escape in a string");
        }
        std::uint32_t scalar = readHex4();
        if (scalar >= 0xD800 && scalar <= 0xDBFF) {
            if (text_.substr(position_, 2) != "\\u") fail("Unpaired surrogate in a string");
            position_ += 2;
            std::uint32_t low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("Unpaired surrogate in a string");
            scalar = 0x10000 + ((scalar - 0xD800) << 10) + (low - 0xDC00);
        } else if (scalar >= 0xDC00 && scalar <= 0xDFFF) {
            fail("Unpaired surrogate in a string");
        }
        appendUTF8(out, scalar);
    }

    std::uint32_t readHex4() {
        if (position_ + 4 > text_.size()) fail("Invalid escape in a string");
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[position_++];
            value <<= 4;
            if (c >= '0' && c <= '9') value |= c - '0';
            else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
            else fail("Invalid escape in a string");
        }
        return value;
    }

    // Copies one well-formed multi-byte UTF-8 sequence; overlong forms,
    // surrogates and values past U+10FFFF are refused (nothing is copied).
    bool copyUTF8Sequence(std::string& out) {
        auto byteAt = [this](std::size_t i) -> unsigned { return static_cast<unsigned char>(text_[i]); };
        unsigned lead = byteAt(position_);
        int length;
        std::uint32_t scalar, minimum;
        if (lead >= 0xC2 && lead <= 0xDF) { length = 2; scalar = lead & 0x1F; minimum = 0x80; }
        else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; scalar = lead & 0x0F; minimum = 0x800; }
        else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; scalar = lead & 0x07; minimum = 0x10000; }
        else return false;
        if (position_ + length > text_.size()) return false;
        for (int i = 1; i < length; ++i) {
            unsigned next = byteAt(position_ + i);
            if ((next & 0xC0) != 0x80) return false;
            scalar = (scalar << 6) | (next & 0x3F);
        }
        if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return false;
        out.append(text_.substr(position_, length));
        position_ += length;
        return true;
    }

    std::string_view text_;
    std::size_t position_ = 0;
    bool keepRawBytes_ = false;
};

}  // namespace

JSONValue JSONValue::decode(std::string_view bytes, TextBytes textBytes) {
    return JSONReader(bytes, textBytes).readDocument();
}

// JSONElements shares the reader.
JSONElements::JSONElements(std::string_view bytes) : bytes_(bytes) {
    JSONReader reader(bytes, JSONValue::TextBytes::strictUTF8);
    bool more = reader.openArray();
    const std::size_t first = reader.position();
    while (more) reader.readElement(more);
    position_ = first;
}

std::optional<JSONValue> JSONElements::next() {
    if (position_ >= bytes_.size()) return std::nullopt;
    JSONReader reader(bytes_, JSONValue::TextBytes::strictUTF8);
    reader.seek(position_);
    bool more = false;
    JSONValue value = reader.readElement(more);
    position_ = more ? reader.position() : bytes_.size();
    return value;
}

}  // namespace tesselwick
