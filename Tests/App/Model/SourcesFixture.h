#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ControllerFixture.h"
#include "Core/Files/FixtureTree.h"
#include "Platform/FakeFolderEvents.h"
#include "Platform/LocalFileInfoReader.h"
#include "Platform/ScriptedBookmarkBackend.h"
#include "Platform/SecurityScope.h"

namespace tesselwick::testing {

// Reads real files and counts the reads. Files named in `pixelSizes` read as
// images of that size; `onRead` runs before each read (on the scanning thread).
class ScriptedFileInfoReader final : public FileInfoReader {
public:
    std::map<std::string, Size> pixelSizes;  // by file name
    std::function<void()> onRead;
    mutable std::atomic<int> reads{0};

    std::optional<FileInfo> readEntry(int directoryFD, const std::string& name,
                                      std::string path) const override {
        ++reads;
        if (onRead) onRead();
        auto info = local_.readEntry(directoryFD, name, std::move(path));
        if (auto size = pixelSizes.find(name); info && size != pixelSizes.end()) {
            info->category = FileCategory::image;
            info->pixelSize = size->second;
        }
        return info;
    }

private:
    LocalFileInfoReader local_;
};

// A controller fixture whose board reaches real temporary folders through a
// scripted bookmark backend, hand-sent folder events and a counting reader.
class SourcesFixture : public ControllerFixture {
public:
    FixtureTree tree;
    std::shared_ptr<ScriptedBookmarkBackend> bookmarks = std::make_shared<ScriptedBookmarkBackend>();
    FakeFolderEventsFactory events;
    std::shared_ptr<ScriptedFileInfoReader> reader = std::make_shared<ScriptedFileInfoReader>();

    SourcesFixture() {
        securityScope = std::make_shared<SecurityScope>(bookmarks);
        fileInfoReader = reader;
        folderEvents = events.factory();
    }

    // Runs every waiting scan and applies the results.
    void runScans() {
        workers->runAll();
        loop->runPending();
    }

    // The board's file cards by path, as "<path relative to the tree>".
    std::vector<std::string> cardPaths(const BoardController& controller) const {
        std::vector<std::string> paths;
        for (const auto& [id, item] : controller.document().items()) {
            if (item.kind == ItemKind::file && item.path) paths.push_back(relative(*item.path));
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    std::string relative(const std::string& path) const {
        return path.starts_with(tree.root() + "/") ? path.substr(tree.root().size() + 1) : path;
    }
    const CanvasItem* card(const BoardController& controller, const std::string& relativePath) const {
        auto found = controller.document().itemByPath().find(tree.path(relativePath));
        return found == controller.document().itemByPath().end() ? nullptr : controller.document().find(found->second);
    }
    static UUID sourceID(const BoardController& controller, std::size_t index) {
        return controller.record.get().sources.at(index).id;
    }
};

}  // namespace tesselwick::testing
