#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/ContentIndex.h"
#include "Runtime/CancelFlag.h"

namespace tesselwick {

class SignalSources;

// Brings the content index up to date for some files as the board reads them:
// a file it does not hold as it is now is read (documents by `documents`, the
// media helper) and kept. Files it already holds cost one look each.
class ContentIndexer {
public:
    ContentIndexer(std::shared_ptr<ContentIndex> index, std::shared_ptr<SignalSources> documents);

    // Blocks the calling thread (never the main one) until done or `flag` is raised.
    void update(const std::vector<std::string>& paths, const CancelFlag& flag);

private:
    void updateOne(const std::string& path);

    std::shared_ptr<ContentIndex> index_;
    std::shared_ptr<SignalSources> documents_;
};

}  // namespace tesselwick
