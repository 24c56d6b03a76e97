#pragma once

#include <algorithm>
#include <cstddef>

namespace tesselwick {

// Room for `count` elements ahead of a bulk insert, so a large table is
// rehashed once rather than at every doubling on the way. Grows at least
// twofold and never shrinks: calls made edit after edit stay amortized, and a
// table that already fits is left as it is.
template <typename HashTable>
void growHashTable(HashTable& table, std::size_t count) {
    if (static_cast<double>(count) <= static_cast<double>(table.bucket_count()) * table.max_load_factor()) return;
    table.reserve(std::max(count, 2 * table.size()));
}

template <typename Vector>
void growVector(Vector& vector, std::size_t count) {
    if (count <= vector.capacity()) return;
    vector.reserve(std::max(count, 2 * vector.capacity()));
}

}  // namespace tesselwick
