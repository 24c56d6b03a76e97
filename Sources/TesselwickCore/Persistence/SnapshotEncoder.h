#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Canvas/CanvasItem.h"
#include "Persistence/SnapshotCodec.h"

namespace tesselwick {

// A board's arrangement made ready for a snapshot row: its fingerprint, its
// counts and its stored bytes. Keeps what it computed for each item, and the
// packed bytes of each run of items, so that a call redoes only what changed
// since the last one. Not thread-safe: the store calls it under a lock.
class SnapshotEncoder {
public:
    // The most threads take() packs on, its caller's among them.
    static constexpr unsigned kMostThreads = 4;

    // Without a codec the bytes are the plain JSON.
    explicit SnapshotEncoder(std::shared_ptr<const SnapshotCodec> codec) : codec_(std::move(codec)) {}

    // Takes the arrangement of `items` (each without its bookmark, in id
    // order) and returns its fingerprint. Packs the runs that changed on the
    // way, on a few threads for a change of thousands of items.
    std::string take(const ItemMap& items);
    // take in two steps: the first reads the items, which may then change
    // while the second, on any one thread at a time, hashes and packs what
    // the first took, on at most `threads` threads, its own among them.
    void takeItems(const ItemMap& items);
    std::string fingerprintTaken(unsigned threads);
    std::int64_t files() const { return files_; }
    std::int64_t groups() const { return groups_; }
    // The taken arrangement's JSON array, as the codec packs it: each run of
    // items is packed on its own and the packed runs are joined, which the
    // codec reads back as the whole text. When packing fails, the plain text.
    // Throws JSONEncodeError.
    std::string data();

private:
    struct Entry {
        UUID id;
        CanvasItem item;  // as taken, bookmark and all, to tell a change
        std::optional<std::string> json;  // encoded when first stored
        bool moved = false;               // json holds an older frame
    };
    // The entries whose ids share their leading bits, hashed and packed
    // together; redone only when one of them changed, came or went.
    struct Run {
        std::size_t begin = 0;  // its entries
        std::size_t end = 0;
        bool stale = true;
        std::string fingerprintBytes;
        std::optional<std::string> packed;
        bool opens = false;   // packed with the array's first item
        bool closes = false;  // packed with its last
    };

    void fitRuns(std::size_t count);
    std::size_t runOf(const UUID& id) const;
    void takeInPlace(const ItemMap& items, ItemMap::const_iterator& item, std::size_t& index);
    void takeMerging(const ItemMap& items, ItemMap::const_iterator item, std::size_t index);
    void takeItem(Entry& entry, const CanvasItem& item, std::size_t index);
    // Threads worth using for this many runs to redo, at most `most`.
    static unsigned threadsFor(std::size_t runs, unsigned most);
    // Runs each run's body on up to `threads` threads. A body touches only its
    // run and the run's entries.
    static void forEach(const std::vector<Run*>& runs, unsigned threads, const std::function<void(Run&)>& body);
    // The taken runs whose packed bytes are missing or were packed as another
    // part of the array, marked for packing as they now stand.
    std::vector<Run*> unpacked();
    std::string hashAndPack(unsigned threads);
    void refresh(Run& run);
    static const std::string& json(Entry& entry);
    std::optional<std::string> pack(const Run& run);
    std::string plainJSON();

    std::shared_ptr<const SnapshotCodec> codec_;
    std::vector<Entry> entries_;  // in id order
    std::vector<Run> runs_;
    unsigned runBits_ = 0;
    std::optional<std::string> fingerprint_;  // of the last call
    std::int64_t files_ = 0;
    std::int64_t groups_ = 0;
};

}  // namespace tesselwick
