#pragma once

#include <optional>
#include <string_view>

#include "Foundation/JSONValue.h"
#include "Foundation/Rect.h"

namespace tesselwick {

// Reads one flat JSON object in the compact form our own encoder writes,
// straight from its bytes and without building values: no whitespace, keys
// and texts without escapes, values that are texts, numbers, booleans, null
// or arrays of numbers. Texts keep their bytes as stored, as
// JSONValue::decode does with keepRaw; numbers read to the same values.
//
// It is a fast path only. Any other form, and any error, makes a call give
// nothing (or false); the caller then reads the bytes the full way, through
// JSONValue, which gives the definitive answer or the error.
class CompactJSONReader {
public:
    explicit CompactJSONReader(std::string_view bytes) : bytes_(bytes) {}

    // The next member's key, or nothing at the end of the object or when the
    // bytes leave the compact form; finished() tells the two apart.
    std::optional<std::string_view> nextKey();
    // Whether the object's closing brace was the last byte.
    bool finished() const { return finished_; }

    // Reads a null when one comes next.
    bool null() { return consumeWord("null"); }
    std::optional<std::string_view> text();
    std::optional<JSONNumber> number();
    std::optional<bool> boolean() {
        if (consumeWord("true")) return true;
        if (consumeWord("false")) return false;
        return std::nullopt;
    }
    // [first, second]
    std::optional<std::pair<double, double>> numberPair();
    // [[x, y], [width, height]]
    std::optional<Rect> rect();

private:
    // The length of the text before the closing quote, or npos when an
    // escape, a control byte or the end of the bytes comes first.
    static std::size_t plainTextLength(std::string_view rest);

    bool consume(char c) {
        if (position_ >= bytes_.size() || bytes_[position_] != c) return false;
        ++position_;
        return true;
    }
    bool consumeWord(std::string_view word) {
        if (bytes_.substr(position_, word.size()) != word) return false;
        position_ += word.size();
        return true;
    }

    std::string_view bytes_;
    std::size_t position_ = 0;
    bool finished_ = false;
};

// Inline: an item's dozen keys and texts are read through these.
inline std::optional<std::string_view> CompactJSONReader::nextKey() {
    if (finished_) return std::nullopt;
    if (position_ == 0) {
        if (!consume('{')) return std::nullopt;
        if (consume('}')) {
            finished_ = position_ == bytes_.size();
            return std::nullopt;
        }
    } else if (consume('}')) {
        finished_ = position_ == bytes_.size();
        return std::nullopt;
    } else if (!consume(',')) {
        return std::nullopt;
    }
    std::optional<std::string_view> key = text();
    if (!key || !consume(':')) return std::nullopt;
    return key;
}

inline std::optional<std::string_view> CompactJSONReader::text() {
    if (!consume('"')) return std::nullopt;
    std::size_t length = plainTextLength(bytes_.substr(position_));
    if (length == std::string_view::npos) return std::nullopt;
    std::string_view text = bytes_.substr(position_, length);
    position_ += length + 1;
    return text;
}

}  // namespace tesselwick
