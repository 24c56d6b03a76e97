/*
 * Searches file contents by folding the query once and looking for it in each readable file's
 * folded text. A run hands the walk to a worker and posts the paths back to the loop. Two signals
 * end a run: the flag stops the walk, and the token holds back a result already posted.
 */
#include "Platform/WalkingContentSearch.h"

#include <memory>

#include "Foundation/Characters.h"
#include "Foundation/SearchFolding.h"
#include "Foundation/TextTrimming.h"
#include "Platform/ContentText.h"
#include "Platform/ScopeWalk.h"

namespace tesselwick {

WalkingContentSearch::WalkingContentSearch(std::shared_ptr<MainLoop> loop, std::shared_ptr<Workers> workers,
                                           std::shared_ptr<SignalSources> documents)
    : loop_(std::move(loop)), workers_(std::move(workers)), documents_(std::move(documents)) {}

void WalkingContentSearch::run(std::string_view text, std::vector<std::string> scopes, Completion completion) {
    // A new run replaces the earlier one, whose completion is then not called if it is still
    // waiting.
    cancel();
    const std::string_view trimmed = trimmingSpacesAndTabs(text);
    // These cases complete at once with no paths, before run returns.
    if (characterCount(trimmed) < kMinimumLength || scopes.empty() || !workers_) {
        completion({});
        return;
    }
    flag_ = std::make_shared<CancelFlag>();
    token_ = TaskToken::make();
    workers_->run(Workers::Priority::userInitiated,
                  [loop = loop_, documents = documents_, flag = flag_, token = token_,
                   needle = foldedForSearch(trimmed), scopes = std::move(scopes),
                   completion = std::move(completion)]() mutable {
                      std::vector<std::string> paths = walk(needle, scopes, documents.get(), *flag);
                      if (flag->isCancelled()) return;
                      loop->post([token, paths = std::move(paths), completion = std::move(completion)]() mutable {
                          // Checked again here because cancel may come between the post and this
                          // call.
                          if (!token->isCancelled()) completion(std::move(paths));
                      });
                  });
}

void WalkingContentSearch::cancel() {
    if (flag_) flag_->cancel();
    if (token_) token_->cancel();
    flag_.reset();
    token_.reset();
}

std::vector<std::string> WalkingContentSearch::walk(const std::string& needle, const std::vector<std::string>& scopes,
                                                    SignalSources* documents, const CancelFlag& flag) {
    std::vector<std::string> hits;
    ScopeWalk::files(scopes, flag, [&](const ScopeWalk::File& file) {
        const ContentText::Kind kind = ContentText::kindOf(file.name);
        if (kind == ContentText::Kind::none) return true;
        const auto text = ContentText::read(file.folder, file.name, file.path, kind, documents);
        if (text && !flag.isCancelled() && foldedForSearch(*text).find(needle) != std::string::npos)
            hits.push_back(file.path);
        // False asks the walk to stop once the limit is reached.
        return hits.size() < kMaxResults;
    });
    return hits;
}

}  // namespace tesselwick
