/*
 * Keeps the board's search current with a name index built from the file table and a meaning index
 * filled in batches on workers. A changed text, filter or scope leads to update(), which
 * recomputes results and highlight and starts the slower searches. A rebuild makes the name index
 * first, so names can be searched at once, then reads new or redated files; readMeaningBatch and
 * applyMeaningBatch take turns until the run is done. Indexes and published state change on the
 * main thread, and shared flags tell the workers to give up.
 */
#include <algorithm>
#include <utility>

#include "Foundation/TextTrimming.h"
#include "Map/SentenceEmbedder.h"
#include "Model/BoardSearch.h"
#include "Model/BoardControllerTexts.h"
#include "Platform/WalkingContentSearch.h"
#include "Runtime/CancellationError.h"

namespace tesselwick {

namespace {

// The stamp of a file without a modification date.
constexpr Date kDistantPast{-63114076800.0};

// A file without a date gets the same stamp each time, so once read it is not read again at every
// rebuild.
Date stampOf(const FileInfo& info) { return info.modified.value_or(kDistantPast); }

// Turns cancellation into an empty result, on which the batch is dropped; other exceptions pass
// through.
std::optional<MapOrganizer::Analysis> analyzeWithOrganizer(const MapOrganizer& organizer,
                                                           const std::vector<FileRef>& batch,
                                                           const MapOrganizer::IsCancelled& isCancelled) {
    try {
        return organizer.analyze(batch, isCancelled, [](double) {});
    } catch (const CancellationError&) {
        return std::nullopt;
    }
}

}  // namespace

// Document, file table and services are held by reference and must outlive the search. setSelf has
// to be called before any work is scheduled: with an empty handle the delayed callbacks find no
// owner and do nothing.
BoardSearch::BoardSearch(const BoardDocument& document, const FileInfoTable& fileInfos,
                         const ControllerServices& services, std::shared_ptr<BoardStore> store, Hooks hooks)
    : document_(document),
      fileInfos_(fileInfos),
      services_(services),
      store_(std::move(store)),
      hooks_(std::move(hooks)),
      queryBuilder_(SentenceEmbedder::make("en")),
      contentSearch_(makeContentSearch()),
      indexTask_(services_.loop, kIndexDelay),
      contentSearchTask_(services_.loop, kContentSearchDelay),
      relatedTask_(services_.loop, kRelatedDelay) {}

// One semantic indexing run: its reader, its files and its flag.
struct BoardSearch::MeaningRun {
    std::shared_ptr<const MapOrganizer> organizer;
    std::vector<FileRef> files;
    std::shared_ptr<CancelFlag> flag;
    // Files already applied, which is also where the next batch starts.
    std::size_t done = 0;
};

std::unique_ptr<ContentSearch> BoardSearch::makeContentSearch() const {
    if (services_.contentSearch) return services_.contentSearch();
    return std::make_unique<WalkingContentSearch>(services_.loop, services_.workers, services_.signalSources);
}

std::string BoardSearch::trimmedSearchText() const { return std::string(trimmingSpacesAndTabs(searchText.get())); }

void BoardSearch::setSearchText(std::string text) {
    const bool changed = text != searchText.get();
    searchText.set(std::move(text));
    if (changed) update();
}

void BoardSearch::setFilter(SearchFilter value) {
    const bool changed = !(value == filter.get());
    filter.set(std::move(value));
    if (changed) update();
}

bool BoardSearch::inScope(const UUID& id) const { return !searchScope.get() || scopeMembers_.contains(id); }

void BoardSearch::searchWithin(const UUID& id) {
    const CanvasItem* item = document_.find(id);
    if (!item || item->kind != ItemKind::region) return;
    searchScope.set(id);
    update();
}

void BoardSearch::clearSearchScope() {
    if (!searchScope.get()) return;
    searchScope.set(std::nullopt);
    update();
}

void BoardSearch::update() {
    similarSource.set(std::nullopt);
    if (std::optional<UUID> scope = searchScope.get()) {
        if (!document_.find(*scope)) {
            // The region is gone, so the search covers the whole board again; inScope ignores the
            // old scopeMembers_ while there is no scope.
            searchScope.set(std::nullopt);
        } else {
            // Collected anew each time, since cards may have moved in or out of the region.
            IDSet members;
            for (const UUID& id : document_.descendants(*scope)) {
                const CanvasItem* item = document_.find(id);
                if (item && item->kind == ItemKind::file) members.insert(id);
            }
            scopeMembers_ = std::move(members);
        }
    }

    const std::string query = trimmedSearchText();
    const Date now = services_.loop->date();
    const SearchFilter& current = filter.get();
    std::vector<UUID> results;
    if (!query.empty() || current.isActive()) {
        for (const UUID& id : index_.search(query, current, kResultLimit, now, services_.calendar)) {
            if (inScope(id)) results.push_back(id);
        }
    }
    searchResults.set(results);

    if (!query.empty()) {
        // Name hits light up now; content and related hits join later through refreshHighlight.
        highlight_ = IDSet(results.begin(), results.end());
        scheduleContentSearch(query);
        scheduleRelated(query);
    } else {
        if (current.isActive()) {
            IDSet matching;
            // No limit is passed here, so a filter alone can light more cards than the 200 at most
            // in searchResults.
            for (const UUID& id : index_.matching(current, now, services_.calendar)) {
                if (inScope(id)) matching.insert(id);
            }
            highlight_ = std::move(matching);
        } else if (searchScope.get()) {
            highlight_ = scopeMembers_;
        } else {
            highlight_.reset();
        }
        contentMatches.set({});
        relatedMatches.set({});
        contentSearch_->cancel();
        relatedTask_.cancel();
        if (relatedRun_) relatedRun_->cancel();
        relatedTerms.set({});
    }
    redrawHighlight();
}

// highlightChanged may be left empty; the other hooks are called unchecked and have to be set.
void BoardSearch::redrawHighlight() {
    if (hooks_.highlightChanged) hooks_.highlightChanged();
}

std::vector<FileRef> BoardSearch::currentFileRefs() const {
    std::vector<std::pair<const std::string*, UUID>> byPath;
    // Points at the map's own keys, so paths are sorted without being copied; the pointers are not
    // kept past this call.
    for (const auto& [path, id] : document_.itemByPath()) byPath.emplace_back(&path, id);
    // Sorted, so batches and ties come out the same on every run.
    std::sort(byPath.begin(), byPath.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    std::vector<FileRef> refs;
    for (const auto& [path, id] : byPath) {
        // A path without cached information is left out, and indexMeaning then treats its card as
        // removed.
        if (const FileInfo* info = fileInfos_.find(*path)) refs.push_back({id, *info});
    }
    return refs;
}

// The next reading run replaces semanticFlag_, while indexFlag_ stays cancelled from here on.
void BoardSearch::stop() {
    contentSearch_->cancel();
    semanticFlag_->cancel();
    indexFlag_->cancel();
    relatedTask_.cancel();
    if (relatedRun_) relatedRun_->cancel();
}

std::shared_ptr<const SemanticIndex> BoardSearch::semanticSnapshot() const {
    // Copies only when the revision has moved on. A worker still searching an older copy keeps it
    // through its own pointer while semantic_ changes.
    if (!semanticSnapshot_ || semanticSnapshot_->revision() != semantic_.revision())
        semanticSnapshot_ = std::make_shared<const SemanticIndex>(semantic_);
    return semanticSnapshot_;
}

std::shared_ptr<const FeatureBuilder> BoardSearch::queryBuilderSnapshot() {
    if (!queryBuilderSnapshot_) queryBuilderSnapshot_ = std::make_shared<const FeatureBuilder>(queryBuilder_);
    return queryBuilderSnapshot_;
}

void BoardSearch::rebuildSoon() {
    std::weak_ptr<BoardSearch> weak = self_;
    indexTask_.trigger([weak] {
        if (auto self = weak.lock()) self->rebuild();
    });
}

void BoardSearch::rebuild() {
    std::vector<FileRef> refs = currentFileRefs();
    index_ = SearchIndex(refs, contents_);
    availableTags.set(index_.allTags());
    fileSetRevision.set(fileSetRevision.get() + 1);
    // update() clears similarSource, so it is skipped to leave a display of similar cards
    // standing.
    if (!similarSource.get()) update();
    indexMeaning(refs);
}

void BoardSearch::indexMeaning(const std::vector<FileRef>& refs) {
    IDSet current;
    for (const FileRef& ref : refs) current.insert(ref.id);
    std::vector<UUID> removed;
    // Gathered first and removed afterwards, so the features are not changed while they are
    // walked.
    for (const auto& [id, vector] : semantic_.features()) {
        if (!current.contains(id)) removed.push_back(id);
    }
    for (const UUID& id : removed) {
        semantic_.remove(id);
        contents_.erase(id);
        indexedStamp_.erase(id);
    }

    auto run = std::make_shared<MeaningRun>();
    for (const FileRef& ref : refs) {
        auto stamp = indexedStamp_.find(ref.id);
        // Any different date counts, an older one too. Files are stamped when their batch is
        // applied: if 100 of 250 are done when a rebuild comes, the new run takes the other 150.
        if (stamp == indexedStamp_.end() || stamp->second != stampOf(ref.info)) run->files.push_back(ref);
    }
    if (run->files.empty()) return;
    // Due at once, so a search before the reading gets there reads them itself.
    if (services_.contentIndexer) {
        std::vector<std::string> paths;
        paths.reserve(run->files.size());
        for (const FileRef& ref : run->files) paths.push_back(ref.info.path);
        services_.contentIndexer->due(paths);
    }

    semanticFlag_->cancel();
    // The flag is replaced, not reset, because batches under way still hold the old one and must
    // go on seeing it cancelled.
    semanticFlag_ = std::make_shared<CancelFlag>();
    run->flag = semanticFlag_;
    run->organizer = std::make_shared<const MapOrganizer>(hooks_.mapOrganizer());
    readMeaningBatch(std::move(run));
}

void BoardSearch::readMeaningBatch(std::shared_ptr<MeaningRun> run) {
    // With 250 files the batches cover positions 0 to 99, 100 to 199 and 200 to 249.
    const std::size_t end = std::min(run->files.size(), run->done + kMeaningBatch);
    std::vector<FileRef> batch(run->files.begin() + static_cast<std::ptrdiff_t>(run->done),
                               run->files.begin() + static_cast<std::ptrdiff_t>(end));
    MeaningReader reader = services_.meaningReader ? services_.meaningReader : MeaningReader(analyzeWithOrganizer);
    std::weak_ptr<BoardSearch> weak = self_;
    // The store stays open while the organizer, which does not own it, reads through it.
    services_.workers->run(Workers::Priority::utility, [weak, run, batch = std::move(batch), reader, store = store_,
                                                        loop = services_.loop]() mutable {
        auto analysis = reader(*run->organizer, batch, [flag = run->flag] { return flag->isCancelled(); });
        // Nothing is stamped for a cancelled batch, so a later run picks its files up again.
        if (!analysis) return;
        loop->post([weak, run, batch = std::move(batch), analysis = std::move(*analysis)] {
            auto self = weak.lock();
            // The run may have been cancelled after the worker finished, while the answer waited
            // in the loop.
            if (!self || run->flag->isCancelled()) return;
            self->applyMeaningBatch(run, batch, analysis);
        });
    });
}

// Documents read for meaning are indexed as they are read; what that reading
// left out (text files, files whose signals were cached) follows once the board
// has read everything, so it does not slow the reading; files of a reading that
// was cut short go with the next one's. A search meanwhile reads what is still
// due itself.
void BoardSearch::indexRemainingContents() {
    if (!services_.contentIndexer || unindexed_.empty()) return;
    // The exchange empties the list on the main thread, so the same entries are not handed over
    // twice.
    services_.workers->run(Workers::Priority::utility, [indexer = services_.contentIndexer, flag = indexFlag_,
                                                        paths = std::exchange(unindexed_, {})] {
        indexer->update(paths, *flag);
    });
}

void BoardSearch::applyMeaningBatch(const std::shared_ptr<MeaningRun>& run, const std::vector<FileRef>& batch,
                                        const MapOrganizer::Analysis& analysis) {
    for (const MapPoint& point : analysis.points) {
        auto meaning = analysis.meaning.find(point.id);
        semantic_.set(point.id,
                      meaning != analysis.meaning.end() ? std::optional(meaning->second) : std::nullopt,
                      point.vector);
        if (auto snippet = analysis.snippets.find(point.id); snippet != analysis.snippets.end()) {
            contents_[point.id] = snippet->second;
        } else {
            contents_.erase(point.id);
        }
    }
    // Goes over the batch, not the points, so a file that gave no point is stamped too and not
    // read again until its date changes.
    for (const FileRef& ref : batch) {
        indexedStamp_[ref.id] = stampOf(ref.info);
        if (services_.contentIndexer) unindexed_.push_back(ref.info.path);
    }
    run->done += batch.size();
    const std::size_t total = run->files.size();
    // After the first 100 of 250 files the status shows progress and the next batch starts; index_
    // is not rebuilt between batches.
    if (run->done < total) {
        indexingStatus.set(BoardControllerTexts::readingForSearch(run->done, total));
        readMeaningBatch(run);
        return;
    }
    indexingStatus.set(std::nullopt);
    // The file set may have changed during the reading, so it is asked for anew.
    index_ = SearchIndex(currentFileRefs(), contents_);
    indexRemainingContents();
    if (!similarSource.get()) update();
}

}  // namespace tesselwick
