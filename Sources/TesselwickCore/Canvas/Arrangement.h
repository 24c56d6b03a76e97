#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Canvas/CanvasItem.h"

namespace tesselwick {

// A board's arrangement: every item without its bookmark, in id text order,
// and the fingerprint that keeps the history from storing one twice in a row.
namespace Arrangement {

std::vector<CanvasItem> of(const ItemMap& items);
// FNV-1a over each item's id, rounded frame, parent, text, collapsed flag and
// colour, in id order, as lower-case hex without leading zeros.
std::string fingerprint(const std::vector<CanvasItem>& items);
// The bytes one item feeds the hash: hashing these of every item, in id order,
// gives the fingerprint.
void appendFingerprintBytes(std::string& out, const CanvasItem& item);
// The text of a finished hash.
std::string fingerprintText(std::uint64_t hash);

}  // namespace Arrangement

}  // namespace tesselwick
