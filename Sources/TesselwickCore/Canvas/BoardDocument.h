#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Canvas/Alignment.h"
#include "Canvas/CanvasItem.h"
#include "Canvas/ChangeNotice.h"
#include "Canvas/DistributeAxis.h"
#include "Canvas/Edit.h"
#include "Canvas/SortedIDRuns.h"
#include "Canvas/SpatialIndex.h"
#include "Canvas/SyncPlan.h"
#include "Canvas/Transaction.h"
#include "Canvas/UndoHistory.h"
#include "Files/SourceFolder.h"
#include "Foundation/FlatHashMap.h"
#include "Foundation/TextHash.h"
#include "Layout/LayoutGroup.h"
#include "Layout/LayoutResult.h"

namespace tesselwick {

// The open board in memory: its items with three indexes over them, the ids
// changed since the last save, undo and redo, one change callback and the
// state of a live gesture. Every change goes through `apply`. Used from one
// thread only.
class BoardDocument {
public:
    // Ids in ascending order, each once: what an edit of many items gathers
    // in one pass, without a node per id.
    using SortedIDs = std::vector<UUID>;
    using ChangeCallback = std::function<void(const ChangeNotice&)>;
    using EditBody = std::function<void(Transaction&)>;
    using PathIndex = FlatHashMap<std::string, UUID, TextHash>;

    static constexpr double kIndexCellSize = 512;
    static constexpr std::size_t kDefaultUndoLimit = 200;

    // Enters the items in list order; nothing is dirty, no callback is called.
    explicit BoardDocument(const std::vector<CanvasItem>& items = {});
    BoardDocument(const BoardDocument&) = delete;
    BoardDocument& operator=(const BoardDocument&) = delete;

    // --- State (readable by all, changed only by apply) ---
    const ItemMap& items() const { return items_; }
    const SpatialIndex& index() const { return index_; }
    const std::map<UUID, IDSet>& childrenByParent() const { return childrenByParent_; }
    // Every path a file card shows, with the lowest id among the cards showing it.
    const PathIndex& itemByPath() const { return itemByPath_; }
    // How many paths of itemByPath have `folder` as all their text before
    // their last '/'.
    std::size_t pathCountIn(std::string_view folder) const;
    // The file cards that name this source folder, in id order; nullptr when none does.
    const IDSet* fileCardsOf(const UUID& sourceID) const;
    const SortedIDs& dirty() const { return dirty_.ids(); }
    // nullptr when absent; valid until the next applied edit.
    const CanvasItem* find(const UUID& id) const;
    std::optional<CanvasItem> operator[](const UUID& id) const;

    std::size_t undoLimit() const { return undoLimit_; }
    void setUndoLimit(std::size_t limit) { undoLimit_ = limit; }
    const ChangeCallback& onChange() const { return onChange_; }
    void setOnChange(ChangeCallback callback) { onChange_ = std::move(callback); }

    // --- Edits and history ---
    // Runs `body` on a transaction over the current items and applies the
    // resulting edit unless it is empty. Undoable edits go on the undo stack,
    // trimmed to undoLimit, and empty the redo stack. Returns the edit, empty or not.
    Edit perform(std::string name, const EditBody& body);
    Edit perform(std::string name, bool undoable, const EditBody& body);
    // As perform, for callers that do not need the edit back: an undoable
    // edit moves onto the undo stack uncopied. True when anything changed.
    bool commit(std::string name, bool undoable, const EditBody& body);
    // Applies an edit, marks its ids dirty and calls the callback once. Records nothing.
    void apply(const Edit& edit);
    // The same for an edit nobody keeps: its items move into the board uncopied.
    void apply(Edit&& edit);
    // Files an already applied edit for undo, without trimming.
    void record(const Edit& edit);
    void undo();
    void redo();
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    std::optional<std::string> undoName() const;
    // The edit Undo would revert next; none when the stack is empty.
    const RecordedEdit* newestUndo() const { return history_.newestUndo(); }
    std::optional<std::string> redoName() const;
    // Strikes these ids from every edit of both stacks, dropping edits left empty.
    void forgetHistory(const IDSet& ids);
    // Returns the dirty ids and empties the set.
    SortedIDs takeDirty();
    // Marks ids dirty again, for a save that failed to write what it took.
    void markDirty(const SortedIDs& ids);

    // === Board maintenance and group edits ===
    // Maintenance edits follow the folders or tidy the board: they are applied
    // but never recorded, so undo and redo pass over them.
    static constexpr double kRegionSpacing = 120;
    static constexpr int kMaxSeparationMoves = 200;
    using CardSizeFunction = std::function<std::optional<Size>(const CanvasItem&)>;

    // Takes the folder's file cards off the board ("Remove Folder") and clears
    // the folder from its regions, which stay.
    void removeSource(const UUID& sourceID);
    // Resizes the file cards `size` prescribes and repacks the all-card regions
    // holding them ("Card Sizes"). True when some card needed a new size.
    bool normalizeCardSizes(const CardSizeFunction& size);
    // The same when only the `candidates` can need a new size: the others are
    // not looked at. Ids of other items or of none are passed over.
    bool normalizeCardSizes(const CardSizeFunction& size, const IDSet& candidates);
    // Pushes top-level regions apart ("Spacing"). True when anything moved.
    bool tidyRegionSpacing();
    // Moves top-level regions right or down until each pair keeps
    // kRegionSpacing apart on one axis, or kMaxSeparationMoves moves are made.
    void separateTopLevelRegions(Transaction& transaction) const;

    // Group edits: each stand-alone one commits one undoable edit under the
    // caller's name and returns it (empty when nothing was done).
    static constexpr double kExpandClearance = 40;
    static constexpr double kGroupGap = 120;
    static constexpr double kNewGroupZ = -1000;
    // Opens a collapsed region and moves it, with its contents, clear of its siblings.
    void expand(const UUID& region, Transaction& transaction) const;
    // Moves items into a region (a rows group's bottom row) and closes the gaps they leave.
    Edit moveCards(const std::vector<UUID>& ids, const UUID& target, std::string name);
    // A new top-level group around the cards, right of everything else. Its id,
    // or none when no id names a card that can be grouped.
    std::optional<UUID> makeGroup(std::string title, const std::vector<UUID>& ids,
                                  std::optional<CanvasColor> color, std::string name);
    // Puts the leading cards first in a grid region's reading order.
    Edit reorderCards(const UUID& region, const std::vector<UUID>& leading, std::string name);
    // Lines the top-level groups up in top-aligned rows, the leading ones first.
    Edit arrangeGroups(const std::vector<UUID>& leading, std::optional<int> perRow, std::string name);

    // Row edits, each one undoable edit.
    struct RowPlan {
        std::string title;
        std::vector<UUID> cards;
    };
    static constexpr double kNewRowHeight = 104;
    // Replaces the group's rows by new ones holding the planned cards; the
    // group's other grid cards go to a last row.
    Edit arrangeRows(const UUID& group, const std::vector<RowPlan>& rows, std::string name);
    // Adds an empty titled row at the bottom ("Add Row"), turning a plain group
    // into rows first. The new row's id.
    std::optional<UUID> addRow(const UUID& group, std::string title);
    // Removes rows, giving their cards to the nearest remaining row, else to the group.
    Edit removeRows(const IDSet& rows, std::string name);
    // Removes every row of the group ("Back to Grid").
    Edit flattenRows(const UUID& group);
    // === End of board maintenance and group edits ===

    // --- Gestures: live steps shown at once, recorded as one edit ---
    void beginGesture();
    void live(const EditBody& body);
    Edit endGesture(std::string name);
    void cancelGesture();
    bool isInGesture() const { return gestureBase_.has_value(); }

    // === Card grids, rows, appending and reparenting ===
    // Queries read the committed tables; the `Transaction&` members stage their
    // changes in it, reading the items they change through it, and record nothing.

    // Grids: columns 220 apart under a 40-point header, 32 padding, masonry packed.
    // A file card, or a note exactly 200 wide.
    static bool fitsGrid(const CanvasItem& item);
    // An expanded region whose committed children all fit a grid; an empty one too.
    bool isGridRegion(const UUID& id) const;
    static double gridWidth(int columns);
    // The columns a region's width holds, at least 1.
    static int gridColumns(const CanvasItem& region);
    // Reading order: rounded top, then left edge; stable.
    static bool readsBefore(const CanvasItem& a, const CanvasItem& b);
    // The region's committed children, read through `transaction` when given,
    // that still name it as parent, in reading order.
    std::vector<UUID> gridOrder(const UUID& region, const IDSet& excluding = {},
                                const Transaction* transaction = nullptr) const;
    // The slot in gridOrder for a card dropped at `point`.
    std::size_t gridInsertionIndex(const UUID& region, Point point, const IDSet& excluding = {}) const;
    // The same for an order already read with gridOrder (no transaction), so a
    // caller that needs the order too sorts it once.
    std::size_t gridInsertionIndex(const std::vector<UUID>& order, Point point) const;
    // Lays `order` out as the region's grid and fits its height; `floating`
    // cards keep their slot but are not moved. Returns the region's frame
    // before, or nothing when the transaction does not hold the region.
    std::optional<Rect> packGrid(const UUID& region, const std::vector<UUID>& order, const IDSet& floating,
                                 Transaction& transaction) const;

    // Labelled rows: a row is a region with role row inside its group.
    static constexpr double rowsTopInset = 34;
    static constexpr double rowsBottomInset = 6;
    bool isRowsGroup(const UUID& id) const;
    // Top to bottom; equal tops by id.
    std::vector<UUID> rowIDs(const UUID& group) const;
    std::vector<UUID> rowIDs(const UUID& group, const Transaction& transaction) const;
    // The item's children as the transaction sees them, in id order.
    std::vector<UUID> children(const UUID& id, const Transaction& transaction) const;
    // The region's grid cards as the transaction sees them, in reading order.
    std::vector<UUID> cardOrder(const UUID& region, const Transaction& transaction) const;
    // The grid region or row that would take a card dropped at `point`.
    std::optional<UUID> gridTarget(Point point, const IDSet& excluding = {}) const;
    // Stacks the rows (`order`, else rowIDs) under the group's header, packs
    // each and fits the group around them, pushing content below when it grew.
    void restackRows(const UUID& group, const std::optional<std::vector<UUID>>& order,
                     Transaction& transaction) const;

    // Repacking, columns and placement.
    // packGrid, then restacks a row's group or pushes down below a grown region.
    void repackGrid(const UUID& region, const std::vector<UUID>& order, const IDSet& floating,
                    Transaction& transaction) const;
    // Inserts the cards into the region's reading order at `index` (clamped) and repacks.
    void dropIntoGrid(const std::vector<UUID>& ids, const UUID& region, std::ptrdiff_t index,
                      Transaction& transaction) const;
    // Sets a grid's (or a row's group's) width to `columns` columns and repacks.
    void setGridColumns(const UUID& region, int columns, bool anchorRight, Transaction& transaction) const;
    // The columns a drag of the region's edge to `width` asks for; never more than its cards.
    int gridColumns(double width, const UUID& region) const;
    // Repacks every grid region whose cards overlap, as an unrecorded "Tidy" edit.
    bool tidyGridRegions();
    // Puts new cards beside `source` as an unrecorded "Add Converted Files" edit;
    // a card whose file is already on the board is moved instead. Returns their ids.
    std::vector<UUID> place(const std::vector<CanvasItem>& cards, const UUID& source);

    // Places the cards column by column below the region's contents, growing it.
    void append(const std::vector<UUID>& ids, const UUID& region, const IDSet& preserving,
                Transaction& transaction) const;

    // Gives each moved item the region under its centre as parent after a drag.
    void reparent(const IDSet& ids, Transaction& transaction) const;
    // === End of card grids, rows, appending and reparenting ===

    // === Folder sync, the Inbox, filing, layouts and restoring ===
    // Sync follows the file system: it is applied but never recorded. Filing,
    // applying a layout and restoring are single undoable edits.
    using Assignments = std::map<UUID, UUID>;  // card id -> destination region id

    static constexpr std::string_view kSyncEditName = "Sync";
    static constexpr std::string_view kInboxTitle = "Inbox";

    // Which of the folder's cards were matched, moved or removed by the scan,
    // and which scanned files need new cards.
    SyncPlan syncPlan(const SourceFolder& folder, const std::vector<FileInfo>& files) const;
    // Applies the plan as one unrecorded "Sync" edit, striking the removed
    // cards from the history first. Returns the new cards in placement order.
    std::vector<UUID> applySync(const SyncPlan& plan, const SourceFolder& folder);
    // The Inbox the transaction holds, opened when collapsed, or a new one
    // left of the content. Returns its id.
    UUID ensureInbox(Transaction& transaction) const;
    std::optional<CanvasItem> inbox() const;
    // The file cards in the Inbox, in id order.
    std::vector<UUID> inboxFiles() const;
    // Removes the Inbox when the transaction took out everything it held:
    // every edit that moves cards out of it ends with this.
    void removeEmptiedInbox(Transaction& transaction) const;
    // Appends assigned cards to their groups, lays new generated groups out
    // right of the content and removes an Inbox left empty.
    Edit fileInbox(const Assignments& assignments, const std::vector<LayoutGroup>& newGroups,
                   std::string name, const IDSet& preserving);
    // Replaces the generated regions the layout makes obsolete with its
    // regions, places its cards, appends the assigned ones and removes an
    // Inbox they all left.
    Edit applyLayout(const LayoutResult& result, std::string name, const Assignments& assignments,
                     const IDSet& preserving);
    // Where a block of `size` laid out for the scope's cards goes.
    Point layoutOrigin(const IDSet& scope, Size size) const;

    // Every item without its bookmark, in id text order.
    std::vector<CanvasItem> arrangement() const;
    static std::string fingerprint(const std::vector<CanvasItem>& items);
    // Brings a stored arrangement back as one undoable edit; file cards are
    // matched by path, never recreated.
    Edit restoreArrangement(const std::vector<CanvasItem>& stored, std::string name);
    // === End of folder sync, the Inbox, filing, layouts and restoring ===

    // --- Queries over the committed items ---
    static constexpr int kMaxNestingDepth = 64;
    // In no particular order.
    std::vector<CanvasItem> children(const UUID& id) const;
    // Depth-first pre-order; `id` itself excluded; safe on a parent cycle.
    std::vector<UUID> descendants(const UUID& id) const;
    // Whether a collapsed region lies above the item.
    bool isHidden(const UUID& id) const;
    std::vector<CanvasItem> visibleItems(const Rect& rect) const;
    // Any non-region beats every region; then the highest z; regions by depth.
    std::optional<CanvasItem> hitTest(Point point) const;
    // The item hitTest picks, in place: valid until the next change.
    const CanvasItem* itemAt(Point point) const;
    // The number of regions above the item, at most kMaxNestingDepth.
    int depth(const UUID& id) const;
    // The innermost open region under the point, ignoring `excluding` and
    // everything inside them.
    std::optional<CanvasItem> region(Point point, const IDSet& excluding = {}) const;
    std::optional<Rect> contentBounds() const;
    double maxZ() const;

    // AI sorting. Every walk up the parent links stops at a repeated id, so a
    // damaged parent cycle ends it.
    // Whether the item or a region above it has excludesAISorting set.
    bool isExcludedFromAISorting(const UUID& id) const;
    // The nearest selected region above the item (never the item itself).
    std::optional<UUID> selectedGroup(const UUID& containing, const IDSet& selection) const;
    // The selected file cards (all of the board's when fewer than two are
    // selected) that AI layout may move: unprotected, and below no user-made
    // group or row. In id order, so clustering them is reproducible.
    std::vector<UUID> aiLayoutScope(const IDSet& selection) const;
    // The regions AI layout leaves in place: user-made ones and protected
    // generated ones, never the Inbox.
    IDSet aiFixedRegions() const;

    // === Edit primitives: deleting, moving, pushing down, regions ===
    // Each stages its changes in `transaction` and leaves the document alone.
    // Items are found through the committed tables (as they stood when the
    // transaction began); the items changed are read and written through the
    // transaction. Ids not on the board are ignored.

    static constexpr double kRegionStackingBase = -1000;

    // The ids of the set with no ancestor in the set (64 ancestors looked at).
    IDSet topLevel(const IDSet& ids) const;
    // What a move of the set shifts: its top-level items and their descendants; no connectors.
    IDSet movingSet(const IDSet& ids) const;
    // Removes the items and the connectors attached to them. A deleted region
    // hands its children to its nearest ancestor that survives the call.
    void deleteItems(const IDSet& ids, Transaction& transaction) const;
    // Offsets the moving set of `ids` by (offset.width, offset.height).
    void move(const IDSet& ids, Size offset, Transaction& transaction) const;
    // Makes room below a region that grew from `below` to `newBottom`: pushes
    // its siblings under `parent` down, each pushed sibling pushing in turn.
    void pushDown(const Rect& below, double newBottom, const std::optional<UUID>& parent,
                  const UUID& excluding, const IDSet& preserving, Transaction& transaction) const;
    // A user region inside the open region under the frame's centre (not one
    // of `excluding` nor inside one), adopting the siblings the frame wholly
    // encloses. Returns its id.
    UUID createRegion(std::string title, const Rect& frame, CanvasColor color,
                      Transaction& transaction, const IDSet& excluding = {}) const;
    // Collapses a region to a tile or opens it again, keeping its centre.
    void setCollapsed(const UUID& id, bool collapsed, Transaction& transaction) const;
    void align(const IDSet& ids, Alignment alignment, Transaction& transaction) const;
    void distribute(const IDSet& ids, DistributeAxis axis, Transaction& transaction) const;
    // Raises the non-region items above every item, keeping their order.
    void bringToFront(const IDSet& ids, Transaction& transaction) const;
    // === End of deleting, moving, pushing down, regions ===

private:
    // Folder sync and filing: appends each destination's cards in id order,
    // destinations in id order.
    void appendAssigned(const Assignments& assignments, const IDSet& preserving, Transaction& transaction) const;
    // Whether anything, as the transaction reads it, still names the region as its parent.
    bool holdsItems(const UUID& region, const Transaction& transaction) const;

    // Resizes the cards and repacks the all-card regions holding them, as one "Card Sizes" edit.
    bool applyCardSizes(const std::map<UUID, Size>& resized);
    // The indexes beside the item map: spatial, children, paths, the Inbox
    // and the top z.
    // Each names the entries it touches, so an item that stays is taken out
    // and put back only where it changed.
    enum IndexEntry : unsigned {
        kSpatialEntry = 1,
        kInboxEntry = 2,
        kParentEntry = 4,
        kPathEntry = 8,
        kOffGridEntry = 16,
        kAllEntries = 31,
    };
    // The entries that differ between two states of one item, apart from the
    // frame, which the spatial index moves in place.
    static unsigned changedEntries(const CanvasItem& was, const CanvasItem& is);
    void insertIndexes(const CanvasItem& item, unsigned entries = kAllEntries);
    void removeIndexes(const CanvasItem& item, unsigned entries = kAllEntries);
    void insertPath(const std::string& path, const UUID& id);
    // Room in the spatial and path indexes for `count` more items, ahead of an
    // edit that adds that many at once (a scan's new cards).
    void reserveIndexes(std::size_t count);
    void removePath(const std::string& path, const UUID& id);
    // All of a path before its last '/', as pathsByFolder_ keys it.
    static std::string_view folderPart(std::string_view path);
    // The tables by kind (regions, connectors, file cards by folder) and the
    // count of collapsed items, moved from what an item was to what it is.
    struct KindKey {
        ItemKind kind = ItemKind::file;
        std::optional<UUID> sourceID;
        bool isCollapsed = false;
        static KindKey of(const CanvasItem& item) { return {item.kind, item.sourceID, item.isCollapsed}; }
        friend bool operator==(const KindKey&, const KindKey&) = default;
    };
    void reindexKind(const UUID& id, const std::optional<KindKey>& was, const std::optional<KindKey>& is);
    void noteZAdded(double z);
    // Whether the known bounds still hold once this change is made, widened
    // by an added item where it counts.
    bool keepsKnownBounds(bool present, const std::optional<CanvasItem>& after);
    // Edges in 1/1024ths well inside 2^40: every sum and difference of such
    // edges is exact, so uniting frames gives one result in any order.
    static bool hasExactEdges(const Rect& frame);
    void noteZRemoved(const CanvasItem& item);
    // The edit `body` stages, not yet applied.
    Edit stage(std::string name, const EditBody& body) const;
    // How an applied edit stands to the history, whose moves take the rest
    // of their item as it stands: which of them it must pin.
    enum class HistoryUse {
        outside,   // not recorded: the moves of items it changes beyond their origin
        recorded,  // being recorded or redone: none, whatever changed its items since pinned already
        undone,    // the redo stack's moves of items that differ from what the entry left
    };
    // Both forms of apply; `Changes` is const or not, and only a non-const
    // edit gives up its items.
    template <typename Changes>
    void applyChanges(Changes& changes, const std::vector<Edit::Move>& moves, HistoryUse use);
    void applyRecorded(const Edit& edit, HistoryUse use = HistoryUse::recorded) {
        applyChanges(edit.changes, edit.moves, use);
    }
    // Whether replacing `present` by `change` leaves a move of the history
    // with the wrong rest of the item.
    static bool breaksMoves(HistoryUse use, const CanvasItem& present, const Edit::Change& change);
    // One move of an applied edit, its new frame noted for the spatial index;
    // false when the item is not on the board or already there.
    bool applyMove(ItemMap::iterator stored, const Edit::Move& move, std::vector<std::pair<UUID, Rect>>& frames);
    std::vector<const CanvasItem*> visibleCandidatesAt(Point point) const;
    // gridOrder from the order last found, when it still reads in order.
    std::optional<std::vector<UUID>> keptGridOrder(const UUID& region, const IDSet& excluding,
                                                   const Transaction* transaction) const;
    // Keep the kept orders' members in step with the children: a child that
    // joins goes at the end, to be put in place by the next reading; one that
    // leaves is struck out when the edit has been applied.
    void noteJoined(const UUID& region, const CanvasItem* child);
    void noteLeft(const UUID& region, const CanvasItem* child);
    void settleGridOrders();

    ItemMap items_;
    Transaction::ItemIndex itemsByID_;  // items_ again, by hash
    mutable Transaction::StagedMoves spareOrigins_;  // lent to each big repack
    SpatialIndex index_{kIndexCellSize};
    std::map<UUID, IDSet> childrenByParent_;
    PathIndex itemByPath_;
    // The cards of each path more than one file card shows, so the path's
    // entry passes to another card when its own leaves. Empty on most boards.
    std::unordered_map<std::string, IDSet> cardsBySharedPath_;
    // The count of itemByPath_'s paths in each folder: a scan's files in a
    // folder that holds none of them need no look-up there.
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> pathsByFolder_;
    IDSet inboxes_;                      // Inbox regions; one on a sound board
    // So that walks wanting only a folder's cards, the regions or the
    // connectors skip the rest of a large board.
    std::unordered_map<UUID, IDSet> fileCardsBySource_;
    IDSet regions_;
    IDSet connectors_;
    // How many children of each parent do not fit a grid, so telling a grid
    // region needs no walk over its children. No entry: none.
    std::unordered_map<UUID, std::size_t> offGridChildren_;
    // Each region's children in the reading order gridOrder last found, as
    // pointers into items_: a repack keeps that order, so the next reading
    // only checks it, and puts the few that moved out of it back in place.
    // Every applied edit keeps each list to exactly the region's children.
    mutable std::unordered_map<UUID, std::vector<const CanvasItem*>> readingOrders_;
    std::vector<std::pair<UUID, const CanvasItem*>> joinedOrders_;
    std::vector<std::pair<UUID, const CanvasItem*>> leftOrders_;
    std::size_t collapsedItems_ = 0;  // nothing is hidden while none is
    // Parents tidyGridRegions found nothing to repack in, or a first sync
    // packed clear of overlaps. Each stays until it or one of its children
    // changes, so a scan of one folder does not look at every other group again.
    std::unordered_set<UUID> parentsFoundTidy_;
    mutable std::optional<double> topZ_;  // maxZ, forgotten when the top item leaves
    // contentBounds while every counted frame has exact edges, widened as
    // items are added and forgotten at any other change.
    struct KnownBounds {
        std::optional<Rect> rect;
    };
    mutable std::optional<KnownBounds> knownBounds_;
    SortedIDRuns dirty_;
    UndoHistory history_;
    std::size_t undoLimit_ = kDefaultUndoLimit;
    ChangeCallback onChange_;
    std::optional<ItemMap> gestureBase_;
    IDSet gestureTouched_;
};

}  // namespace tesselwick
