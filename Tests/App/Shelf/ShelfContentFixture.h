/*
 * Builds a Shelf view in its panel for tests and gives them the steps that move it forward. The
 * thumbnail provider, the controller's parts, the services and the panel share one loop, so a test
 * decides when timed work happens. Thumbnail requests queue in the source until settle() answers
 * them, between running due work and advancing the clock. The constructor leaves the view without
 * a board; openBoard() makes the model, rebuilds the view and scans the two folders. The services
 * read the model through a callback at call time, which lets it come after the view.
 */
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "App/Model/AppModelFixture.h"
#include "App/Shelf/Model/ShelfFakes.h"
#include "Core/Files/FixtureTree.h"
#include "Shelf/Model/ShelfCollection.h"
#include "Shelf/ShelfContent.h"
#include "Shelf/ShelfPanel.h"
#include "Shelf/ShelfView.h"
#include "Shelf/ShelfViewServices.h"
#include "System/SymbolIcons.h"
#include "System/ThumbnailProvider.h"

namespace tesselwick::testing {

// Thumbnails answered when the test says so: images in their test colour,
// or the colour the test gave that path; other files with none (their icon shows).
class ColourThumbnails final : public ThumbnailSource {
public:
    static inline const QColor kImageColour{230, 40, 160};
    std::vector<std::pair<std::string, Completion>> waiting;
    std::map<std::string, QColor> colours;

    // The number returned is the queue's length after the push: 1 for the first request, and 1
    // again once answerAll() has emptied the queue.
    Generation start(const std::string& path, int, Completion completion) override {
        waiting.emplace_back(path, std::move(completion));
        return waiting.size();
    }
    // A cancelled request stays in the queue, so answerAll() still completes it.
    void cancel(Generation) override {}
    void answerAll() {
        // The queue is moved out first because a completion may start another request, and a push
        // into the vector being walked would invalidate the loop. Such a request waits for the
        // next call.
        auto answering = std::move(waiting);
        waiting.clear();
        for (auto& [path, completion] : answering) {
            const auto given = colours.find(path);
            const QColor colour = given != colours.end() ? given->second : kImageColour;
            completion(path.ends_with(".png") ? solid(120, 90, colour) : nullptr);
        }
    }
    // Four bytes per pixel, copied in the machine's own byte order as a 32-bit ARGB value. A 120
    // by 90 image takes 43200 bytes in lines of 480.
    static PixelImagePointer solid(int width, int height, QColor color) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
        const std::uint32_t pixel = color.rgba();
        for (std::size_t at = 0; at < bytes.size(); at += 4) std::memcpy(&bytes[at], &pixel, 4);
        return PixelImage::make(width, height, width * 4, std::move(bytes));
    }
};

class GreyIcons final : public FileIconSource {
public:
    PixelImagePointer icon(const std::string&) override { return ColourThumbnails::solid(16, 16, QColor(128, 128, 128)); }
};

// The Shelf's root view in the real panel, over a real application model
// (temporary data folder and store) whose board has two real source folders,
// and the real Shelf controller with faked window parts; one virtual clock.
class ShelfContentFixture : public AppModelFixture {
public:
    FixtureTree tree;
    ShelfFixture shelfParts;
    std::shared_ptr<ColourThumbnails> source = std::make_shared<ColourThumbnails>();
    std::shared_ptr<ThumbnailProvider> thumbnails =
        ThumbnailProvider::make(*loop, *workers, source, std::make_shared<GreyIcons>());
    std::shared_ptr<FakeAccessibility> workspace = std::make_shared<FakeAccessibility>();
    std::unique_ptr<AppModel> model;
    std::shared_ptr<ShelfController> shelf;
    ShelfViewServices services;
    std::unique_ptr<ShelfPanel> panel;
    // Owned by the panel's content widget through Qt parentage, so it is gone once the panel is
    // reset.
    ShelfView* view = nullptr;

    ShelfContentFixture() {
        SymbolIcons::installFallbackTheme();
        writeImage("Photos/red.png", Qt::red);
        writeImage("Photos/blue.png", Qt::blue);
        tree.file("Docs/Paper.pdf", "%PDF-1.4\n%%EOF\n");
        tree.file("Docs/notes.txt", "notes");
        tree.file("Docs/Résumé.pdf", "%PDF-1.4\n%%EOF\n");
        tree.file("Docs/Plain/inner.txt", "inner");
        tree.file("Docs/Tool.app/Contents/Info.plist", "<plist/>");

        shelfParts.loop = loop;
        shelfParts.board = nullptr;
        auto parts = shelfParts.services();
        parts.currentBoard = [this]() -> std::shared_ptr<BoardController> {
            return model ? model->current.get() : nullptr;
        };
        shelf = ShelfController::make(parts);
        shelf->installStatusItem();
        services.shelf = shelf.get();
        services.loop = loop;
        services.model = [this] { return model.get(); };
        services.thumbnails = thumbnails;
        services.workspace = workspace;
        services.activateApp = [] {};
        panel = std::make_unique<ShelfPanel>(loop);
        // The tests' geometry rests on this size: 10 points of padding on each side leave bars 252
        // wide.
        panel->setFrame(Rect(0, 0, 272, 480));
        auto* layout = new QVBoxLayout(panel->content());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new ShelfView(services, panel->content());
        layout->addWidget(view);
        panel->show();
        settle();
    }
    ~ShelfContentFixture() {
        // The panel takes the view with it, so no widget is left that could ask for the model when
        // that goes.
        panel.reset();
        model.reset();
    }

    void writeImage(const std::string& relative, QColor colour) {
        std::string path = tree.file(relative, "");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        image.save(QString::fromStdString(path));
    }

    // A model whose board holds both folders, scanned.
    BoardController& openBoard() {
        model = makeModel();
        // The app makes its model before the panel; here the view looks again.
        view->rebuild();
        model->createBoard("Shelf Board", {tree.path("Photos"), tree.path("Docs")});
        // The loop's callbacks may hand the workers more to do, so the workers run on both sides
        // of it.
        workers->runAll();
        loop->runPending();
        workers->runAll();
        settle();
        return *model->current.get();
    }

    // Runs the loop's due work, answers thumbnails, lets transitions end and
    // Qt finish deleting and laying out.
    void settle(double seconds = 1) {
        // Work finished in one round can queue more for the next, hence three rounds, each moving
        // the clock by a third of the time.
        for (int round = 0; round < 3; ++round) {
            loop->runPending();
            source->answerAll();
            loop->advance(seconds / 3);
            // processEvents() doesn't carry out deleteLater() by itself, so replaced widgets would
            // linger and still be found as children.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    ShelfContent* content() const { return view->content(); }
    std::string path(const std::string& relative) const { return tree.path(relative); }

    std::vector<std::string> collectionIDs() const {
        std::vector<std::string> ids;
        for (const auto& collection : ShelfCollection::collections(*shelf, model ? model->current.get().get() : nullptr)) {
            ids.push_back(collection.id() + " " + collection.title);
        }
        return ids;
    }
};

}  // namespace tesselwick::testing
