// The desktop app: one instance per data folder, the application over its
// shared objects, and a quit path that writes the open board first.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Foundation/XDGFolders.h"
#include "Layers/LayerClock.h"
#include "Layers/MainLoopLayerClock.h"
#include "MCP/MCPController.h"
#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Model/BackgroundGroupNamers.h"
#include "Model/GuideController.h"
#include "Model/IntroController.h"
#include "Model/StandardErrorLog.h"
#include "Platform/CurlHTTPClient.h"
#include "Platform/ContentIndex.h"
#include "Platform/Defaults.h"
#include "Platform/IndexedContentSearch.h"
#include "Platform/IndexingSignalSources.h"
#include "Platform/InotifyFolderEvents.h"
#include "Platform/Media/HelperSignalSources.h"
#include "Platform/SecretServiceStore.h"
#include "Platform/NullUpdater.h"
#include "Runtime/ThreadWorkers.h"
#include "Shelf/Model/ShelfController.h"
#include "Shelf/QtScreens.h"
#include "Shelf/QtStatusItem.h"
#include "Shelf/ShelfPanel.h"
#include "Shelf/ShelfView.h"
#include "Shelf/X11EventMonitors.h"
#include "System/DesktopWorkspace.h"
#include "System/HelperThumbnailSource.h"
#include "System/MediaHelperPool.h"
#include "System/MediaServices.h"
#include "System/QtDialogs.h"
#include "System/QtMainLoop.h"
#include "System/SymbolIcons.h"
#include "System/ThumbnailProvider.h"
#include "System/VideoFrames.h"
#include "TesselwickApp/QtAppearance.h"
#include "TesselwickApp/QtSettingsEffects.h"
#include "TesselwickApp/SingleInstance.h"
#include "TesselwickApp/TesselwickApp.h"
#include "Views/AddFolder.h"
#include "Views/IconPNG.h"
#include "Views/MainView.h"
#include "Views/SheetPieces.h"
#include "Views/SidebarSearchPieces.h"
#include "Welcome/WelcomePieces.h"

using namespace tesselwick;

namespace {

// The shared media services as the plain references the canvas keeps.
template <typename T>
std::shared_ptr<T> unowned(T& object) {
    return std::shared_ptr<T>(&object, [](T*) {});
}

FolderEventsFactory inotifyEvents() {
    return [](const std::vector<std::string>& roots, std::shared_ptr<MainLoop> loop, FolderEvents::Handler handler,
              FolderEvents::Warning warning) -> std::unique_ptr<FolderEvents> {
        return std::make_unique<InotifyFolderEvents>(roots, std::move(loop), std::move(handler), std::move(warning));
    };
}

// The screen-edge Shelf and the global pointer need X11: under Wayland the
// app runs through XWayland unless the user chose a platform.
void preferXWayland() {
    const char* session = std::getenv("WAYLAND_DISPLAY");
    if (session && *session && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

QStringList urlArguments(const QStringList& arguments) {
    QStringList urls = arguments.mid(1);
    urls.removeAll(QString());
    return urls;
}

}  // namespace

int main(int argc, char** argv) {
    // Each reading thread would get an allocator arena of its own and keep what
    // it freed there: about 40 MB more at the peak of reading a 5,000-file board.
    mallopt(M_ARENA_MAX, 2);
    preferXWayland();
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tesselwick");
    QApplication::setDesktopFileName("org.tesselwick.Tesselwick");
    // No display name: Qt would append it to every window title.
    QApplication::setApplicationDisplayName(QString());
    const QStringList urls = urlArguments(QApplication::arguments());

    auto log = std::make_shared<StandardErrorLog>();
    // Before any setting or the store is touched: a running instance takes the URLs.
    TesselwickApp* running = nullptr;
    QStringList early;
    SingleInstance instance(QString::fromStdString((xdgDataHome() / "Tesselwick").string()),
                            SingleInstance::Handlers{
                                [&running, &early](const QStringList& forwarded) {
                                    if (running) {
                                        running->openURLs(forwarded);
                                    } else {
                                        early << forwarded;
                                    }
                                },
                                [&running] {
                                    if (running) running->activate();
                                },
                                [log](const QString& line) { log->write("app", line.toStdString()); }});
    if (instance.claim(urls) == SingleInstance::Role::forwarded) return 0;

    SymbolIcons::installFallbackTheme();
    auto loop = std::make_shared<QtMainLoop>();
    LayerClock::install(std::make_shared<MainLoopLayerClock>(*loop));
    auto workers = std::make_shared<ThreadWorkers>();
    installMediaServices(*loop, *workers);
    // What search, organizing and similarity read inside files, decoded by media helpers.
    auto documents = std::make_shared<HelperSignalSources>(HelperThumbnailSource::installedHelperPath(),
                                                           HelperThumbnailSource::defaultPoolSize());
    // The text of the boards' files for content search, kept as they are read for meaning.
    auto contentIndex = std::make_shared<ContentIndex>(ContentIndex::defaultPath(),
                                                       [log](std::string_view line) { log->write("index", line); });
    // One reader for the board's reading, the indexer and every search, so each file is decoded once.
    auto contentReader = std::make_shared<ContentReader>(contentIndex, documents);
    auto contents = std::make_shared<IndexingSignalSources>(documents, contentReader);
    auto contentIndexer = std::make_shared<ContentIndexer>(contentReader);
    auto defaults = std::make_shared<Defaults>(Defaults::defaultPath());
    auto settings = std::make_shared<AppSettings>(defaults, std::make_shared<SecretServiceStore>(std::string(kAppIdentifier)),
                                                  std::make_shared<BackgroundGroupNamers>(
                                                      workers, std::make_shared<CurlHTTPClient>()),
                                                  loop);
    auto workspace = std::make_shared<DesktopWorkspace>();
    QtAppearance appearance(application, QDBusConnection::sessionBus());

    AppContext context;
    context.loop = loop;
    context.workers = workers;
    context.defaults = defaults;
    context.settings = settings;
    context.log = log;
    context.workspace = workspace;
    auto guide = std::make_shared<GuideController>(defaults);
    auto intro = IntroController::make({loop, defaults, workspace});
    AppModel* appModel = nullptr;  // set once the app has made it

    ShelfController::Services shelfServices;
    shelfServices.loop = loop;
    shelfServices.defaults = defaults;
    shelfServices.log = log;
    shelfServices.guide = guide;
    shelfServices.accessibility = workspace;
    shelfServices.currentBoard = [&appModel]() -> std::shared_ptr<BoardController> {
        return appModel ? appModel->current.get() : nullptr;
    };
    shelfServices.screens = std::make_shared<QtScreens>();
    shelfServices.monitors = std::make_shared<X11EventMonitors>();
    shelfServices.makeWindow = [loop, workspace, &appModel, &running](ShelfController& controller) {
        auto panel = std::make_unique<ShelfPanel>(loop);
        ShelfViewServices views{&controller, loop, [&appModel] { return appModel; },
                                unowned(ThumbnailProvider::shared()), workspace, [&running] {
                                    if (running) running->activate();
                                }};
        auto* layout = new QVBoxLayout(panel->content());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ShelfView(views, panel->content()));
        return panel;
    };
    shelfServices.makeStatusItem = [](std::function<void()> clicked) { return QtStatusItem::make(std::move(clicked)); };
    auto shelf = ShelfController::make(shelfServices);
    context.shelf = shelf;
    auto effects = std::make_shared<QtSettingsEffects>(appearance);
    effects->onShelfEdgeReveal = [weak = std::weak_ptr(shelf)](bool on) {
        if (auto live = weak.lock()) live->setEdgeReveal(on);
    };
    context.effects = effects;
    context.canvas = CanvasServices{loop, workers, unowned(ThumbnailProvider::shared()),
                                    unowned(VideoFrames::shared()), workspace};
    context.preview = PreviewPanel::Services{
        loop, workers, MediaHelperPool::make(*loop, HelperThumbnailSource::installedHelperPath(), 1),
        [workspace] { return workspace->reduceMotion(); }};
    context.makeUpdates = [loop] { return Updates::make(std::make_shared<NullUpdater>(), loop); };

    QPointer<QWidget> window;
    context.makeModel = [&] {
        AppModel::Services services;
        services.board.loop = loop;
        services.board.workers = workers;
        services.board.dialogs = std::make_shared<QtDialogs>([&window] { return window.data(); });
        services.board.log = log;
        services.board.folderEvents = inotifyEvents();
        services.board.workspace = workspace;
        services.board.shelf = context.shelf;
        services.board.guide = guide;
        services.board.signalSources = contents;
        services.board.contentIndexer = contentIndexer;
        services.board.contentSearch = [loop, workers, contentIndexer] {
            return std::make_unique<IndexedContentSearch>(loop, workers, contentIndexer);
        };
        services.defaults = defaults;
        services.settings = settings;
        return std::make_unique<AppModel>(std::move(services));
    };
    context.installPieces = [&](AppModel& model, WindowPieces& pieces) {
        appModel = &model;
        installWelcomePieces(pieces, WelcomeServices{&model, settings, loop, guide, intro, workspace, shelf});
        installSidebarSearchPieces(
            pieces, {[&model, settings](const std::weak_ptr<BoardController>& board) { addFolder(model, *settings, board); },
                     defaults, loop, unowned(ThumbnailProvider::shared()), shelf, workspace});
        installSheetPieces(pieces, model);
    };
    context.welcomeTour = [&](const std::shared_ptr<BoardController>&) {
        if (appModel) welcomeTour(*appModel, *guide, *intro);
    };
    context.makeMCP = [&](AppModel& model, std::shared_ptr<ToolWindow> toolWindow) {
        return MCPController::installShared(*settings, model, loop, *workers, *log, workspace,
                                            [] { return pngData(TesselwickApp::icon(), 512); },
                                            std::move(toolWindow));
    };

    int status = 0;
    {
        TesselwickApp app(application, context);
        app.launch();
        shelf->installStatusItem();
        shelf->setEdgeReveal(settings->shelfEdgeReveal.get());
        window = app.mainWindow();
        running = &app;
        app.openURLs(urls);
        app.openURLs(early);
        status = QApplication::exec();
        running = nullptr;
        app.finish();
    }
    // The model went with the app; the Shelf outlives it until the process ends.
    appModel = nullptr;

    // The rest ends with the process: helpers, threads and caches are not torn down.
    instance.close();
    if (auto mcp = MCPController::shared()) mcp->shutdown();
    // _exit runs no destructor: the index folds its log back in here, leaving no -wal or -shm.
    contentIndex->close();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}
