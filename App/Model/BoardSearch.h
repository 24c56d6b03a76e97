#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Canvas/BoardDocument.h"
#include "Layout/FileRef.h"
#include "Map/FeatureBuilder.h"
#include "Map/MapOrganizer.h"
#include "Model/ControllerServices.h"
#include "Model/FileInfoTable.h"
#include "Persistence/BoardStore.h"
#include "Platform/ContentSearch.h"
#include "Runtime/CancelFlag.h"
#include "Runtime/Debouncer.h"
#include "Runtime/Published.h"
#include "Runtime/TaskToken.h"
#include "Search/SearchFilter.h"
#include "Search/SearchIndex.h"
#include "Search/SemanticIndex.h"

namespace tesselwick {

// The board's search, on the main thread: the name index, the meaning read in
// batches off the main thread, the content search of the source folders,
// related terms and similar cards, and the highlight they light. It reads the
// document and the file table its controller keeps; the controller tells it
// when the file set changed.
class BoardSearch {
public:
    static constexpr double kIndexDelay = 0.25;
    static constexpr double kContentSearchDelay = 0.35;
    static constexpr double kRelatedDelay = 0.3;
    static constexpr std::size_t kResultLimit = 200;
    static constexpr std::size_t kMeaningBatch = 100;

    // What the search asks of its controller.
    struct Hooks {
        std::function<void()> highlightChanged;
        std::function<void(std::string)> show;  // a notice
        std::function<void(std::string)> showFailure;  // a notice of what could not be done
        std::function<MapOrganizer()> mapOrganizer;  // reads a batch for meaning
        std::function<std::vector<std::string>()> contentFolders;  // the resolved source folders
    };

    // `store` stays open while meaning is read through it.
    BoardSearch(const BoardDocument& document, const FileInfoTable& fileInfos, const ControllerServices& services,
                std::shared_ptr<BoardStore> store, Hooks hooks);
    BoardSearch(const BoardSearch&) = delete;
    BoardSearch& operator=(const BoardSearch&) = delete;

    // The handle its delayed and background work holds; it must share the
    // owner's lifetime, so nothing runs once the owner is gone.
    void setSelf(std::weak_ptr<BoardSearch> self) { self_ = std::move(self); }

    // Store the value; the search is recomputed only when it differs.
    void setSearchText(std::string text);
    void setFilter(SearchFilter value);
    // Limits search to the cards below a region; anything else is ignored.
    void searchWithin(const UUID& id);
    void clearSearchScope();
    // Highlights the files that look most like this file card's.
    void findSimilar(const UUID& id);
    void clearSimilar();

    // Rebuilds the index kIndexDelay after the last call, then reads what
    // changed for meaning.
    void rebuildSoon();
    // Stops the content search, the related terms and the reading for meaning.
    void stop();

    const SearchIndex& index() const { return index_; }
    const SemanticIndex& semantic() const { return semantic_; }
    const std::unordered_map<UUID, std::string>& contents() const { return contents_; }
    const std::map<UUID, Date>& indexedStamp() const { return indexedStamp_; }
    const IDSet& scopeMembers() const { return scopeMembers_; }
    const Debouncer& relatedTask() const { return relatedTask_; }
    const std::optional<IDSet>& highlight() const { return highlight_; }
    const std::shared_ptr<CancelFlag>& semanticFlag() const { return semanticFlag_; }
    // The board's files with their cached attributes, by path.
    std::vector<FileRef> currentFileRefs() const;
    // Whether the id is inside the search scope (always without one).
    bool inScope(const UUID& id) const;
    // A content search of its own, as the services make it.
    std::unique_ptr<ContentSearch> makeContentSearch() const;
    // One shared copy per state of the meaning index, however many readers.
    std::shared_ptr<const SemanticIndex> semanticSnapshot() const;
    std::shared_ptr<const FeatureBuilder> queryBuilderSnapshot();

    // Published state: views observe it; the search keeps it.
    Published<std::optional<UUID>> searchScope;
    Published<std::string> searchText;
    Published<std::vector<UUID>> searchResults;
    Published<std::vector<UUID>> contentMatches;
    Published<std::vector<UUID>> relatedMatches;
    Published<std::vector<std::string>> relatedTerms;
    Published<std::optional<UUID>> similarSource;
    Published<std::optional<std::string>> indexingStatus;
    Published<std::int64_t> fileSetRevision{0};
    Published<std::vector<std::string>> availableTags;
    // Set through setFilter, which recomputes the search.
    Published<SearchFilter> filter;

private:
    struct MeaningRun;

    void rebuild();
    void update();
    void redrawHighlight();
    void indexMeaning(const std::vector<FileRef>& refs);
    void readMeaningBatch(std::shared_ptr<MeaningRun> run);
    void applyMeaningBatch(const std::shared_ptr<MeaningRun>& run, const std::vector<FileRef>& batch,
                           const MapOrganizer::Analysis& analysis);
    void indexRemainingContents();
    bool passesShownCardTest(const UUID& id, Date now) const;
    void scheduleContentSearch(const std::string& text);
    void contentAnswer(const std::string& text, const std::vector<std::string>& paths);
    void scheduleRelated(const std::string& text);
    void expandRelated(const std::string& text, std::vector<UUID> meaning, const std::shared_ptr<TaskToken>& token);
    void mergeRelated(const std::vector<UUID>& ids, const std::string& text);
    void refreshHighlight();
    std::string trimmedSearchText() const;

    const BoardDocument& document_;
    const FileInfoTable& fileInfos_;
    const ControllerServices& services_;
    std::shared_ptr<BoardStore> store_;
    Hooks hooks_;
    std::weak_ptr<BoardSearch> self_;

    IDSet scopeMembers_;
    std::optional<IDSet> highlight_;
    std::unordered_map<UUID, std::string> contents_;
    std::map<UUID, Date> indexedStamp_;
    std::shared_ptr<CancelFlag> semanticFlag_ = std::make_shared<CancelFlag>();
    // Files read for meaning whose text has yet to reach the content index;
    // kept when a run is cancelled, so the next run's end takes them along.
    std::vector<std::string> unindexed_;
    std::shared_ptr<CancelFlag> indexFlag_ = std::make_shared<CancelFlag>();
    SearchIndex index_;
    SemanticIndex semantic_;
    FeatureBuilder queryBuilder_;
    std::unique_ptr<ContentSearch> contentSearch_;
    Debouncer indexTask_;
    Debouncer contentSearchTask_;
    Debouncer relatedTask_;
    // The related-terms work past its delay; cancelled with relatedTask.
    std::shared_ptr<TaskToken> relatedRun_;
    mutable std::shared_ptr<const SemanticIndex> semanticSnapshot_;
    std::shared_ptr<const FeatureBuilder> queryBuilderSnapshot_;
};

}  // namespace tesselwick
