#pragma once

#include <string>
#include <vector>

#include "Foundation/JSONValue.h"

namespace tesselwick {

// The structured answer the on-device model is asked for when expanding a search.
struct SearchTerms {
    static constexpr std::size_t kMaxTerms = 8;

    std::vector<std::string> terms;

    // The JSON schema of the answer, with the guide on `terms`.
    static const JSONValue& schema();
    // Throws JSONDecodeError unless `json` is an object whose "terms" is a list of texts.
    static SearchTerms fromJSON(const JSONValue& json);
};

}  // namespace tesselwick
