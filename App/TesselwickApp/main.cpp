// The desktop app: one main window over the application model.
#include <QApplication>
#include <memory>

#include "Model/AppModel.h"
#include "Model/AppSettings.h"
#include "Model/BackgroundGroupNamers.h"
#include "Model/StandardErrorLog.h"
#include "Platform/CurlHTTPClient.h"
#include "Platform/Defaults.h"
#include "Platform/InotifyFolderEvents.h"
#include "Platform/Keychain.h"
#include "Platform/SecretStore.h"
#include "Runtime/ThreadWorkers.h"
#include "System/DesktopWorkspace.h"
#include "System/MediaServices.h"
#include "System/QtDialogs.h"
#include "System/QtMainLoop.h"
#include "System/SymbolIcons.h"
#include "System/ThumbnailProvider.h"
#include "System/VideoFrames.h"
#include "Views/MainView.h"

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

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tesselwick");
    QApplication::setDesktopFileName("org.tesselwick.Tesselwick");
    SymbolIcons::installFallbackTheme();

    auto loop = std::make_shared<QtMainLoop>();
    auto workers = std::make_shared<ThreadWorkers>();
    installMediaServices(*loop, *workers);
    auto defaults = std::make_shared<Defaults>(Defaults::defaultPath());
    auto settings = std::make_shared<AppSettings>(defaults, std::make_shared<Keychain>(std::string(kAppIdentifier)),
                                                  std::make_shared<BackgroundGroupNamers>(
                                                      workers, std::make_shared<CurlHTTPClient>()),
                                                  loop);
    auto workspace = std::make_shared<DesktopWorkspace>();
    QPointer<MainView> window;
    auto dialogs = std::make_shared<QtDialogs>([&window] { return static_cast<QWidget*>(window.data()); });

    AppModel::Services services;
    services.board.loop = loop;
    services.board.workers = workers;
    services.board.dialogs = dialogs;
    services.board.log = std::make_shared<StandardErrorLog>();
    services.board.folderEvents = inotifyEvents();
    services.board.workspace = workspace;
    services.defaults = defaults;
    services.settings = settings;
    AppModel model(std::move(services));

    MainViewServices viewServices;
    viewServices.canvas = CanvasServices{loop, workers, unowned(ThumbnailProvider::shared()),
                                         unowned(VideoFrames::shared()), workspace};
    viewServices.settings = settings;
    viewServices.defaults = defaults;
    auto* mainView = new MainView(model, std::move(viewServices));
    window = mainView;
    mainView->show();
    const int status = QApplication::exec();

    // The open board keeps its last edits before its canvas goes.
    if (auto current = model.current.get()) current->close();
    delete mainView;
    return status;
}
