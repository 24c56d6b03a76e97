/*
 * Builds a board over real files on disk, with repeatable dates, for benchmarks that need many
 * cards in many groups. The constructor creates the files, adds their folders as sources, runs the
 * scan to its end on manual workers and loop, then replaces the scan's groups with an even set of
 * its own. The reader wraps the local one and overwrites only the dates. Callers can confirm the
 * outcome with builtAsPlanned before measuring.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/FNV1a.h"
#include "Model/BoardController.h"
#include "Platform/LocalFileInfoReader.h"
#include "Runtime/ManualLoop.h"
#include "Runtime/ManualWorkers.h"

namespace tesselwick::bench {

// Real entries with dates spread by the name's hash; every seventh without
// a creation date when `someUndated`.
class SpreadDatesReader final : public FileInfoReader {
public:
    explicit SpreadDatesReader(bool someUndated) : someUndated_(someUndated) {}
    // The dates depend on the name alone, not the path, so they repeat from run to run, and "file
    // 7.txt" has the same dates in each source folder. An entry the local reader cannot give is
    // passed on as nothing.
    std::optional<FileInfo> readEntry(int directoryFD, const std::string& name, std::string path) const override {
        auto info = local_.readEntry(directoryFD, name, std::move(path));
        if (!info) return info;
        std::uint64_t hash = FNV1a::hash(name);
        info->modified = Date{double(hash % 1000000)};
        // Shifting by 20 bits takes the creation date from other bits of the hash than the
        // modification date, so sorting by one does not simply repeat the order of the other. Both
        // lie between 0 and 999,999.
        info->created = someUndated_ && hash % 7 == 0 ? std::nullopt
                                                      : std::optional<Date>(Date{double((hash >> 20) % 1000000)});
        return info;
    }

private:
    LocalFileInfoReader local_;
    bool someUndated_;
};

// A board over real empty files in `kFolders` source folders of
// `filesPerFolder` files each (a quarter in a sub-folder when `subfolders`),
// every card moved into one of `kGroups` top-level groups. The files go when
// the board does.
struct ShelfBenchBoard {
    // With the default 4,000 files per folder this makes 20,000 cards, 400 to a group.
    static constexpr int kFolders = 5;
    static constexpr int kGroups = 50;

    struct Options {
        int filesPerFolder = 4000;
        bool subfolders = false;
        bool someUndated = false;
    };

    std::filesystem::path root;
    std::shared_ptr<BoardStore> store;
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>();
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    std::shared_ptr<BoardController> board;

    explicit ShelfBenchBoard(Options options) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesselwick-shelf-XXXXXX").string();
        root = mkdtemp(pattern.data());
        std::vector<std::string> folders;
        for (int f = 0; f < kFolders; ++f) {
            auto folder = root / ("Folder " + std::to_string(f));
            std::filesystem::create_directories(options.subfolders ? folder / "Sub" : folder);
            for (int i = 0; i < options.filesPerFolder; ++i) {
                // Indexes 0, 4, 8 and so on go to the sub-folder: 1,000 of 4,000 files.
                auto in = options.subfolders && i % 4 == 0 ? folder / "Sub" : folder;
                std::ofstream{in / ("file " + std::to_string(i) + ".txt")};
            }
            folders.push_back(folder.string());
        }
        // The database sits beside the source folders, not inside one, so the scan does not pick
        // it up.
        store = std::make_shared<BoardStore>((root / "b.sqlite").string());
        BoardRecord record;
        record.id = UUID::random();
        record.name = "Bench";
        ControllerServices services;
        services.loop = loop;
        services.workers = workers;
        services.fileInfoReader = std::make_shared<SpreadDatesReader>(options.someUndated);
        board = BoardController::make(record, store, services);
        board->addSources(folders, true);
        // The order matters: the workers do the scan, the loop then delivers its results, and only
        // after that does the document hold the cards that groupCards collects.
        workers->runAll();
        loop->runPending();
        groupCards();
    }
    // The destructor deletes root, so a copy would remove the files under the other board.
    ShelfBenchBoard(const ShelfBenchBoard&) = delete;
    ShelfBenchBoard& operator=(const ShelfBenchBoard&) = delete;
    ~ShelfBenchBoard() {
        // The board and store are let go before their files are deleted, so that the database is
        // not still open here.
        board.reset();
        store.reset();
        std::filesystem::remove_all(root);
    }

    // Expects one info per file, 20,000 for 4,000 per folder, and exactly the groups made here, so
    // a scan group left behind also shows as a mismatch. Pass the same number as in Options.
    bool builtAsPlanned(int filesPerFolder) const {
        return board->infoByPath().size() == std::size_t(kFolders * filesPerFolder) &&
               board->groups().size() == std::size_t(kGroups);
    }

private:
    // In place of the groups the first scan made.
    void groupCards() {
        // The ids are collected first because the transaction changes the items this loop walks
        // over.
        std::vector<UUID> cards;
        std::vector<UUID> scanGroups;
        for (const auto& [id, item] : board->document().items()) {
            if (item.kind == ItemKind::file) cards.push_back(id);
            if (item.kind == ItemKind::region) scanGroups.push_back(id);
        }
        // Removal, new groups and new parents share one transaction, so no card is left at its end
        // with a removed group as its parent.
        board->perform("Group", [&](Transaction& transaction) {
            for (const UUID& id : scanGroups) transaction.remove(id);
            std::vector<UUID> groups;
            for (int g = 0; g < kGroups; ++g) {
                // The groups stand in one row, 4,000 wide and 5,000 apart, which leaves gaps of
                // 1,000.
                CanvasItem region = CanvasItem::region("Group " + std::to_string(g),
                                                       Rect(g * 5000.0, -10000, 4000, 4000), std::nullopt);
                region.id = UUID::random();
                groups.push_back(region.id);
                transaction.set(region);
            }
            for (std::size_t index = 0; index < cards.size(); ++index) {
                // Deals the cards out in turn: cards 0, 50 and 100 go to group 0, card 51 to group
                // 1. Group sizes therefore differ by at most one. Only the parent is set here; the
                // position is left alone.
                transaction.update(cards[index],
                                   [&](CanvasItem& card) { card.parentID = groups[index % groups.size()]; });
            }
        });
    }
};

}  // namespace tesselwick::bench
