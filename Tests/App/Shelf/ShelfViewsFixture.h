#pragma once

#include <QColor>
#include <QImage>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "App/Shelf/Model/ShelfFakes.h"
#include "Shelf/ShelfViewServices.h"
#include "App/Model/SourcesFixture.h"
#include "System/ThumbnailProvider.h"

namespace tesselwick::testing {

// Thumbnails the test hands out: each start is recorded and answered only
// by deliver().
class FakeThumbnailSource final : public ThumbnailSource {
public:
    struct Start {
        std::string path;
        int box = 0;
        Completion completion;
    };
    std::vector<Start> starts;

    Generation start(const std::string& path, int box, Completion completion) override {
        starts.push_back(Start{path, box, std::move(completion)});
        return starts.size();
    }
    void cancel(Generation) override {}
    void deliver(std::size_t index, PixelImagePointer image) {
        auto completion = std::move(starts.at(index).completion);
        if (completion) completion(std::move(image));
    }
};

// Every icon is one grey square.
class FakeIcons final : public FileIconSource {
public:
    int calls = 0;
    PixelImagePointer icon(const std::string&) override {
        ++calls;
        return solid(16, 16, QColor(128, 128, 128));
    }
    static PixelImagePointer solid(int width, int height, QColor color) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
        const std::uint32_t pixel = color.rgba();
        for (std::size_t at = 0; at < bytes.size(); at += 4) std::memcpy(&bytes[at], &pixel, 4);
        return PixelImage::make(width, height, width * 4, std::move(bytes));
    }
};

// The Shelf's views over a real board in a temporary store and folder, the
// real Shelf controller with faked panel and monitors, a real thumbnail
// provider on a faked source, and a faked workspace — all on one virtual clock.
class ShelfViewsFixture : public SourcesFixture {
public:
    ShelfFixture shelfParts;
    std::shared_ptr<FakeThumbnailSource> source = std::make_shared<FakeThumbnailSource>();
    std::shared_ptr<FakeIcons> icons = std::make_shared<FakeIcons>();
    std::shared_ptr<ThumbnailProvider> thumbnails = ThumbnailProvider::make(*loop, *workers, source, icons);
    std::shared_ptr<ShelfController> shelf;
    std::shared_ptr<BoardController> openBoardController;
    int activations = 0;
    ShelfViewServices services;

    ShelfViewsFixture() {
        shelfParts.loop = loop;
        shelf = ShelfController::make(shelfParts.services());
        services.shelf = shelf.get();
        services.loop = loop;
        services.model = [] { return nullptr; };
        services.thumbnails = thumbnails;
        services.workspace = workspace;
        services.activateApp = [this] { ++activations; };
    }

    // A board with one card per relative path, in a row, with the fake canvas.
    std::shared_ptr<BoardController> boardWithCards(const std::vector<std::string>& relativePaths) {
        std::vector<CanvasItem> items;
        double x = 0;
        for (const std::string& relative : relativePaths) {
            CanvasItem item = CanvasItem::file(tree.file(relative), Point{x, 0}, Size{100, 100});
            item.id = ControllerFixture::id(static_cast<int>(items.size()) + 1);
            items.push_back(item);
            x += 120;
        }
        seed(items);
        openBoardController = openBoard(true);
        shelfParts.board = openBoardController;
        return openBoardController;
    }

    // Puts an image into the provider's cache under that key.
    void cache(const ThumbnailProvider::Key& key, PixelImagePointer image) {
        const std::size_t before = source->starts.size();
        thumbnails->request(key, nullptr, [](PixelImagePointer) {});
        source->deliver(before, std::move(image));
        source->starts.resize(before);
    }
};

}  // namespace tesselwick::testing
