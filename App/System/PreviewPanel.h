#pragma once

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Media/MediaHelperProtocol.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Workers.h"

class QKeyEvent;
class QPlainTextEdit;
class QPropertyAnimation;
class QScrollArea;
class QVBoxLayout;

namespace tesselwick {

class MediaHelperPool;
class PreviewPanel;

// What the panel shows: one file path per item.
class PreviewPanelDataSource {
public:
    virtual ~PreviewPanelDataSource() = default;
    virtual int numberOfPreviewItems(PreviewPanel& panel) = 0;
    virtual std::optional<std::string> previewItem(PreviewPanel& panel, int index) = 0;
};

// Where an item sits on screen, and a first look at the panel's keys.
class PreviewPanelDelegate {
public:
    virtual ~PreviewPanelDelegate() = default;
    // Global coordinates; an empty rectangle when unknown.
    virtual QRect sourceFrameOnScreen(PreviewPanel& panel, const std::optional<std::string>& item) = 0;
    // True when the key was used up.
    virtual bool handle(PreviewPanel& panel, QKeyEvent& event) = 0;
};

// What can drive the panel for a widget; the panel looks for one among the
// focus widget's parents (see PreviewPanel::setController).
class PreviewPanelController {
public:
    virtual ~PreviewPanelController() = default;
    virtual bool acceptsPreviewPanelControl(PreviewPanel& panel) = 0;
    virtual void beginPreviewPanelControl(PreviewPanel& panel) = 0;
    virtual void endPreviewPanelControl(PreviewPanel& panel) = 0;
    // The widget whose window the panel opens over; null: the active window.
    virtual QWidget* previewPanelWidget() const = 0;
};

// The app's one preview window: a dialog of the app's window showing one file at a time.
// File contents are decoded only by the media helper; texts are read capped
// and shown as plain text. Nothing it shows is ever opened or run.
class PreviewPanel : public QWidget {
public:
    enum class Viewer { none, image, pdf, video, text, other };
    struct Services {
        std::shared_ptr<MainLoop> loop;
        std::shared_ptr<Workers> workers;
        std::shared_ptr<MediaHelperPool> helper;  // null: every file shows as its icon
        std::function<bool()> reduceMotion;
    };
    static constexpr std::int64_t kTextLimit = 1 << 20;
    static constexpr double kGrowDuration = 0.2;
    static constexpr int kPageGap = 12;
    static constexpr int kMaxPages = 10000;

    // Made on first use; lives until the application quits.
    static PreviewPanel& shared();
    // The shared panel when it was made, else null.
    static PreviewPanel* existing();
    void setServices(Services services) { services_ = std::move(services); }
    // Names the controller that drives the panel while `widget` or a child
    // of it has the focus; null names none.
    static void setController(QWidget& widget, PreviewPanelController* controller);

    // Takes a controller (the focus widget's, else `fallback`), shows the
    // panel centred on the controller's window and makes it the active window.
    void makeKeyAndOrderFront(PreviewPanelController* fallback = nullptr);
    void orderOut();
    // Asks the data source again and shows the current item.
    void reloadData();

    void setDataSource(PreviewPanelDataSource* source) { dataSource_ = source; }
    void setDelegate(PreviewPanelDelegate* delegate) { delegate_ = delegate; }
    PreviewPanelDataSource* dataSource() const { return dataSource_; }
    PreviewPanelDelegate* delegate() const { return delegate_; }
    PreviewPanelController* currentController() const { return controller_; }
    // Called by a controller being destroyed.
    void forget(PreviewPanelController* controller);

    int currentIndex() const { return index_; }
    void setCurrentIndex(int index);
    std::optional<std::string> currentItem() const { return item_; }
    Viewer viewer() const { return viewer_; }
    // The viewer's widget (a label, a text editor or a scroll area).
    QWidget* content() const { return content_; }
    // Where the last opening grew from; empty when it did not grow.
    QRect grewFrom() const { return grewFrom_; }
    // The PDF pages the scroll area shows now, from 0.
    std::vector<int> visiblePages() const;
    // The viewer a file gets by its name alone.
    static Viewer viewerFor(const std::string& path);
    // Up to `limit` bytes of a regular file, none for anything else.
    static std::optional<std::string> readText(const std::string& path, std::int64_t limit);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PreviewPanel();
    void takeController(PreviewPanelController* controller);
    // The controller named for the widget itself, else none.
    static PreviewPanelController* controllerOf(const QWidget& widget);
    void show(const std::optional<std::string>& path);
    void setContent(QWidget* widget);
    void showOther(const std::string& path);
    void showImage(const std::string& path);
    void showPDF(const std::string& path);
    void requestVisiblePages(const std::string& path);
    void showVideo(const std::string& path);
    void showText(const std::string& path);
    // The window of the controller, else the active one.
    QWidget* hostWindow() const;
    // Centred on `window`, on its screen, as its dialog.
    void placeOver(QWidget* window);
    void growFrom(const QRect& source);
    bool isGrowing() const;
    // Ends a growth still running, at its final frame.
    void settle();
    // The size the panel opens to, even while it still grows.
    QSize restingSize() const;
    int pixelBox() const;
    // Sends the request; the answer is used only while this showing is current.
    void ask(MediaRequest request, std::function<void(PreviewPanel&, const MediaAnswer&)> use);

    Services services_;
    PreviewPanelDataSource* dataSource_ = nullptr;
    PreviewPanelDelegate* delegate_ = nullptr;
    PreviewPanelController* controller_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    int index_ = 0;
    std::optional<std::string> item_;
    Viewer viewer_ = Viewer::none;
    std::uint64_t generation_ = 0;
    QRect grewFrom_;
    QPointer<QPropertyAnimation> growth_;
    std::set<int> requestedPages_;
};

}  // namespace tesselwick
