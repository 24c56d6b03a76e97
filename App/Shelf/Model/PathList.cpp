/*
 * Packs the paths end to end and records where each one ends; a path starts where the one before
 * it ends, so every change must keep text and ends in step.
 */
#include "Shelf/Model/PathList.h"

#include <algorithm>

namespace tesselwick {

PathList::PathList(std::initializer_list<std::string_view> paths) {
    for (std::string_view path : paths) push_back(path);
}

PathList::PathList(const std::vector<std::string>& paths) {
    std::size_t bytes = 0;
    for (const std::string& path : paths) bytes += path.size();
    reserve(paths.size(), bytes);
    for (const std::string& path : paths) push_back(path);
}

void PathList::reserve(std::size_t count, std::size_t bytes) {
    ends_.reserve(count);
    text_.reserve(bytes);
}

void PathList::push_back(std::string_view path) {
    text_.append(path);
    ends_.push_back(text_.size());
}

// The position must be before end(). With "/a", "/bc", "/d" the ends are 2, 5, 7; erasing index 1
// cuts 3 bytes at 2 and leaves the ends 2, 4.
void PathList::erase(const_iterator position) {
    const std::size_t index = position.index();
    const std::size_t start = index == 0 ? 0 : ends_[index - 1];
    const std::size_t length = ends_[index] - start;
    text_.erase(start, length);
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t later = index; later < ends_.size(); ++later) ends_[later] -= length;
}

std::vector<std::string> PathList::strings() const { return {begin(), end()}; }

bool operator==(const PathList& list, const std::vector<std::string>& paths) {
    // Given both ends, std::equal also compares the lengths, so a mere prefix is unequal.
    return std::equal(list.begin(), list.end(), paths.begin(), paths.end(),
                      [](std::string_view a, const std::string& b) { return a == b; });
}

}  // namespace tesselwick
