#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick {

// A file's content type: its type identifier ("public.jpeg") and every
// identifier it conforms to, directly or through its parents.
struct ContentType {
    std::string identifier;
    std::vector<std::string> supertypes;

    // A type conforms to itself and to each of its supertypes.
    bool conforms(std::string_view other) const {
        return identifier == other ||
               std::find(supertypes.begin(), supertypes.end(), other) != supertypes.end();
    }
};

}  // namespace tesselwick
