#pragma once

#include <memory>
#include <mutex>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/ContentReader.h"
#include "Runtime/CancelFlag.h"

namespace tesselwick {

// Keeps the content index in step with what the boards know: the files a
// board reads and those its folder events name are due for a look until
// they have been brought up to date through the shared reader. A search
// reads the due files under its folders first, so it need not list them.
// Any thread; `update` and `updateDueUnder` never on the main one.
class ContentIndexer {
public:
    explicit ContentIndexer(std::shared_ptr<ContentReader> reader);

    ContentReader& reader() const { return *reader_; }

    // These files were changed, added or removed, or are about to be read.
    void due(const std::vector<std::string>& paths);
    // Brings the files up to date; blocks until done or `flag` is raised.
    void update(const std::vector<std::string>& paths, const CancelFlag& flag);
    // As update, for the due files under the folders.
    // Brings the due files under `folders` up to date; false when none was due.
    bool updateDueUnder(const std::vector<std::string>& folders, const CancelFlag& flag);

private:
    std::vector<std::string> dueUnder(const std::vector<std::string>& folders);
    void updateOne(const std::string& path, const CancelFlag& flag);

    std::shared_ptr<ContentReader> reader_;
    std::mutex lock_;
    // Sorted, so the files under a folder are one range; each with the count
    // of times it was named, so a change named during a read stays due.
    std::map<std::string, std::uint64_t> due_;
    std::uint64_t named_ = 0;
};

}  // namespace tesselwick
