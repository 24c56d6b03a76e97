#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "Foundation/JSONText.h"
#include "Foundation/JSONValue.h"
#include "Foundation/Rect.h"
#include "Foundation/UUID.h"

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
    // A key looked for, kept with the quote and colon that close it as
    // little-endian words, so that it is matched a word at a time.
    class Key {
    public:
        consteval Key(const char* name) : name_(name) {
            std::size_t length = name_.size() + 2;
            if (name_.empty() || length > sizeof words_) throw "a key holds 1 to 22 bytes";
            for (std::size_t i = 0; i < length; ++i) {
                char c = i < name_.size() ? name_[i] : i == name_.size() ? '"' : ':';
                words_[i / 8] |= std::uint64_t{static_cast<std::uint8_t>(c)} << (8 * (i % 8));
                masks_[i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
            }
            wordCount_ = (length + 7) / 8;
        }
        constexpr std::string_view name() const { return name_; }

    private:
        friend class CompactJSONReader;
        std::string_view name_;
        std::uint64_t words_[3]{};
        std::uint64_t masks_[3]{};
        std::size_t wordCount_ = 0;
    };

    explicit CompactJSONReader(std::string_view bytes) : bytes_(bytes) {}

    // Moves to the next member: true when one follows; false at the end of
    // the object, or when the bytes leave the compact form (finished() tells
    // the two apart).
    bool nextMember();
    // Reads the member's key when it is one of `keys` (in ascending byte
    // order, none empty) at index `from` or later, and gives its index;
    // nothing, reading nothing, for any other key.
    std::optional<std::size_t> key(std::span<const Key> keys, std::size_t from);
    // Whether the object's closing brace was the last byte.
    bool finished() const { return finished_; }

    // Reads a null when one comes next.
    bool null() { return consumeWord("null"); }
    std::optional<std::string_view> text();
    // A text holding a hyphenated id (UUID::parse's form), read where it
    // stands into `out`: its hex digits and hyphens can hold no escape.
    bool uuid(UUID& out);
    std::optional<JSONNumber> number();
    // number()'s value as a double.
    std::optional<double> numberValue() { return JSONText::readDouble(bytes_, position_); }
    // A whole number of at most 15 digits with no sign, fraction or exponent;
    // nothing, reading nothing, for any other text.
    std::optional<std::uint64_t> plainUnsigned();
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
    // Whether `rest` starts with the key, its closing quote and the colon.
    static bool matches(std::string_view rest, const Key& key);
    // The same near the end of the bytes, where whole words would overrun them.
    static bool matchesBytewise(std::string_view rest, const Key& key);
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

// Inline: an item's dozen members and texts are read through these.
inline bool CompactJSONReader::nextMember() {
    if (finished_) return false;
    if (position_ == 0) {
        if (!consume('{')) return false;
        if (!consume('}')) return true;
    } else if (consume(',')) {
        return true;
    } else if (!consume('}')) {
        return false;
    }
    finished_ = position_ == bytes_.size();
    return false;
}

inline std::optional<std::size_t> CompactJSONReader::key(std::span<const Key> keys, std::size_t from) {
    // "key": with no escapes, as the encoder writes plain keys.
    std::string_view rest = bytes_.substr(position_);
    if (rest.size() < 2 || rest[0] != '"') return std::nullopt;
    auto initial = static_cast<unsigned char>(rest[1]);
    for (std::size_t i = from; i < keys.size(); ++i) {
        const Key& key = keys[i];
        auto keyInitial = static_cast<unsigned char>(key.name_[0]);
        if (keyInitial < initial) continue;
        if (keyInitial > initial) return std::nullopt;  // the keys after it start later still
        if (!matches(rest.substr(1), key)) continue;
        position_ += key.name_.size() + 3;
        return i;
    }
    return std::nullopt;
}

inline bool CompactJSONReader::matches(std::string_view rest, const Key& key) {
    if (rest.size() < 8 * key.wordCount_) return rest.size() >= key.name_.size() + 2 && matchesBytewise(rest, key);
    for (std::size_t i = 0; i < key.wordCount_; ++i) {
        std::uint64_t word;
        std::memcpy(&word, rest.data() + 8 * i, 8);
        if (((word ^ key.words_[i]) & key.masks_[i]) != 0) return false;
    }
    return true;
}

inline std::optional<std::string_view> CompactJSONReader::text() {
    if (!consume('"')) return std::nullopt;
    std::size_t length = plainTextLength(bytes_.substr(position_));
    if (length == std::string_view::npos) return std::nullopt;
    std::string_view text = bytes_.substr(position_, length);
    position_ += length + 1;
    return text;
}

inline std::optional<std::uint64_t> CompactJSONReader::plainUnsigned() {
    std::size_t start = position_;
    std::optional<JSONText::PlainNumber> number = JSONText::readPlainNumber(bytes_, position_);
    if (number && !number->negative && number->fractionDigits == 0) return number->digits;
    position_ = start;
    return std::nullopt;
}

inline bool CompactJSONReader::uuid(UUID& out) {
    constexpr std::size_t kLength = 36;
    if (bytes_.size() - position_ < kLength + 2 || bytes_[position_] != '"' || bytes_[position_ + kLength + 1] != '"') {
        return false;
    }
    if (!UUID::parse(bytes_.substr(position_ + 1, kLength), out)) return false;
    position_ += kLength + 2;
    return true;
}

}  // namespace tesselwick
