#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/ContentIndexer.h"
#include "Platform/ContentSearch.h"
#include "Runtime/CancelFlag.h"
#include "Runtime/MainLoop.h"
#include "Runtime/TaskToken.h"
#include "Runtime/Workers.h"

namespace tesselwick {

// A content search that answers from the content index without listing the
// folders: it first brings the files due under them up to date (through the
// shared reader, so nothing is decoded twice), then asks the index and looks
// at each hit once to see it is still the version whose text was kept (a
// changed one is read again, a gone one leaves the index). Found paths come
// in walk order, at most kMaxResults. Without a working index it walks as
// WalkingContentSearch does.
class IndexedContentSearch final : public ContentSearch {
public:
    IndexedContentSearch(std::shared_ptr<MainLoop> loop, std::shared_ptr<Workers> workers,
                         std::shared_ptr<ContentIndexer> indexer);

    void run(std::string_view text, std::vector<std::string> scopes, Completion completion) override;
    void cancel() override;

    // The search itself, on the calling thread, for the already folded `needle`.
    static std::vector<std::string> search(const std::string& needle, const std::vector<std::string>& scopes,
                                           ContentIndexer& indexer, const CancelFlag& flag);

private:
    std::shared_ptr<MainLoop> loop_;
    std::shared_ptr<Workers> workers_;
    std::shared_ptr<ContentIndexer> indexer_;
    std::shared_ptr<CancelFlag> flag_;
    std::shared_ptr<TaskToken> token_;
};

}  // namespace tesselwick
