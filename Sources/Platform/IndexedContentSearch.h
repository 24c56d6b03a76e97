#pragma once

#include <memory>
#include <optional>

#include "Platform/ContentIndex.h"
#include "Platform/ContentSearch.h"
#include "Runtime/CancelFlag.h"
#include "Runtime/MainLoop.h"
#include "Runtime/TaskToken.h"
#include "Runtime/Workers.h"

namespace tesselwick {

class SignalSources;

// A content search that answers from the content index. It still walks the
// folders, but only to see which files are there and whether the index holds
// each as it is now: a file the index does not hold yet, or holds out of
// date, is read once (as WalkingContentSearch reads it) and kept for the next
// search. Found paths come in walk order, at most kMaxResults. Without a
// working index it is a WalkingContentSearch.
class IndexedContentSearch final : public ContentSearch {
public:
    // What one search found, and what it learnt for the index.
    struct Result {
        struct Learnt {
            std::string path;
            ContentIndex::Stamp stamp;
            std::optional<std::string> folded;
        };
        std::vector<std::string> paths;
        std::vector<Learnt> learnt;
        std::vector<std::string> gone;  // kept, but no longer in the folders
    };

    IndexedContentSearch(std::shared_ptr<MainLoop> loop, std::shared_ptr<Workers> workers,
                         std::shared_ptr<ContentIndex> index, std::shared_ptr<SignalSources> documents);

    void run(std::string_view text, std::vector<std::string> scopes, Completion completion) override;
    void cancel() override;

    // The search itself, on the calling thread, for the already folded `needle`.
    static Result search(const std::string& needle, const std::vector<std::string>& scopes, ContentIndex& index,
                         SignalSources* documents, const CancelFlag& flag);
    // Writes what the search learnt into the index.
    static void remember(ContentIndex& index, Result& result);

private:
    std::shared_ptr<MainLoop> loop_;
    std::shared_ptr<Workers> workers_;
    std::shared_ptr<ContentIndex> index_;
    std::shared_ptr<SignalSources> documents_;
    std::shared_ptr<CancelFlag> flag_;
    std::shared_ptr<TaskToken> token_;
};

}  // namespace tesselwick
