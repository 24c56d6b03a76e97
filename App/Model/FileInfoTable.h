#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Canvas/CanvasItem.h"
#include "Files/FileInfo.h"
#include "Foundation/FlatHashMap.h"
#include "Foundation/TextHash.h"
#include "Layout/FileRef.h"

namespace tesselwick {

// The board's file attributes by path, also reachable from each file card by
// its id, so commands that walk many cards skip hashing their paths. One table
// by path holds both a path's attributes, while they are known, and its slot:
// how many file cards show it and where it sits in the walk's array. So a
// card or a read of attributes costs one look-up by path. Attributes are
// shared and never changed in place, so a reference taken on the main loop may
// be read on a worker. The owner reports every changed item (`cardChanged`)
// and writes attributes only through the members below.
class FileInfoTable {
    struct Entry {
        std::shared_ptr<const FileInfo> info;  // nullptr while unknown
        std::size_t cards = 0;                 // file cards showing the path
        std::size_t position = 0;              // in slotOrder_ while cards > 0
        // The card showing the path while it is the only one ever to have shown it.
        std::optional<UUID> soleCard;
    };
    // Each path's entry lives in a node of its own, which never moves, so
    // slots and cards point at it; the table keys it by a view of its path.
    using SlotEntry = std::pair<const std::string, Entry>;
    using Table = FlatHashMap<std::string_view, std::unique_ptr<SlotEntry>, TextHash>;

public:
    using Shared = std::shared_ptr<const FileInfo>;

    // The known attributes by path, read like a map of path to attributes.
    class ByPath {
    public:
        struct Pair {
            const std::string& first;
            const Shared& second;
        };
        class iterator {
        public:
            struct Arrow {
                Pair pair;
                const Pair* operator->() const { return &pair; }
            };
            iterator(Table::const_iterator at, Table::const_iterator end) : at_(at), end_(end) { skipUnknown(); }
            Pair operator*() const { return {at_->second->first, at_->second->second.info}; }
            Arrow operator->() const { return {**this}; }
            iterator& operator++() {
                ++at_;
                skipUnknown();
                return *this;
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

        private:
            void skipUnknown() {
                while (at_ != end_ && !at_->second->second.info) ++at_;
            }
            Table::const_iterator at_, end_;
        };

        ByPath(const Table& table, std::size_t known) : table_(&table), known_(known) {}
        iterator begin() const { return {table_->begin(), table_->end()}; }
        iterator end() const { return {table_->end(), table_->end()}; }
        // end() when the path's attributes are not known.
        iterator find(const std::string& path) const;
        bool contains(const std::string& path) const { return find(path) != end(); }
        // Throws std::out_of_range when the path's attributes are not known.
        const Shared& at(const std::string& path) const;
        std::size_t size() const { return known_; }
        bool empty() const { return known_ == 0; }

    private:
        const Table* table_;
        std::size_t known_;
    };

    // What the table knows of an id: whether it names a file card, and that
    // card's attributes (nullptr while unknown or when it has no path).
    struct Card {
        bool isFile = false;
        const Shared* info = nullptr;
    };

    // A file card as the table keeps it, in one array a walk reads straight
    // through: where it lies, what holds it and its path (a view of the
    // table's own copy; absent when the card has none).
    struct FileCard {
        UUID id;
        std::optional<UUID> parentID;
        Point topLeft;  // the frame's smaller edges
        std::optional<std::string_view> path;
        Size size{};  // the frame's width and height
    };

    FileInfoTable() = default;
    // Slots point into this table's own map.
    FileInfoTable(const FileInfoTable&) = delete;
    FileInfoTable& operator=(const FileInfoTable&) = delete;

    // Valid until the next change.
    ByPath byPath() const { return {entries_, known_}; }
    const FileInfo* find(const std::string& path) const;
    Card card(const UUID& id) const;
    // The attributes of each path a file card shows, once per path, in no
    // particular order, skipping paths not read yet: the files on the board
    // without a lookup by path.
    void forEachCardFile(const std::function<void(const FileInfo&)>& visit) const;
    // Every file card, in no particular order; valid until the next change.
    const std::vector<FileCard>& fileCards() const { return fileCards_; }

    void set(std::string path, FileInfo info);
    void erase(const std::string& path);
    void eraseIf(const std::function<bool(const std::string& path, const FileInfo& info)>& condition);
    // Room for `count` paths, and for `count` file cards, ahead of many at once.
    void reserve(std::size_t count);
    void reserveCards(std::size_t count);

    // The item with this id is now `item`; nullptr when it is gone. True when
    // a file card came or went or shows another path.
    bool cardChanged(const UUID& id, const CanvasItem* item);
    // The same for many items at once, as an edit reports them; true when
    // any file card came or went or shows another path. `movedOnly` names
    // those, in the same ascending order, whose items only moved: a move
    // changes no path, name or size, so of those only where they lie is kept.
    using ChangedItem = std::pair<UUID, const CanvasItem*>;
    bool cardsChanged(std::span<const ChangedItem> changes, std::span<const UUID> movedOnly = {});
    // Forgets every card and enters the items' file cards.
    void setCards(const ItemMap& items);

    // The file cards whose size may no longer be what their attributes call
    // for: those changed, and those whose path's attributes changed, since the
    // last `sizesChecked`. Every card may be when `allSizesToCheck`, as after
    // setCards or a change to a path several cards show.
    bool allSizesToCheck() const { return allSizesToCheck_; }
    IDSet sizesToCheck() const;
    void sizesChecked();
    // The listed cards `differs` picks, given each with its attributes
    // (nullptr while unknown); the list is emptied as by sizesChecked.
    IDSet takeSizesToCheck(const std::function<bool(const FileCard&, const FileInfo*)>& differs);

private:
    struct Held {
        std::size_t index = 0;     // in fileCards_
        SlotEntry* slot = nullptr;  // nullptr: no path
        bool sizeToCheck = false;   // in sizesToCheck_
    };

    SlotEntry* holdSlot(const std::string& path, const UUID& card);
    void prefetchSlots(const ChangedItem& change, bool moved) const;
    void cardMoved(const UUID& id, const CanvasItem& item);
    void checkSize(const UUID& id, Held& held);
    void place(Held& held, const CanvasItem& item);
    using HeldCards = FlatHashMap<UUID, Held>;
    void dropCard(HeldCards::iterator held);
    void releaseSlot(SlotEntry* entry);
    // The path's attributes changed: the walk's array and the sizes to check follow.
    void infoChanged(SlotEntry& entry);
    // The path's entry, made without attributes when there is none.
    template <typename Path>
    SlotEntry& entryFor(Path&& path);
    // Forgets the attributes; the entry goes too unless a card shows its path.
    void forget(SlotEntry& entry);
    void eraseEntry(SlotEntry& entry);

    Table entries_;  // by path
    std::size_t known_ = 0;  // entries with attributes
    // Every slot with its attributes (nullptr while unknown), in an array a walk can read ahead in.
    struct Ordered {
        SlotEntry* entry = nullptr;
        const FileInfo* info = nullptr;
    };
    std::vector<Ordered> slotOrder_;
    HeldCards cards_;        // file card -> its place in fileCards_ and its path's slot
    std::vector<FileCard> fileCards_;
    std::vector<UUID> sizesToCheck_;
    bool allSizesToCheck_ = false;
};

// A file card with its attributes shared rather than copied.
struct SharedFileRef {
    UUID id;
    FileInfoTable::Shared info;

    FileRef ref() const { return {id, *info}; }
};

}  // namespace tesselwick
