#pragma once

#include <QImage>
#include <algorithm>
#include <cstring>

#include "CanvasViewFixture.h"
#include "Core/Persistence/TemporaryFolder.h"
#include "Layers/LayerClock.h"
#include "Layers/MainLoopLayerClock.h"
#include "Platform/LocalFileInfoReader.h"
#include "Support/CanvasViewTestAccess.h"

namespace tesselwick::testing {

// The desktop with animations turned off.
struct MotionlessWorkspace : Workspace {
    bool open(const std::string&) override { return true; }
    void reveal(const std::vector<std::string>&) override {}
    bool moveToTrash(const std::string&) override { return false; }
    bool reduceMotion() const override { return true; }
};

// A canvas whose layer time is the controller's virtual clock, over cards of
// real PNG files in a temporary folder.
class BallsFixture : public CanvasViewFixture {
public:
    TemporaryFolder pictures;

    void SetUp() override { LayerClock::install(std::make_shared<MainLoopLayerClock>(*loop)); }
    void TearDown() override {
        view.reset();
        LayerClock::install(nullptr);
    }

    // An 8 × 8 PNG of one colour, written for card n; returns its path.
    std::string png(int n, QColor color) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(color);
        std::string path = pictures.file(std::to_string(n) + ".png");
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }
    // A card of a PNG file (a colour of its number) inside the group.
    CanvasItem picture(int n, Rect frame, const UUID& group) {
        CanvasItem item = file(n, frame, group);
        item.path = png(n, colorOf(n));
        return item;
    }
    static QColor colorOf(int n) { return QColor::fromHsv((n * 47) % 360, 200, 220); }

    // The file read back as a thumbnail would bring it.
    static PixelImagePointer decoded(const std::string& path) {
        QImage image = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        std::vector<std::uint8_t> bytes(image.constBits(), image.constBits() + image.sizeInBytes());
        return PixelImage::make(image.width(), image.height(), static_cast<int>(image.bytesPerLine()),
                                std::move(bytes));
    }
    // Lets the controller read its cards' files (their dates are part of the
    // thumbnail keys), then answers every thumbnail asked for.
    void settle() {
        workers->runAll();
        loop->runPending();
        answerAll();
    }
    // Answers every generation started so far that is still unanswered.
    void answerAll() {
        for (std::size_t i = answered; i < thumbnailSource->started.size(); ++i)
            thumbnailSource->answer(i, decoded(thumbnailSource->started[i].path));
        answered = thumbnailSource->started.size();
        loop->runPending();
    }
    std::size_t answered = 0;

    // The key the canvas asks for: the file's modification time comes with it.
    static ThumbnailProvider::Key keyOf(const std::string& path, ThumbnailProvider::Size size) {
        auto info = LocalFileInfoReader().read(path);
        return {path, size, info ? info->modified : std::nullopt};
    }
    void cacheThumbnail(const std::string& path, ThumbnailProvider::Size size) {
        thumbnails->request(keyOf(path, size), nullptr, [](PixelImagePointer) {});
        answerAll();
    }

    static CanvasItem collapsed(int n, Rect frame, std::optional<UUID> parent = std::nullopt) {
        CanvasItem item = region(n, frame);
        item.isCollapsed = true;
        item.parentID = parent;
        return item;
    }

    std::shared_ptr<ItemLayer> live(int n) const {
        auto found = liveLayers().find(id(n));
        return found == liveLayers().end() ? nullptr : found->second;
    }
    static std::vector<UUID> memberIDs(const std::vector<CanvasItem>& items) {
        std::vector<UUID> ids;
        for (const auto& item : items) ids.push_back(item.id);
        return ids;
    }
    static std::vector<UUID> numbered(std::initializer_list<int> numbers) {
        std::vector<UUID> ids;
        for (int n : numbers) ids.push_back(id(n));
        return ids;
    }

    // The canvas's spin link, none until a ball first came into view, and its transitions.
    const std::shared_ptr<DisplayLink>& ballLink() const { return CanvasViewTestAccess::ballSpin(*view).link(); }
    const BallTransitions& ballTransitions() const { return CanvasViewTestAccess::ballTransitions(*view); }
};

}  // namespace tesselwick::testing
