#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "Foundation/JSONValue.h"

namespace tesselwick {

// The elements of a document that is an array (strict UTF-8), each read as
// JSONValue::decode reads it there, one at a time: a long array never stands
// in memory as one tree. The bytes must outlive it.
class JSONElements {
public:
    // Checks the whole document, building nothing; throws JSONDecodeError
    // where JSONValue::decode would, so a faulty document gives no element.
    explicit JSONElements(std::string_view bytes);
    // The next element; none after the last.
    std::optional<JSONValue> next();
    // How many elements the array holds, found by the check.
    std::size_t count() const { return count_; }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;  // at the next element, or at the end after the last
    std::size_t count_ = 0;
};

}  // namespace tesselwick
