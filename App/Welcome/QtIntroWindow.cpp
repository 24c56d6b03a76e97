/*
 * Gives the intro control over a real Qt window: its opacity and the overlay shown on top.
 * attach() ties one QtIntroWindow to the window through a child object, and later calls find it
 * there. Fades run on a FrameTicker that writes the track's value to the window. Window and
 * overlay are held by QPointer, so they read as null once Qt has deleted them.
 */
#include "Welcome/QtIntroWindow.h"

#include <QObject>

#include "Welcome/IntroOverlay.h"
#include "Welcome/OverlaySupport.h"

namespace tesselwick {

namespace {

// Keeps the window's QtIntroWindow alive exactly as long as the window.
class Holder : public QObject {
public:
    Holder(QWidget* window, std::shared_ptr<QtIntroWindow> intro) : QObject(window), intro(std::move(intro)) {
        setObjectName(QStringLiteral("introWindowHolder"));
    }
    std::shared_ptr<QtIntroWindow> intro;
};

class OverlayHandle final : public IntroWindow::Overlay {
public:
    explicit OverlayHandle(IntroOverlay* overlay) : overlay_(overlay) {}
    // Dropping the handle takes the overlay down, even if orderOut() was never called.
    ~OverlayHandle() override { orderOut(); }
    void orderOut() override {
        if (!overlay_) return;
        overlay_->hide();
        // Deletion waits for the event loop, so the overlay isn't destroyed in the middle of its
        // own code when the call comes from there.
        overlay_->deleteLater();
        overlay_ = nullptr;
    }

private:
    QPointer<IntroOverlay> overlay_;
};

}  // namespace

QtIntroWindow::QtIntroWindow(QWidget* window, std::shared_ptr<MainLoop> loop)
    : overlayCheck(&OverlaySupport::canOverlay), window_(window), loop_(std::move(loop)) {}

QtIntroWindow::~QtIntroWindow() = default;

std::shared_ptr<QtIntroWindow> QtIntroWindow::attach(QWidget* window, std::shared_ptr<MainLoop> loop) {
    if (!window) return nullptr;
    // Holder has no Q_OBJECT, so it is looked up by object name and then checked with
    // dynamic_cast. An existing instance is returned as it is, and the loop passed in is ignored.
    if (auto* holder = dynamic_cast<Holder*>(
            window->findChild<QObject*>(QStringLiteral("introWindowHolder"), Qt::FindDirectChildrenOnly)))
        return holder->intro;
    auto intro = std::make_shared<QtIntroWindow>(window, std::move(loop));
    new Holder(window, intro);
    return intro;
}

// Qt counts a minimized window as visible, hence the separate check.
bool QtIntroWindow::isVisible() const { return window_ && window_->isVisible() && !window_->isMinimized(); }

bool QtIntroWindow::canOverlay() const { return overlayCheck && overlayCheck(); }

void QtIntroWindow::setAlpha(double alpha) {
    // A fade still running would overwrite the new opacity on its next frame.
    fade_.reset();
    alpha_.jump(alpha);
    if (window_) window_->setWindowOpacity(alpha);
}

void QtIntroWindow::fadeIn(double seconds) {
    if (!window_) return;
    if (!loop_) {
        setAlpha(1);
        return;
    }
    // Starts from the opacity the window really has, which may differ from the track's.
    alpha_.jump(window_->windowOpacity());
    alpha_.animate(1, loop_->now(), Curve::easeOut(seconds));
    // Replacing fade_ destroys the previous ticker, which cancels its timer.
    fade_ = std::make_unique<FrameTicker>(loop_, [this] {
        if (!window_) return false;
        const double now = loop_->now();
        window_->setWindowOpacity(alpha_.value(now));
        return alpha_.moving(now);
    });
    fade_->start();
}

std::unique_ptr<IntroWindow::Overlay> QtIntroWindow::showOverlay(std::function<void()> covered,
                                                                 std::function<void()> done) {
    // The caller gets null here and neither callback is run.
    if (!window_ || !loop_) return nullptr;
    auto* overlay = new IntroOverlay(window_, loop_, std::move(covered), std::move(done));
    overlay->show();
    overlay->raise();
    overlay_ = overlay;
    return std::make_unique<OverlayHandle>(overlay);
}

}  // namespace tesselwick
