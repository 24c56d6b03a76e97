#include "Platform/IndexedContentSearch.h"

#include <unordered_set>

#include "Foundation/Characters.h"
#include "Foundation/SearchFolding.h"
#include "Foundation/TextTrimming.h"
#include "Platform/ContentText.h"
#include "Platform/ScopeWalk.h"
#include "Platform/WalkingContentSearch.h"

namespace tesselwick {

IndexedContentSearch::IndexedContentSearch(std::shared_ptr<MainLoop> loop, std::shared_ptr<Workers> workers,
                                           std::shared_ptr<ContentIndex> index,
                                           std::shared_ptr<SignalSources> documents)
    : loop_(std::move(loop)), workers_(std::move(workers)), index_(std::move(index)), documents_(std::move(documents)) {}

void IndexedContentSearch::run(std::string_view text, std::vector<std::string> scopes, Completion completion) {
    cancel();
    const std::string_view trimmed = trimmingSpacesAndTabs(text);
    if (characterCount(trimmed) < kMinimumLength || scopes.empty() || !workers_) {
        completion({});
        return;
    }
    flag_ = std::make_shared<CancelFlag>();
    token_ = TaskToken::make();
    workers_->run(Workers::Priority::userInitiated,
                  [loop = loop_, index = index_, documents = documents_, flag = flag_, token = token_,
                   needle = foldedForSearch(trimmed), scopes = std::move(scopes),
                   completion = std::move(completion)]() mutable {
                      Result result = search(needle, scopes, *index, documents.get(), *flag);
                      if (flag->isCancelled()) return;
                      loop->post([token, paths = std::move(result.paths), completion = std::move(completion)]() mutable {
                          if (!token->isCancelled()) completion(std::move(paths));
                      });
                      // After the answer: the writer may be busy with the board's reading.
                      remember(*index, result);
                  });
}

void IndexedContentSearch::cancel() {
    if (flag_) flag_->cancel();
    if (token_) token_->cancel();
    flag_.reset();
    token_.reset();
}

IndexedContentSearch::Result IndexedContentSearch::search(const std::string& needle,
                                                          const std::vector<std::string>& scopes, ContentIndex& index,
                                                          SignalSources* documents, const CancelFlag& flag) {
    Result result;
    std::optional<ContentIndex::Lookup> known = index.lookup(needle, scopes);
    if (!known) {
        result.paths = WalkingContentSearch::walk(needle, scopes, documents, flag);
        return result;
    }
    std::unordered_set<std::string> seen;
    ScopeWalk::files(scopes, flag, [&](const ScopeWalk::File& file) {
        const ContentText::Kind kind = ContentText::kindOf(file.name);
        if (kind == ContentText::Kind::none || !seen.insert(file.path).second) return true;
        const ContentIndex::Stamp stamp = ContentIndex::Stamp::of(file.status);
        bool found = false;
        if (auto entry = known->entries.find(file.path); entry != known->entries.end() && entry->second.stamp == stamp) {
            found = known->matching.contains(file.path);
        } else {
            std::optional<std::string> folded;
            if (auto text = ContentText::read(file.folder, file.name, file.path, kind, documents))
                folded = foldedForSearch(*text);
            if (flag.isCancelled()) return false;
            found = folded && folded->find(needle) != std::string::npos;
            result.learnt.push_back({file.path, stamp, std::move(folded)});
        }
        if (found) result.paths.push_back(file.path);
        return result.paths.size() < kMaxResults;
    });
    if (!flag.isCancelled() && result.paths.size() < kMaxResults) {
        for (const auto& [path, entry] : known->entries) {
            if (!seen.contains(path)) result.gone.push_back(path);
        }
    }
    return result;
}

void IndexedContentSearch::remember(ContentIndex& index, Result& result) {
    for (Result::Learnt& learnt : result.learnt) index.storeFolded(learnt.path, learnt.stamp, std::move(learnt.folded));
    index.remove(result.gone);
}

}  // namespace tesselwick
