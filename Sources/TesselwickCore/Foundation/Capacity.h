#pragma once

#include <algorithm>
#include <cstddef>

namespace tesselwick {

// Room for `count` elements ahead of a bulk append. Grows at least twofold and
// never shrinks, so calls made edit after edit stay amortized.
template <typename Vector>
void growVector(Vector& vector, std::size_t count) {
    if (count <= vector.capacity()) return;
    vector.reserve(std::max(count, 2 * vector.capacity()));
}

}  // namespace tesselwick
