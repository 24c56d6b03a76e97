#include "Persistence/SnapshotEncoder.h"

#include <algorithm>
#include <future>
#include <iterator>

#include "Canvas/Arrangement.h"
#include "Foundation/FNV1a.h"
#include "Foundation/JSONObjectWriter.h"
#include "Runtime/ConcurrentPerform.h"

namespace tesselwick {

namespace {

// Runs of about 128 to 256 items when made: enough text to pack well, little
// to pack again for a change. They are made again only once a board has grown
// or shrunk so far that they hold fewer than 64 or more than 512, which
// repacks everything once.
constexpr std::size_t kTargetItems = 256;
constexpr std::size_t kFewestItems = 64;
constexpr std::size_t kMostItems = 512;
constexpr unsigned kMostBits = 16;

// Stale runs are redone on helper threads once there are this many, a thread
// for every few of them and a few threads at most: a change of some hundred
// cards takes less than starting threads, which on a busy machine may wait for
// a core, and each thread starts its own zstd context. The threads end with
// the call, so none sits idle holding its allocator's memory or its context.
constexpr std::size_t kConcurrentRuns = 32;
constexpr std::size_t kRunsPerThread = 8;

constexpr std::string_view kFrameKey = "\"frame\":";

// Writes the frame into an item's JSON in place of the one it holds, as the
// item's encoding would. The keys sorted before "frame" hold no such text, so
// its first match is the key, and the value, numbers only, ends at "]]".
// Throws JSONEncodeError for a number JSON cannot hold, as encoding does.
void moveFrame(std::string& json, const Rect& frame) {
    JSONObjectWriter writer;
    writer.rect(kFrameKey.substr(1, kFrameKey.size() - 3), frame);
    const std::string object = writer.finish();  // {"frame":value}
    const std::string_view value =
        std::string_view(object).substr(1 + kFrameKey.size(), object.size() - 2 - kFrameKey.size());
    const std::size_t start = json.find(kFrameKey) + kFrameKey.size();
    json.replace(start, json.find("]]", start) + 2 - start, value);
}

}  // namespace

std::string SnapshotEncoder::take(const ItemMap& items) {
    takeItems(items);
    return fingerprintTaken(kMostThreads);
}

void SnapshotEncoder::takeItems(const ItemMap& items) {
    fitRuns(items.size());
    for (Run& run : runs_) run.begin = run.end = 0;
    files_ = groups_ = 0;
    try {
        auto item = items.begin();
        std::size_t index = 0;
        takeInPlace(items, item, index);
        if (item != items.end() || index != entries_.size()) takeMerging(items, item, index);
    } catch (...) {
        // Half-moved entries could pass for kept ones: start afresh next time.
        entries_.clear();
        runs_.clear();
        throw;
    }
}

std::string SnapshotEncoder::fingerprintTaken(unsigned threads) {
    // Items that come, go or change mark their runs, so with none marked the
    // fingerprint is the last one.
    if (fingerprint_ && std::none_of(runs_.begin(), runs_.end(), [](const Run& run) { return run.stale; })) {
        return *fingerprint_;
    }
    fingerprint_.reset();  // none kept should this throw
    fingerprint_ = hashAndPack(threads);
    return *fingerprint_;
}

std::string SnapshotEncoder::data() {
    if (entries_.empty()) {
        std::optional<std::string> packed = codec_ ? codec_->compress("[]") : std::nullopt;
        return packed ? std::move(*packed) : std::string("[]");
    }
    // Only what take() left unpacked: a failed run, or runs kept from a call
    // whose data was not asked for.
    const std::vector<Run*> unpacked = this->unpacked();
    forEach(unpacked, threadsFor(unpacked.size(), kMostThreads), [this](Run& run) { run.packed = pack(run); });
    std::size_t size = 0;
    for (const Run& run : runs_) {
        if (run.begin == run.end) continue;
        if (!run.packed) return plainJSON();
        size += run.packed->size();
    }
    std::string data;
    data.reserve(size);
    for (const Run& run : runs_) {
        if (run.begin != run.end) data += *run.packed;
    }
    return data;
}

void SnapshotEncoder::fitRuns(std::size_t count) {
    const std::size_t perRun = count >> runBits_;
    const bool fewEnough = runBits_ == kMostBits || perRun <= kMostItems;
    if (!runs_.empty() && (runBits_ == 0 || perRun >= kFewestItems) && fewEnough) return;
    runBits_ = 0;
    while (runBits_ < kMostBits && (count >> runBits_) > kTargetItems) ++runBits_;
    runs_.assign(std::size_t{1} << runBits_, Run{});
}

std::size_t SnapshotEncoder::runOf(const UUID& id) const {
    if (runBits_ == 0) return 0;
    const unsigned leading = (unsigned{id.bytes()[0]} << 8) | id.bytes()[1];
    return leading >> (kMostBits - runBits_);
}

// While the ids line up with the kept entries, which they do unless items
// came or went.
void SnapshotEncoder::takeInPlace(const ItemMap& items, ItemMap::const_iterator& item, std::size_t& index) {
    for (; item != items.end() && index < entries_.size() && entries_[index].id == item->first; ++item, ++index) {
        takeItem(entries_[index], item->second, index);
    }
}

// The rest, from the first item that came or went.
void SnapshotEncoder::takeMerging(const ItemMap& items, ItemMap::const_iterator item, std::size_t kept) {
    std::vector<Entry> merged;
    merged.reserve(items.size());
    std::move(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(kept), std::back_inserter(merged));
    auto drop = [&] { runs_[runOf(entries_[kept++].id)].stale = true; };
    for (; item != items.end(); ++item) {
        while (kept < entries_.size() && entries_[kept].id < item->first) drop();
        // A new entry's blank item differs from the item, which marks its run.
        if (kept < entries_.size() && entries_[kept].id == item->first) {
            merged.push_back(std::move(entries_[kept++]));
        } else {
            merged.push_back(Entry{item->first, {}, {}});
        }
        takeItem(merged.back(), item->second, merged.size() - 1);
    }
    while (kept < entries_.size()) drop();
    entries_ = std::move(merged);
}

void SnapshotEncoder::takeItem(Entry& entry, const CanvasItem& item, std::size_t index) {
    Run& run = runs_[runOf(entry.id)];
    if (run.begin == run.end) run.begin = index;
    run.end = index + 1;
    // Most changes are moves, and then the JSON only needs its frame mended.
    // A moved item is compared once, with its new frame; a kept one is only
    // read, which leaves its cache lines clean.
    const bool moved = entry.item.frame != item.frame;
    if (moved) entry.item.frame = item.frame;
    if (!(entry.item == item)) {
        run.stale = true;
        entry.json.reset();
        entry.moved = false;
        entry.item = item;
    } else if (moved) {
        run.stale = true;
        entry.moved = entry.json.has_value();
    }
    if (item.kind == ItemKind::file) ++files_;
    if (item.kind == ItemKind::region && item.role != RegionRole::row) ++groups_;
}

// The hash runs over all runs' bytes in order, so it cannot be split; the
// stale runs are packed beside it, as data() would pack them next. A run that
// fails to pack is left unpacked: data() packs it again and reports.
std::string SnapshotEncoder::hashAndPack(unsigned mostThreads) {
    std::vector<Run*> stale;
    for (Run& run : runs_) {
        if (run.begin != run.end && run.stale) stale.push_back(&run);
    }
    forEach(stale, threadsFor(stale.size(), mostThreads), [this](Run& run) { refresh(run); });
    const std::vector<Run*> unpacked = this->unpacked();
    const auto packAll = [this, &unpacked](unsigned threads) {
        forEach(unpacked, threads, [this](Run& run) {
            try {
                run.packed = pack(run);
            } catch (const JSONEncodeError&) {
            }
        });
    };
    FNV1a hash;
    const auto hashAll = [&] {
        for (const Run& run : runs_) {
            if (run.begin != run.end) hash.add(run.fingerprintBytes);
        }
    };
    const unsigned threads = threadsFor(unpacked.size(), mostThreads);
    if (threads == 1) {
        hashAll();
        packAll(1);
    } else {
        // This thread hashes while the others pack: a helper started late
        // then holds up none of the hash.
        std::future<void> packed = std::async(std::launch::async, packAll, threads - 1);
        hashAll();
        packed.get();
    }
    return Arrangement::fingerprintText(hash.value());
}

unsigned SnapshotEncoder::threadsFor(std::size_t runs, unsigned most) {
    if (runs < kConcurrentRuns) return 1;
    const std::size_t wanted = std::min<std::size_t>({runs / kRunsPerThread, most, defaultConcurrency()});
    return static_cast<unsigned>(std::max<std::size_t>(wanted, 1));
}

void SnapshotEncoder::forEach(const std::vector<Run*>& runs, unsigned threads, const std::function<void(Run&)>& body) {
    concurrentPerform(runs.size(), [&](std::size_t index) { body(*runs[index]); }, threads);
}

std::vector<SnapshotEncoder::Run*> SnapshotEncoder::unpacked() {
    std::vector<Run*> unpacked;
    for (Run& run : runs_) {
        if (run.begin == run.end) continue;
        const bool opens = run.begin == 0, closes = run.end == entries_.size();
        if (!run.packed || run.opens != opens || run.closes != closes) {
            run.packed.reset();
            run.opens = opens;
            run.closes = closes;
            unpacked.push_back(&run);
        }
    }
    return unpacked;
}

void SnapshotEncoder::refresh(Run& run) {
    run.fingerprintBytes.clear();
    for (std::size_t index = run.begin; index < run.end; ++index) {
        Arrangement::appendFingerprintBytes(run.fingerprintBytes, entries_[index].item);
    }
    run.packed.reset();
    run.stale = false;
}

const std::string& SnapshotEncoder::json(Entry& entry) {
    if (entry.json && entry.moved) {
        moveFrame(*entry.json, entry.item.frame);
        entry.moved = false;
    }
    if (!entry.json) {
        if (!entry.item.bookmark) {
            entry.json = entry.item.encodedJSON();
        } else {
            CanvasItem plain = entry.item;
            plain.bookmark.reset();
            entry.json = plain.encodedJSON();
        }
    }
    return *entry.json;
}

std::optional<std::string> SnapshotEncoder::pack(const Run& run) {
    std::string text;
    for (std::size_t index = run.begin; index < run.end; ++index) {
        text.push_back(index == 0 ? '[' : ',');
        text += json(entries_[index]);
    }
    if (run.end == entries_.size()) text.push_back(']');
    if (!codec_) return text;
    std::optional<std::string> packed = codec_->compress(text);
    // The codec's buffer has room for the text; the run keeps only its bytes.
    if (packed) packed->shrink_to_fit();
    return packed;
}

std::string SnapshotEncoder::plainJSON() {
    std::string text = "[";
    for (Entry& entry : entries_) {
        if (text.size() > 1) text.push_back(',');
        text += json(entry);
    }
    text.push_back(']');
    return text;
}

}  // namespace tesselwick
