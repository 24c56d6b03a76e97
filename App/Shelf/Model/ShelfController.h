#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/ShelfPort.h"
#include "Runtime/MainLoop.h"
#include "Shelf/Model/EventMonitors.h"
#include "Shelf/Model/PinnedFile.h"
#include "Shelf/Model/Screens.h"
#include "Shelf/Model/ShelfWindow.h"
#include "Shelf/Model/StatusItem.h"

namespace tesselwick {

class BoardController;
class Defaults;
class GuidePort;
class SecurityScope;
class SystemLog;
class Workspace;

// The one owner of the Shelf: its pins, its panel and status item, its URL
// commands, showing and hiding with their slides, keeping it open, docking
// at the right screen edge, closing by a click elsewhere and the edge reveal.
// The app makes one and shares it; timers and monitors hold it weakly. Main
// thread only.
class ShelfController final : public ShelfPort, public std::enable_shared_from_this<ShelfController> {
public:
    struct Services {
        std::shared_ptr<MainLoop> loop;  // required: timers and the monotonic clock
        std::shared_ptr<Defaults> defaults;  // without it pins live for this run only
        std::shared_ptr<SecurityScope> securityScope;  // without it plain paths
        std::shared_ptr<SystemLog> log;
        std::shared_ptr<GuidePort> guide;
        std::shared_ptr<const Workspace> accessibility;  // reduced motion; none: motion on
        // The open board (the application model's current one), or none.
        std::function<std::shared_ptr<BoardController>()> currentBoard;
        std::shared_ptr<Screens> screens;  // without it the panel keeps its frame
        std::shared_ptr<EventMonitors> monitors;  // without it no clicks elsewhere, no edge reveal
        // Builds the panel once; without it there is no panel.
        std::function<std::unique_ptr<ShelfWindow>(ShelfController&)> makeWindow;
        // The status item calling `clicked`; null when the desktop has no status area.
        std::function<std::unique_ptr<StatusItem>(std::function<void()> clicked)> makeStatusItem;
    };

    static constexpr double kWidth = 272;
    static constexpr double kSlideDistance = 36;
    static constexpr double kClickGuard = 0.4;
    static constexpr double kEdgeDelay = 0.15;
    static constexpr double kDragEdgeDelay = 0.05;
    static constexpr double kLeaveDelay = 0.35;
    static constexpr double kKeepOpenMargin = 24;
    static constexpr double kEdgeTolerance = 2;
    static constexpr ShelfWindow::Curve kShowCurve{0.2, 0.9, 0.25, 1.0};
    static constexpr ShelfWindow::Curve kHideCurve{0.4, 0.0, 1.0, 1.0};
    static constexpr double kShowSlide = 0.24;
    static constexpr double kShowFade = 0.2;
    static constexpr double kHideDuration = 0.16;

    // Loads the pins; makes no panel, status item or monitor.
    static std::shared_ptr<ShelfController> make(Services services);
    ShelfController(const ShelfController&) = delete;
    ShelfController& operator=(const ShelfController&) = delete;
    ~ShelfController() override;

    // --- Commands ---
    // Makes the status item and the panel, once.
    void installStatusItem();
    // Removes the pointer monitors and, when on, installs them again; pending timers stay.
    void setEdgeReveal(bool enabled);
    // tesselwick://shelf/show, /peek and /hide; any other path toggles.
    // Other schemes and hosts are ignored.
    void handle(const std::string& url) override;
    void toggle() override;
    void show(bool peek) override;
    void hide();
    void togglePinnedOpen();
    // Pins the files, newest first, each path once; saves always.
    void pin(const std::vector<std::string>& paths) override;
    // Removes the pin of that path, whatever its bookmark; saves.
    void unpin(const PinnedFile& pin);

    // --- State (observeChanges reports every change) ---
    const std::vector<PinnedFile>& pinned() const { return pinned_; }
    bool isVisible() const override { return isVisible_; }
    bool isPeeking() const override { return isPeeking_; }
    bool isPinnedOpen() const { return isPinnedOpen_; }
    int pinnedCount() const override { return static_cast<int>(pinned_.size()); }
    ShelfWindow* panel() const { return panel_.get(); }
    StatusItem* statusItem() const { return statusItem_.get(); }
    bool hasStatusItem() const { return statusItem_ != nullptr; }
    std::size_t mouseMonitorCount() const { return mouseMonitors_.size(); }
    std::size_t clickMonitorCount() const { return clickMonitors_.size(); }
    bool hasEdgeTimer() const { return edgeTimer_.has_value(); }
    bool hasLeaveTimer() const { return leaveTimer_.has_value(); }

    // Where the panel docks for the pointer's screen and the open board.
    Rect dockedFrame() const;
    // Rows of the open board: its folders, its groups and three.
    int rows() const;
    bool isAtRightEdge(Point point) const;

    const Services& services() const { return services_; }

private:
    struct Key {};

public:
    ShelfController(Key, Services services);

private:
    void load();
    void save();
    void makePanel();
    void statusItemClicked();
    void startWatchingClicks();
    void stopWatchingClicks();
    void clicked(Point point, NativeWindow window);
    void pointerMoved(Point point);
    bool shouldStayOpen(Point point) const;
    void cancelTimer(std::optional<MainLoop::TimerID>& timer);
    void removeMonitors(std::vector<EventMonitors::Handle>& handles);
    void addMonitor(std::vector<EventMonitors::Handle>& handles, EventMonitors::Scope scope,
                    EventMonitors::Events events, std::function<void(ShelfController&, NativeWindow)> body);
    bool reduceMotion() const;
    void setState(bool visible, bool peeking, bool pinnedOpen);

    Services services_;
    std::vector<PinnedFile> pinned_;
    bool isVisible_ = false;
    bool isPeeking_ = false;
    bool isPinnedOpen_ = false;
    std::unique_ptr<ShelfWindow> panel_;
    std::unique_ptr<StatusItem> statusItem_;
    std::vector<EventMonitors::Handle> mouseMonitors_;
    std::optional<MainLoop::TimerID> edgeTimer_;
    std::optional<MainLoop::TimerID> leaveTimer_;
    std::vector<EventMonitors::Handle> clickMonitors_;
    // On the loop's monotonic clock: a clock set back must not block toggling.
    std::optional<double> closedByClick_;
};

}  // namespace tesselwick
