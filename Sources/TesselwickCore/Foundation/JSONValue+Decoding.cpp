#include <array>
#include <optional>
#include <type_traits>

#include "Foundation/JSONElements.h"
#include "Foundation/JSONText.h"
#include "Foundation/JSONValue.h"
#include "Foundation/UTF8.h"

namespace tesselwick {
namespace {

// The two ways through a text. Build makes the values; Check only checks the
// text, building nothing, so a long array can be checked whole before its
// elements are built one by one. Both go through the same grammar below and
// so refuse exactly the same texts.
struct Build {
    using Value = JSONValue;
    using Text = std::string;
    using Array = JSONValue::Array;
    using Object = JSONValue::Object;
    static void add(Array& array, Value&& value) { array.push_back(std::move(value)); }
    static void add(Object& object, Text&& key, Value&& value) {
        object.insert_or_assign(std::move(key), std::move(value));
    }
};

struct Check {
    // Stands in for every value, text and container: takes anything, keeps nothing.
    struct Nothing {
        Nothing() = default;
        template <class T>
        Nothing(T&&) {}
        void push_back(char) {}
        void append(std::string_view) {}
    };
    using Value = Nothing;
    using Text = Nothing;
    using Array = Nothing;
    using Object = Nothing;
    static void add(Array&, Value&&) {}
    static void add(Object&, Text&&, Value&&) {}
};

// The bytes a string holds as they are: ASCII but for controls, the quote and the backslash.
constexpr std::array<bool, 256> kPlainInString = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

// Strict RFC 8259 reader over UTF-8 bytes.
class JSONReader {
public:
    JSONReader(std::string_view bytes, JSONValue::TextBytes textBytes)
        : text_(bytes), keepRawBytes_(textBytes == JSONValue::TextBytes::keepRaw) {}

    JSONValue readDocument() {
        skipWhitespace();
        JSONValue value = readValue<Build>(0);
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
    template <class Way>
    typename Way::Value readElement(bool& more) {
        typename Way::Value value = readValue<Way>(1);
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
    template <class Way>
    typename Way::Value readValue(int depth) {
        switch (peek()) {
            case 'n': expectWord("null"); return nullptr;
            case 't': expectWord("true"); return true;
            case 'f': expectWord("false"); return false;
            case '"': return readString<Way>();
            case '[': return readArray<Way>(depth);
            case '{': return readObject<Way>(depth);
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return readNumber();
                fail(atEnd() ? "Unexpected end of JSON" : "Not a JSON value");
        }
    }

    void refuseDeeperThanLimit(int depth) const {
        if (depth + 1 > JSONValue::kMaxDecodeDepth) fail("JSON nested too deeply");
    }

    template <class Way>
    typename Way::Array readArray(int depth) {
        refuseDeeperThanLimit(depth);
        ++position_;
        typename Way::Array elements;
        skipWhitespace();
        if (peek() == ']') {
            ++position_;
            return elements;
        }
        while (true) {
            skipWhitespace();
            Way::add(elements, readValue<Way>(depth + 1));
            skipWhitespace();
            char c = peek();
            ++position_;
            if (c == ']') return elements;
            if (c != ',') fail("Expected , or ] in an array");
        }
    }

    template <class Way>
    typename Way::Object readObject(int depth) {
        refuseDeeperThanLimit(depth);
        ++position_;
        typename Way::Object members;
        skipWhitespace();
        if (peek() == '}') {
            ++position_;
            return members;
        }
        while (true) {
            skipWhitespace();
            if (peek() != '"') fail("Expected a key in an object");
            typename Way::Text key = readString<Way>();
            skipWhitespace();
            if (peek() != ':') fail("Expected : in an object");
            ++position_;
            skipWhitespace();
            Way::add(members, std::move(key), readValue<Way>(depth + 1));
            skipWhitespace();
            char c = peek();
            ++position_;
            if (c == '}') return members;
            if (c != ',') fail("Expected , or } in an object");
        }
    }

    // Its value is made even when only checked: a number beyond a double's range is refused.
    JSONNumber readNumber() {
        if (std::optional<JSONText::PlainNumber> plain = JSONText::readPlainNumber(text_, position_)) {
            return plain->number();
        }
        std::size_t start = position_;
        JSONText::NumberExtent extent = JSONText::scanNumber(text_, start);
        position_ = extent.end;
        if (!extent.wellFormed) fail("Malformed number");
        std::optional<JSONNumber> number = JSONText::numberValue(text_.substr(start, extent.end - start), extent.integral);
        if (!number) fail("Number out of range");
        return *number;
    }

    template <class Way>
    typename Way::Text readString() {
        ++position_;  // opening quote
        typename Way::Text out(plainRun());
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
            } else if (std::size_t length = utf8SequenceLength(); length > 0) {
                out.append(text_.substr(position_, length));
                position_ += length;
            } else {
                if (!keepRawBytes_) fail("Invalid UTF-8 in a string");
                out.push_back(static_cast<char>(c));
                ++position_;
            }
            out.append(plainRun());
        }
    }

    // The ASCII bytes from here that a string holds as they are, passed over at once.
    std::string_view plainRun() {
        const std::size_t start = position_;
        std::size_t end = start;
        while (end < text_.size() && kPlainInString[static_cast<unsigned char>(text_[end])]) ++end;
        position_ = end;
        return text_.substr(start, end - start);
    }

    template <class Text>
    void readEscape(Text& out) {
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
        if constexpr (std::is_same_v<Text, std::string>) appendUTF8(out, scalar);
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

    // The length of the well-formed multi-byte UTF-8 sequence here; 0 for
    // overlong forms, surrogates, values past U+10FFFF and broken sequences.
    std::size_t utf8SequenceLength() const {
        auto byteAt = [this](std::size_t i) -> unsigned { return static_cast<unsigned char>(text_[i]); };
        unsigned lead = byteAt(position_);
        std::size_t length;
        std::uint32_t scalar, minimum;
        if (lead >= 0xC2 && lead <= 0xDF) { length = 2; scalar = lead & 0x1F; minimum = 0x80; }
        else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; scalar = lead & 0x0F; minimum = 0x800; }
        else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; scalar = lead & 0x07; minimum = 0x10000; }
        else return 0;
        if (position_ + length > text_.size()) return 0;
        for (std::size_t i = 1; i < length; ++i) {
            unsigned next = byteAt(position_ + i);
            if ((next & 0xC0) != 0x80) return 0;
            scalar = (scalar << 6) | (next & 0x3F);
        }
        if (scalar < minimum || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return 0;
        return length;
    }

    std::string_view text_;
    std::size_t position_ = 0;
    bool keepRawBytes_ = false;
};

}  // namespace

JSONValue JSONValue::decode(std::string_view bytes, TextBytes textBytes) {
    return JSONReader(bytes, textBytes).readDocument();
}

// JSONElements shares the reader: the whole array is checked at once, building
// nothing, and each element is then built once, as it is asked for.
JSONElements::JSONElements(std::string_view bytes) : bytes_(bytes) {
    JSONReader reader(bytes, JSONValue::TextBytes::strictUTF8);
    bool more = reader.openArray();
    const std::size_t first = reader.position();
    for (; more; ++count_) reader.readElement<Check>(more);
    position_ = first;
}

std::optional<JSONValue> JSONElements::next() {
    if (position_ >= bytes_.size()) return std::nullopt;
    JSONReader reader(bytes_, JSONValue::TextBytes::strictUTF8);
    reader.seek(position_);
    bool more = false;
    JSONValue value = reader.readElement<Build>(more);
    position_ = more ? reader.position() : bytes_.size();
    return value;
}

}  // namespace tesselwick
