#include "Platform/ContentIndexer.h"

#include <fcntl.h>

#include "Platform/ContentText.h"
#include "Runtime/ConcurrentPerform.h"

namespace tesselwick {

ContentIndexer::ContentIndexer(std::shared_ptr<ContentIndex> index, std::shared_ptr<SignalSources> documents)
    : index_(std::move(index)), documents_(std::move(documents)) {}

void ContentIndexer::update(const std::vector<std::string>& paths, const CancelFlag& flag) {
    if (!index_->isWorking()) return;
    concurrentPerform(paths.size(), [&](std::size_t i) {
        if (!flag.isCancelled()) updateOne(paths[i]);
    });
}

void ContentIndexer::updateOne(const std::string& path) {
    const ContentText::Kind kind = ContentText::kindOf(path);
    if (kind == ContentText::Kind::none) return;
    const std::optional<ContentIndex::Stamp> stamp = ContentIndex::Stamp::of(path);
    if (!stamp) return;
    if (const auto entry = index_->entry(path); entry && entry->stamp == *stamp) return;
    index_->store(path, *stamp, ContentText::read(AT_FDCWD, path, path, kind, documents_.get()));
}

}  // namespace tesselwick
