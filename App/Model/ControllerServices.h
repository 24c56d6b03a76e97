#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Files/FileInfoReader.h"
#include "Foundation/Calendar.h"
#include "Map/SignalSources.h"
#include "Model/ConversionRunner.h"
#include "Model/Dialogs.h"
#include "Model/GroupNaming.h"
#include "Model/GuidePort.h"
#include "Model/MeaningReader.h"
#include "Model/NamingPlan.h"
#include "Model/ShelfPort.h"
#include "Model/SystemLog.h"
#include "Model/Workspace.h"
#include "Platform/ContentIndexer.h"
#include "Platform/ContentSearch.h"
#include "Platform/FolderEvents.h"
#include "Platform/SecurityScope.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Workers.h"

namespace tesselwick {

class AppSettings;
class SignalSources;

// What a board controller needs from its surroundings: the main loop (its
// only source of time), background workers, the dialogs, the system log, and
// the calendar whose locale and time zone date texts use, and the file-system
// services of source folders: bookmarks and access, file attributes and
// change events; the welcome guide, the desktop's file operations and the
// Shelf.
struct ControllerServices {
    std::shared_ptr<MainLoop> loop;  // required; the others may be null (nothing is shown or logged)
    std::shared_ptr<Workers> workers;
    std::shared_ptr<Dialogs> dialogs;
    std::shared_ptr<SystemLog> log;
    Calendar calendar = Calendar::current();
    // The app's one instance; without it each controller reaches folders by
    // their plain paths.
    std::shared_ptr<SecurityScope> securityScope;
    // Without it the local file system's reader (LocalFileInfoReader).
    std::shared_ptr<const FileInfoReader> fileInfoReader;
    // Without it the folder watcher stays silent (the app passes inotify's).
    FolderEventsFactory folderEvents;
    std::shared_ptr<GuidePort> guide;
    // Without it files are neither opened, revealed nor trashed.
    std::shared_ptr<Workspace> workspace;
    // Without it nothing is pinned.
    std::shared_ptr<ShelfPort> shelf;
    // "analyzeContents" for searching and organizing alike (AppModel passes its
    // own); without settings contents are analysed, as on a fresh install.
    std::shared_ptr<const AppSettings> settings;
    // Where file contents are decoded for meaning; without it only names and
    // types are read.
    std::shared_ptr<SignalSources> signalSources;
    // Without it MapOrganizer::analyze.
    MeaningReader meaningReader;
    // Makes the content search of the search field and of agent searches;
    // without it a search that walks the folders with `workers`.
    ContentSearchFactory contentSearch;
    // Keeps the content index in step with the files as they are read for
    // meaning and as folder events name them; without it nothing is indexed.
    std::shared_ptr<ContentIndexer> contentIndexer;
    // The group namer the settings choose; without it groups keep keyword names.
    std::function<std::optional<NamingPlan>()> namingPlan;
    std::function<GroupNaming()> groupNaming;  // keyword names without it
    // Runs conversion steps; without it the conversion library's engine.
    ConversionRunner conversion;
};

}  // namespace tesselwick
