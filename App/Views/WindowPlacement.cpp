#include "Views/WindowPlacement.h"

#include <QByteArray>
#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

#include "Platform/Defaults.h"
#include "Views/WindowFit.h"

namespace tesselwick::WindowPlacement {

namespace {

Rect rect(const QRect& qt) { return Rect(qt.x(), qt.y(), qt.width(), qt.height()); }

int pixels(double value) { return static_cast<int>(std::lround(std::clamp(value, -1e9, 1e9))); }

QRect qRect(const Rect& rect) {
    return QRect(pixels(rect.minX()), pixels(rect.minY()), pixels(rect.width()), pixels(rect.height()));
}

// Qt's geometry bytes (QWidget::saveGeometry): a magic number, a version,
// the frame, the normal inside, the screen's number, maximized, full
// screen, since 2.0 the screen's width and since 3.0 the inside.
std::optional<WindowFit::Kept> readKept(const QByteArray& bytes) {
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    stream >> magic >> major >> minor;
    if (magic != 0x1D9D0CB || major < 1 || major > 3) return std::nullopt;
    QRect frame, normal, inside;
    qint32 screen = 0, screenWidth = 0;
    quint8 maximized = 0, fullScreen = 0;
    stream >> frame >> normal >> screen >> maximized >> fullScreen;
    if (major > 1) stream >> screenWidth;
    if (major > 2) stream >> inside;
    if (stream.status() != QDataStream::Ok || !normal.isValid()) return std::nullopt;
    // Older bytes name no inside: the frame's borders are then unknown.
    if (major < 3) inside = maximized ? frame : normal;
    return WindowFit::Kept{rect(frame), rect(inside), rect(normal), maximized != 0};
}

// The screens' available areas, the primary first.
std::vector<Rect> screenAreas() {
    std::vector<Rect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) areas.push_back(rect(primary->availableGeometry()));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) areas.push_back(rect(screen->availableGeometry()));
    return areas;
}

// Waits for the first sign of a frame around the window, then fits it once.
class FrameFitter final : public QObject {
public:
    explicit FrameFitter(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                            event->type() == QEvent::Show;
        if (watched == &window_ && placed && framed()) {
            fit();
            deleteLater();
        }
        return false;
    }

private:
    bool framed() const { return window_.isVisible() && window_.frameGeometry() != window_.geometry(); }

    void fit() {
        if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
        const WindowFit::Kept shown{rect(window_.frameGeometry()), rect(window_.geometry()), rect(window_.geometry()),
                                    false};
        const Rect normal = WindowFit::place(shown, screenAreas()).normal;
        if (normal != shown.normal) window_.setGeometry(qRect(normal));
    }

    QWidget& window_;
};

}  // namespace

void fitOnceFramed(QWidget& window) { new FrameFitter(window); }

bool restore(QWidget& window, const Defaults& defaults) {
    const auto bytes = defaults.data(kKey);
    if (!bytes || bytes->empty()) return false;
    // Qt's own restore trusts the bytes too far: it leaves a frame below a
    // lower screen, and forgets everything after a change of screen width.
    const auto kept = readKept(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
    if (!kept) return false;
    const WindowFit::Placement placement = WindowFit::place(*kept, screenAreas());
    window.setWindowState(window.windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    window.setGeometry(qRect(placement.normal));
    // Maximizing keeps the geometry above as the one to come back to.
    if (placement.maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

void keep(const QWidget& window, Defaults& defaults) {
    const QByteArray bytes = window.saveGeometry();
    defaults.set(kKey, Defaults::Data{bytes.toStdString()});
}

}  // namespace tesselwick::WindowPlacement
