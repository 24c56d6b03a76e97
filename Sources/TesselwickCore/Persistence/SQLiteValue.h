/*
 * Carries one value to or from SQL in a variant whose index, 0 to 4, is its kind. The factories
 * set that index and the is and as calls test it, so the order of the alternatives and these
 * numbers must change together. asText and asBlob return pointers into the value, good only while
 * it lives unchanged.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tesselwick {

// One SQL value: text, a 64-bit integer, a double, a blob or null.
class SQLiteValue {
public:
    SQLiteValue() = default;  // null

    static SQLiteValue text(std::string value) { return SQLiteValue(Storage(std::in_place_index<0>, std::move(value))); }
    static SQLiteValue integer(std::int64_t value) { return SQLiteValue(Storage(std::in_place_index<1>, value)); }
    static SQLiteValue real(double value) { return SQLiteValue(Storage(std::in_place_index<2>, value)); }
    static SQLiteValue blob(std::string bytes) { return SQLiteValue(Storage(std::in_place_index<3>, Blob{std::move(bytes)})); }
    static SQLiteValue null() { return SQLiteValue(); }

    bool isText() const { return storage_.index() == 0; }
    bool isInteger() const { return storage_.index() == 1; }
    bool isReal() const { return storage_.index() == 2; }
    bool isBlob() const { return storage_.index() == 3; }
    bool isNull() const { return storage_.index() == 4; }

    // Each gives nothing unless the value has that kind, except that asReal()
    // also converts an integer (while asInteger() of a real gives nothing).
    const std::string* asText() const { return isText() ? &std::get<0>(storage_) : nullptr; }
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asReal() const;
    const std::string* asBlob() const { return isBlob() ? &std::get<3>(storage_).bytes : nullptr; }

    // Kinds must match as well as contents: integer 1 differs from real 1.0, and text from a blob
    // of the same bytes. Two nulls are equal, unlike in SQL.
    friend bool operator==(const SQLiteValue&, const SQLiteValue&) = default;

private:
    struct Blob {
        std::string bytes;
        friend bool operator==(const Blob&, const Blob&) = default;
    };
    using Storage = std::variant<std::string, std::int64_t, double, Blob, std::monostate>;

    explicit SQLiteValue(Storage storage) : storage_(std::move(storage)) {}

    // Without the index a new value would start as the first alternative, an empty text, instead
    // of null.
    Storage storage_{std::in_place_index<4>};
};

inline std::optional<std::int64_t> SQLiteValue::asInteger() const {
    if (isInteger()) return std::get<1>(storage_);
    return std::nullopt;
}

inline std::optional<double> SQLiteValue::asReal() const {
    if (isReal()) return std::get<2>(storage_);
    // Exact up to 2^53 in magnitude; beyond that it may round, as 9007199254740993 becomes
    // 9007199254740992.
    if (isInteger()) return static_cast<double>(std::get<1>(storage_));
    return std::nullopt;
}

}  // namespace tesselwick
