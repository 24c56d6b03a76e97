/*
 * Answers a text search from the content index on a worker and delivers the paths on the main
 * loop. Each run cancels the one before it, so at most one search is current. The static search
 * asks the index, compares each hit with the file on disk and repairs outdated entries, and it
 * falls back to walking the folders when the index can't answer.
 */
#include "Platform/IndexedContentSearch.h"

#include "Files/FileInfo.h"
#include "Foundation/Characters.h"
#include "Foundation/SearchFolding.h"
#include "Foundation/TextTrimming.h"
#include "Platform/WalkingContentSearch.h"

namespace tesselwick {

namespace {

// The hits still as the index kept them; `stale` gets the changed ones and
// `gone` those no longer there.
std::vector<std::string> currentHits(std::vector<ContentIndex::Hit>& hits, std::vector<std::string>& stale,
                                     std::vector<std::string>& gone) {
    std::vector<std::string> paths;
    for (ContentIndex::Hit& hit : hits) {
        // The index may lag behind the disk, so each hit is checked against the file's present
        // state. Paths are moved out, which leaves the hits unusable afterwards.
        const std::optional<struct stat> status = ContentReader::statusOf(hit.path);
        if (!status) {
            gone.push_back(std::move(hit.path));
        } else if (ContentIndex::Stamp::of(*status) == hit.stamp) {
            paths.push_back(std::move(hit.path));
        } else {
            stale.push_back(std::move(hit.path));
        }
    }
    return paths;
}

}  // namespace

IndexedContentSearch::IndexedContentSearch(std::shared_ptr<MainLoop> loop, std::shared_ptr<Workers> workers,
                                           std::shared_ptr<ContentIndexer> indexer)
    : loop_(std::move(loop)), workers_(std::move(workers)), indexer_(std::move(indexer)) {}

void IndexedContentSearch::run(std::string_view text, std::vector<std::string> scopes, Completion completion) {
    cancel();
    const std::string_view trimmed = trimmingSpacesAndTabs(text);
    if (characterCount(trimmed) < kMinimumLength || scopes.empty() || !workers_) {
        // Called directly, before run returns, unlike the posted completion of a real search.
        completion({});
        return;
    }
    // The flag stops the work on the worker; the token holds back a completion already posted to
    // the loop.
    flag_ = std::make_shared<CancelFlag>();
    token_ = TaskToken::make();
    // The job captures shared pointers and its own copy of the needle, not this object or the view
    // text, as both may be gone when it runs.
    workers_->run(Workers::Priority::userInitiated,
                  [loop = loop_, indexer = indexer_, flag = flag_, token = token_, needle = foldedForSearch(trimmed),
                   scopes = std::move(scopes), completion = std::move(completion)]() mutable {
                      std::vector<std::string> paths = search(needle, scopes, *indexer, *flag);
                      if (flag->isCancelled()) return;
                      loop->post([token, paths = std::move(paths), completion = std::move(completion)]() mutable {
                          // cancel may have come between the post and this call, so the token is
                          // checked again here.
                          if (!token->isCancelled()) completion(std::move(paths));
                      });
                  });
}

void IndexedContentSearch::cancel() {
    if (flag_) flag_->cancel();
    if (token_) token_->cancel();
    flag_.reset();
    token_.reset();
}

std::vector<std::string> IndexedContentSearch::search(const std::string& needle, const std::vector<std::string>& scopes,
                                                      ContentIndexer& indexer, const CancelFlag& flag) {
    ContentReader& reader = indexer.reader();
    ContentIndex& index = reader.index();
    if (!index.isWorking()) return WalkingContentSearch::walk(needle, scopes, reader.documents(), flag);
    std::vector<std::string> roots;
    for (const std::string& scope : scopes) roots.push_back(standardizedPath(scope));
    // Folders no board has named to the index yet (a search before the first
    // reading starts) are walked, as before there was an index.
    if (!indexer.updateDueUnder(roots, flag) && index.holdsAnyUnder(roots) == false)
        return WalkingContentSearch::walk(needle, scopes, reader.documents(), flag);
    // A hit changed or gone since it was kept is read again or dropped, and
    // the index asked once more, so the answer still holds the first hits.
    for (int attempt = 0;; ++attempt) {
        if (flag.isCancelled()) return {};
        std::optional<std::vector<ContentIndex::Hit>> hits = index.find(needle, roots, flag, ContentSearch::kMaxResults);
        if (!hits) {
            // No answer has two causes: a cancelled search ends with nothing, and otherwise the
            // folders are walked.
            if (flag.isCancelled()) return {};
            return WalkingContentSearch::walk(needle, scopes, reader.documents(), flag);
        }
        std::vector<std::string> stale;
        std::vector<std::string> gone;
        std::vector<std::string> paths = currentHits(*hits, stale, gone);
        index.remove(gone);
        if ((stale.empty() && gone.empty()) || attempt == 1) return paths;
        indexer.update(stale, flag);
    }
}

}  // namespace tesselwick
