#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tesselwick {

// Finds files under some folders whose text contains a search text, case and
// accents ignored. At most one search per instance is alive. Main thread only.
class ContentSearch {
public:
    using Completion = std::function<void(std::vector<std::string> paths)>;
    static constexpr std::size_t kMaxResults = 500;
    static constexpr std::size_t kMinimumLength = 2;  // characters of the trimmed text

    virtual ~ContentSearch() = default;

    // Stops the previous search, then calls `completion` once on the main loop
    // with the paths found: before returning when the text, trimmed of spaces
    // and tabs, is under kMinimumLength characters or there are no scopes;
    // otherwise when the search ends. Never for a search stopped first.
    virtual void run(std::string_view text, std::vector<std::string> scopes, Completion completion) = 0;
    // Stops the running search, if any; its completion is never called.
    virtual void cancel() = 0;
};

using ContentSearchFactory = std::function<std::unique_ptr<ContentSearch>()>;

}  // namespace tesselwick
