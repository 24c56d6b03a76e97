#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QPainter>
#include <QPdfWriter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "App/Model/AppModelFixture.h"
#include "App/Canvas/CanvasViewFixture.h"
#include "System/SymbolIcons.h"
#include "App/System/SystemFakes.h"
#include "Views/BoardView.h"
#include "Views/AddFolder.h"
#include "Views/MainView.h"
#include "Views/SidebarSearchPieces.h"
#include "Views/SidebarView.h"

namespace tesselwick::testing {

// The main window offscreen over a real application model (temporary data
// and config folders, a real SQLite store), a virtual clock, scripted
// dialogs, and a board of real files read by a real scan.
class WindowFixture : public ::testing::Test, public AppModelFixture {
public:
    TemporaryFolder files;
    std::shared_ptr<FakeThumbnailSource> thumbnailSource = std::make_shared<FakeThumbnailSource>();
    std::shared_ptr<ThumbnailProvider> thumbnails =
        ThumbnailProvider::make(*loop, *workers, thumbnailSource, std::make_shared<FakeIcons>());
    std::shared_ptr<VideoFrames> videoFrames = VideoFrames::make(std::make_shared<FakeVideoSource>());
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainView> window;
    WindowPieces pieces;

    WindowFixture() { useAppearance(false); }
    ~WindowFixture() override {
        window.reset();
        deliverDeletes();
        model.reset();
    }

    static QPalette lightPalette() { return QStyleFactory::create("Fusion")->standardPalette(); }
    static QPalette darkPalette() { return CanvasViewFixture::darkQPalette(); }
    // Fusion, DejaVu Sans, and the light or dark palette.
    static void useAppearance(bool dark) {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        QApplication::setFont(QFont("DejaVu Sans"));
        SymbolIcons::installFallbackTheme();
    }

    AppModel& app() {
        if (!model) model = makeModel();
        return *model;
    }

    // A board stored once the model runs (so "My Files" stays the open one).
    BoardRecord addBoard(const std::string& name, std::int64_t sortIndex) {
        app();
        BoardRecord record = seedBoard(name, sortIndex);
        app().reloadBoards();
        return record;
    }

    MainView& openWindow() {
        window.reset();
        deliverDeletes();
        MainViewServices services;
        services.canvas = CanvasServices{loop, workers, thumbnails, videoFrames, nullptr};
        services.settings = settings;
        services.defaults = defaults;
        services.pieces = withSidebarAndSearch(pieces);
        window = std::make_unique<MainView>(app(), std::move(services));
        window->show();
        QApplication::setActiveWindow(window.get());
        return *window;
    }

    // The real library rows, board sections and search panel where a test set none.
    WindowPieces withSidebarAndSearch(WindowPieces given) {
        WindowPieces real = given;
        installSidebarSearchPieces(real, {[this](const std::weak_ptr<BoardController>& board) {
                                              addFolder(app(), *settings, board);
                                          },
                                          defaults, loop, thumbnails, nullptr, nullptr});
        if (!given.libraryRows) given.libraryRows = real.libraryRows;
        if (!given.boardSections) given.boardSections = real.boardSections;
        if (!given.searchResultsPanel) given.searchResultsPanel = real.searchResultsPanel;
        return given;
    }

    BoardView& boardView() {
        BoardView* view = window->boardView();
        if (!view) throw std::runtime_error("no board view");
        return *view;
    }
    BoardController& board() { return *app().current.get(); }

    // Widgets replaced by the window go at the next turn of the event loop.
    static void deliverDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Runs the background work and what it posts back, until nothing is left.
    void settle() {
        for (int round = 0; round < 50; ++round) {
            loop->advance(0.001);
            if (workers->pending() == 0) break;
            workers->runAll();
        }
        loop->advance(1);
    }

    // Two PNG images, a JPEG, a PDF, two text files and a subfolder with a text file.
    std::filesystem::path writeBoardFiles(const std::string& name = "Files") const {
        std::filesystem::path folder = files.path() / name;
        std::filesystem::create_directories(folder / "Notes");
        for (auto [file, color] : {std::pair{"red.png", Qt::red}, std::pair{"blue.png", Qt::blue}}) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(color);
            image.save(QString::fromStdString((folder / file).string()));
        }
        QImage photo(80, 60, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        photo.save(QString::fromStdString((folder / "photo.jpg").string()), "JPEG");
        {
            QPdfWriter pdf(QString::fromStdString((folder / "report.pdf").string()));
            QPainter painter(&pdf);
            painter.drawText(QPointF(100, 100), "Quarterly report");
        }
        std::ofstream(folder / "plan.txt") << "the plan for the garden\n";
        std::ofstream(folder / "list.txt") << "apples, pears\n";
        std::ofstream(folder / "Notes" / "idea.txt") << "an idea\n";
        return folder;
    }

    // A board named `name` over the files above, opened and scanned.
    BoardController& openBoardOfFiles(const std::string& name = "Files") {
        std::filesystem::path folder = writeBoardFiles(name);
        app().createBoard(name, {folder.string()});
        settle();
        return board();
    }

    // The window's board view, with the files board open.
    BoardView& openWindowOnFiles() {
        openBoardOfFiles();
        openWindow();
        // The first zoom to fit finishes.
        loop->advance(2);
        return boardView();
    }

    // Texts of a widget's visible labels, in child order.
    static QStringList visibleTexts(QWidget& widget) {
        QStringList texts;
        for (auto* label : widget.findChildren<QLabel*>())
            if (label->isVisibleTo(&widget) && !label->text().isEmpty()) texts << label->text();
        return texts;
    }
};

}  // namespace tesselwick::testing
