#pragma once

#include <QDir>
#include <QSet>

#include "Model/GuideController.h"
#include "Model/IntroController.h"
#include "Model/ShelfPort.h"
#include "Welcome/EmptyBoardView.h"
#include "Welcome/GuideCard.h"
#include "Welcome/GuideGlow.h"
#include "Welcome/WelcomePieces.h"
#include "App/Views/WindowFixture.h"
#include "Support/WidgetScreenshots.h"

namespace tesselwick::testing {

// A Shelf that records being shown and, as the real one does, reports the guide's shelf step.
class RecordingShelf final : public ShelfPort {
public:
    std::shared_ptr<GuidePort> guide;
    std::vector<bool> shows;  // the peek flag of each show
    void pin(const std::vector<std::string>&) override {}
    void show(bool peek) override {
        shows.push_back(peek);
        if (guide) guide->record(GuideStep::shelf);
    }
};

// The main window with the first-run views in place, over fresh guide and
// intro controllers on the real defaults file. The opening animation counts
// as played unless a test says otherwise.
class WelcomeFixture : public WindowFixture {
public:
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<GuideController> guide = std::make_shared<GuideController>(defaults);
    std::shared_ptr<IntroController> intro = IntroController::make({loop, defaults, workspace});
    std::shared_ptr<RecordingShelf> shelf = std::make_shared<RecordingShelf>();

    WelcomeFixture() {
        defaults->set(IntroController::kPlayedKey, true);
        shelf->guide = guide;
        boardGuide = guide;  // as the app does: one guide for the card and the boards
    }

    // The pieces need the model, which the window makes on first use.
    MainView& openWelcomeWindow(QSize size = QSize(1280, 800)) {
        installWelcomePieces(pieces, WelcomeServices{&app(), settings, loop, guide, intro, workspace, shelf});
        MainView& view = openWindow();
        view.resize(size);
        QCoreApplication::processEvents();
        return view;
    }

    EmptyBoardView* emptyBoard() { return dynamic_cast<EmptyBoardView*>(boardView().emptyBoard()); }
    GuideCard* guideCard() { return dynamic_cast<GuideCard*>(boardView().guideCard()); }
    GuideGlow* guideGlow() { return dynamic_cast<GuideGlow*>(boardView().guideGlow()); }

    // An empty folder on the open board: no cards, one source.
    std::filesystem::path addEmptyFolder(const std::string& name = "Empty") {
        std::filesystem::path folder = files.path() / name;
        std::filesystem::create_directories(folder);
        board().addSources({folder.string()}, false);
        settle();
        return folder;
    }

    // Lets layouts and posted deletes happen.
    static void processEvents() {
        QCoreApplication::processEvents();
        deliverDeletes();
        QCoreApplication::processEvents();
    }

    // The widget at device pixel ratio 2, saved as screenshots/sheets-guide/<name>.png.
    static QImage shoot(QWidget& widget, const QString& name) {
        QCoreApplication::processEvents();
        QImage image = renderAt2x(widget, widget.palette().color(QPalette::Window));
        keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, name);
        return image;
    }

    // A blank render has one or two colours; a drawn one has text and edges.
    static int colourCount(const QImage& image, QRect points = {}) {
        const QRect pixels = points.isNull() ? image.rect() : QRect(points.topLeft() * 2, points.size() * 2);
        QSet<QRgb> colours;
        for (int y = std::max(0, pixels.top()); y <= pixels.bottom() && y < image.height(); y += 2)
            for (int x = std::max(0, pixels.left()); x <= pixels.right() && x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        return colours.size();
    }

    // Where `widget` lies in `top`'s coordinates.
    static QRect rectIn(QWidget* widget, QWidget* top) {
        return QRect(widget->mapTo(top, QPoint(0, 0)), widget->size());
    }
};

}  // namespace tesselwick::testing
