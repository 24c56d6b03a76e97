#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Shelf/Model/ShelfCollection.h"

namespace tesselwick {

class BoardController;

// The Shelf's search by file name over its collections and the open board.
namespace ShelfSearch {

inline constexpr std::size_t kLimit = 80;

// The query without leading and trailing tabs and space separators; line
// breaks stay, so a query of a newline is not blank.
std::string_view trimmed(std::string_view query);

// The text as the content search folds it (case and diacritics dropped, no
// locale), faster for the Latin script's common letters.
std::string folded(std::string_view text);

// Files whose name (extension included) contains the trimmed query, ignoring
// case and diacritics: the collections' files first, in their order, then the
// board's other files with a card, by path; each file once, at most kLimit.
std::vector<std::string> matches(const std::vector<ShelfCollection>& collections, std::string_view query,
                                 const BoardController* board);

}  // namespace ShelfSearch

}  // namespace tesselwick
