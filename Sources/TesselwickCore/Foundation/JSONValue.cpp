/*
 * Gives JSON values their equality, their hash and their typed reads. Equality and hashing rest on
 * the same two reductions, wholeNumber for numbers and canonical composition for texts and keys,
 * so that equal values hash alike; a change to one side needs the same change to the other. The
 * typed reads return nothing when the kind does not match or when a number cannot be given exactly
 * as the integer asked for.
 */
#include "Foundation/JSONValue.h"

#include <cmath>

#include "Foundation/FNV1a.h"
#include "Foundation/TextOrder.h"

namespace tesselwick {

namespace {

// Equal bytes settle the matter at once; plainTextCompare runs only for texts that differ in their
// bytes.
bool sameText(std::string_view a, std::string_view b) { return a == b || plainTextCompare(a, b) == 0; }

// Looks each key of a up in b by its bytes first, and falls back to composed forms only on a miss.
// Thus a key é stored as one code point finds the same key stored as e plus a combining accent.
bool sameMembers(const JSONValue::Object& a, const JSONValue::Object& b) {
    if (a.size() != b.size()) return false;
    std::map<std::string, const JSONValue*> canonicalB;  // built only when a key differs in form
    for (const auto& [key, value] : a) {
        auto found = b.find(key);
        const JSONValue* other = found == b.end() ? nullptr : &found->second;
        if (!other) {
            // An empty map means not built yet: b has as many members as a, so it is not empty
            // inside this loop and the map is filled at most once.
            if (canonicalB.empty())
                for (const auto& [bKey, bValue] : b) canonicalB.emplace(canonicalComposition(bKey), &bValue);
            auto canonical = canonicalB.find(canonicalComposition(key));
            if (canonical != canonicalB.end()) other = canonical->second;
        }
        if (!other || !(value == *other)) return false;
    }
    return true;
}

// Composed first, because texts that differ only in composition compare as equal and must land in
// the same bucket.
std::size_t textHash(std::string_view text) { return std::hash<std::string>{}(canonicalComposition(text)); }

// A whole number of the 64-bit range as its sign and two's complement bits:
// the one form an exact integer and a whole double share, so that the two
// compare by their exact value rather than through a rounded double.
struct WholeNumber {
    bool negative;
    std::uint64_t bits;
    friend bool operator==(const WholeNumber&, const WholeNumber&) = default;
};

std::optional<WholeNumber> wholeNumber(const JSONNumber& number) {
    // The unsigned form is tried first, so a signed 5 and an unsigned 5 both give {false, 5}, and
    // the signed branch below is reached only by negative integers.
    if (auto unsignedValue = number.exactUInt64()) return WholeNumber{false, *unsignedValue};
    if (auto signedValue = number.exactInt64()) return WholeNumber{true, static_cast<std::uint64_t>(*signedValue)};
    double v = number.value();
    if (!std::isfinite(v) || std::trunc(v) != v) return std::nullopt;
    // Negative zero passes this test too and becomes {false, 0}, the same as 0.
    if (v >= 0) {
        // The bound is exclusive because 2^64 itself does not fit, and converting a double outside
        // the target's range is undefined.
        if (v >= 18446744073709551616.0) return std::nullopt;  // 2^64
        return WholeNumber{false, static_cast<std::uint64_t>(v)};
    }
    if (v < -9223372036854775808.0) return std::nullopt;  // -2^63
    // Goes through int64_t because a negative double cannot be converted straight to an unsigned
    // type; -1.0 gives the same bits as the exact integer -1.
    return WholeNumber{true, static_cast<std::uint64_t>(static_cast<std::int64_t>(v))};
}

}  // namespace

bool operator==(const JSONValue& a, const JSONValue& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case JSONValue::Kind::null: return true;
        case JSONValue::Kind::boolean: return *a.boolValue() == *b.boolValue();
        case JSONValue::Kind::number: return *a.numberValue() == *b.numberValue();
        case JSONValue::Kind::string: return sameText(*a.textValue(), *b.textValue());
        case JSONValue::Kind::array: return *a.arrayValue() == *b.arrayValue();
        case JSONValue::Kind::object: return sameMembers(*a.objectValue(), *b.objectValue());
    }
    return false;
}

// The double may be rounded while bits_ stays exact: 9007199254740993 is held as the double
// 9007199254740992 beside its true bits.
JSONNumber JSONNumber::fromInt64(std::int64_t value) {
    JSONNumber n(static_cast<double>(value));
    n.form_ = Form::signedInt;
    n.bits_ = static_cast<std::uint64_t>(value);
    return n;
}

JSONNumber JSONNumber::fromUInt64(std::uint64_t value) {
    JSONNumber n(static_cast<double>(value));
    n.form_ = Form::unsignedInt;
    n.bits_ = value;
    return n;
}

std::optional<std::int64_t> JSONNumber::exactInt64() const {
    if (form_ == Form::signedInt) return static_cast<std::int64_t>(bits_);
    if (form_ == Form::unsignedInt && bits_ <= std::uint64_t(INT64_MAX)) return static_cast<std::int64_t>(bits_);
    return std::nullopt;
}

std::optional<std::uint64_t> JSONNumber::exactUInt64() const {
    if (form_ == Form::unsignedInt) return bits_;
    // A negative integer has no unsigned value, though its bits would read as a huge one.
    if (form_ == Form::signedInt && static_cast<std::int64_t>(bits_) >= 0) return bits_;
    return std::nullopt;
}

bool operator==(const JSONNumber& a, const JSONNumber& b) {
    std::optional<WholeNumber> aWhole = wholeNumber(a), bWhole = wholeNumber(b);
    // A whole number never equals one that is not whole or lies beyond 64 bits.
    if (aWhole || bWhole) return aWhole == bWhole;
    // Reached only by fractions, doubles beyond 64 bits and non-finite values; NaN stays unequal
    // to itself.
    return a.value_ == b.value_;
}

JSONValue::JSONValue(const std::optional<std::string>& text) {
    if (text) storage_ = *text;
}

JSONValue::JSONValue(const std::optional<Date>& date) {
    if (date) storage_ = date->iso8601();
}

JSONValue JSONValue::object(std::initializer_list<std::pair<std::string, JSONValue>> members) {
    Object result;
    for (const auto& [key, value] : members) result.insert_or_assign(key, value);
    return result;
}

// The key is matched by its bytes, not by canonical form as in equality. A null pointer means no
// such member or not an object; a member holding JSON null gives a valid pointer. The pointer
// refers into this value's own map.
const JSONValue* JSONValue::operator[](std::string_view key) const {
    const Object* members = objectValue();
    if (!members) return nullptr;
    auto found = members->find(key);
    return found == members->end() ? nullptr : &found->second;
}

std::optional<std::string> JSONValue::stringValue() const {
    if (auto text = std::get_if<std::string>(&storage_)) return *text;
    return std::nullopt;
}

std::optional<std::int64_t> JSONValue::intValue() const {
    const JSONNumber* n = numberValue();
    if (!n) return std::nullopt;
    double v = n->value();
    // Below 10^15 a double holds every integer exactly, so reading exact integers through value()
    // loses nothing: 999999999999999 is returned, 1e15 is not.
    if (!std::isfinite(v) || std::round(v) != v || std::fabs(v) >= 1e15) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<std::uint64_t> JSONValue::uint64Value() const {
    const JSONNumber* n = numberValue();
    if (!n) return std::nullopt;
    // Exact integers skip the double, which would round above 2^53; a negative one gives nothing.
    if (n->isExactInteger()) return n->exactUInt64();
    double v = n->value();
    if (!std::isfinite(v) || std::round(v) != v || v < 0 || v > 9007199254740992.0) return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

std::optional<double> JSONValue::doubleValue() const {
    if (const JSONNumber* n = numberValue()) return n->value();
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const {
    if (auto flag = std::get_if<bool>(&storage_)) return *flag;
    return std::nullopt;
}

}  // namespace tesselwick

std::size_t std::hash<tesselwick::JSONValue>::operator()(const tesselwick::JSONValue& value) const noexcept {
    using tesselwick::JSONValue;
    std::size_t seed = static_cast<std::size_t>(value.kind()) * 0x9E3779B97F4A7C15ULL;
    // Depends on the order of the calls, so array elements count by position.
    auto mix = [&seed](std::size_t h) { seed ^= h + 0x9E3779B97F4A7C15ULL + (seed << 6) + (seed >> 2); };
    switch (value.kind()) {
        case JSONValue::Kind::null: break;
        case JSONValue::Kind::boolean: mix(*value.boolValue()); break;
        case JSONValue::Kind::number: {
            // As equality: whole numbers by their exact value (0 and -0 alike).
            const tesselwick::JSONNumber& number = *value.numberValue();
            // 1, 1.0 and an unsigned 1 all take this branch with the same bits; hashing the double
            // instead would part from equality, which compares the bits.
            if (auto whole = tesselwick::wholeNumber(number))
                mix(std::hash<std::uint64_t>{}(whole->bits) ^ whole->negative);
            else
                mix(std::hash<double>{}(number.value()));
            break;
        }
        case JSONValue::Kind::string: mix(tesselwick::textHash(*value.textValue())); break;
        case JSONValue::Kind::array:
            for (const auto& element : *value.arrayValue()) mix((*this)(element));
            break;
        case JSONValue::Kind::object: {
            // Summed, so that neither the order of the members nor the form of
            // canonically equivalent keys changes the hash.
            std::size_t members = 0;
            for (const auto& [key, member] : *value.objectValue())
                members += (tesselwick::textHash(key) * 0x9E3779B97F4A7C15ULL) ^ (*this)(member);
            mix(members);
            break;
        }
    }
    return seed;
}
