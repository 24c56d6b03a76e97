#pragma once

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QProcess>

#include "Canvas/Wheel/FileWheelView.h"
#include "Canvas/Wheel/WheelTexts.h"
#include "Core/Persistence/TemporaryFolder.h"
#include "GestureFixture.h"

namespace tesselwick::testing {

// Pixels hold 8 bits a channel; the highlight is given in fractions.
inline bool isHighlight(const QColor& color) {
    const QColor highlight = WheelDialView::highlight();
    return std::abs(color.red() - highlight.red()) <= 1 && std::abs(color.green() - highlight.green()) <= 1 &&
           std::abs(color.blue() - highlight.blue()) <= 1 && color.alpha() == 255;
}

// The real wheel on a shown canvas, over real files: a JPEG, a PNG, a text
// file and a short MP4.
class WheelFixture : public GestureFixture {
public:
    TemporaryFolder files;
    std::shared_ptr<FakeShelf> shelf = std::make_shared<FakeShelf>();
    Point pointer;  // the last pointer position, in view points

    static constexpr int kJPEG = 1;
    static constexpr int kPNG = 2;
    static constexpr int kText = 3;
    static constexpr int kVideo = 4;
    static constexpr int kOther = 5;  // a kind no tool takes

    void SetUp() override {
        QImage image(160, 100, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        ASSERT_TRUE(image.save(QString::fromStdString(files.file("photo.jpg")), nullptr, 90));
        image.fill(QColor(40, 160, 60));
        ASSERT_TRUE(image.save(QString::fromStdString(files.file("shot.png"))));
        std::FILE* text = std::fopen(files.file("notes.txt").c_str(), "w");
        ASSERT_TRUE(text);
        std::fputs("notes\n", text);
        std::fclose(text);
        const QStringList arguments{"-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "0.5",
                                    "-pix_fmt", "yuv420p", QString::fromStdString(files.file("clip.mp4"))};
        ASSERT_EQ(QProcess::execute("ffmpeg", arguments), 0);
    }

    std::string pathOf(int kind) const {
        switch (kind) {
            case kJPEG: return files.file("photo.jpg");
            case kPNG: return files.file("shot.png");
            case kText: return files.file("notes.txt");
            case kVideo: return files.file("clip.mp4");
            default: return files.file("data.bin");
        }
    }
    // Card n showing one of the real files.
    CanvasItem card(int n, int kind, Rect frame, std::optional<UUID> parent = std::nullopt) const {
        CanvasItem item = file(n, frame, parent);
        item.path = pathOf(kind);
        return item;
    }

    void openWithShelf(const std::vector<CanvasItem>& items) { openSharingShelf(items, shelf); }

    // Answers every thumbnail asked so far with the file's own picture.
    void answerThumbnails() {
        for (std::size_t i = 0; i < thumbnailSource->started.size(); ++i) {
            QImage image(QString::fromStdString(thumbnailSource->started[i].path));
            if (image.isNull()) continue;
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const auto* bits = image.constBits();
            std::vector<std::uint8_t> bytes(bits, bits + image.sizeInBytes());
            thumbnailSource->answer(
                i, PixelImage::make(image.width(), image.height(), static_cast<int>(image.bytesPerLine()), std::move(bytes)));
        }
        loop->runPending();
    }

    void moveView(Point viewPoint, Qt::KeyboardModifiers modifiers) {
        pointer = viewPoint;
        moveToView(viewPoint, modifiers);
    }
    void releaseView(Point viewPoint, Qt::KeyboardModifiers modifiers = Qt::ShiftModifier) {
        pointer = viewPoint;
        mouse(QEvent::MouseButtonRelease, viewPoint, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // A modifier key going down or up, with the pointer where it last was.
    void key(Qt::Key which, bool down, Qt::KeyboardModifiers modifiers) {
        QCursor::setPos(view->mapToGlobal(QPointF(pointer.x, pointer.y)).toPoint());
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, which, modifiers);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    // Selects the ids, presses on `grab` (board point) and moves 40 points right, Shift held on the last step.
    void shiftDrag(const IDSet& ids, Point grab, Qt::KeyboardModifiers extra = Qt::NoModifier) {
        controller->setSelection(ids);
        press(grab);
        pointer = at(grab);
        moveView({pointer.x + 20, pointer.y}, Qt::NoModifier);
        moveView({pointer.x + 20, pointer.y}, Qt::ShiftModifier | extra);
    }

    FileWheelView* wheel() const { return view->fileWheel().data(); }
    // A view point over the dial's point.
    Point onDial(QPointF dialPoint) const {
        const QPoint origin = wheel()->geometry().topLeft();
        return {origin.x() + dialPoint.x(), origin.y() + dialPoint.y()};
    }
    std::vector<std::string> wheelTitles() const {
        std::vector<std::string> titles;
        if (wheel())
            for (const WheelItem& item : wheel()->dial->items) titles.push_back(item.title);
        return titles;
    }
    // The dial point at the middle of segment i of n.
    static QPointF segmentMiddle(int i, int n) {
        const double angle = -M_PI / 2 + i * 2 * M_PI / n;
        return {180 + 115 * std::cos(angle), 180 + 115 * std::sin(angle)};
    }
    QMenu* shownMenu() const {
        for (QMenu* menu : view->findChildren<QMenu*>())
            if (menu->isVisible()) return menu;
        return nullptr;
    }
    static std::vector<std::string> menuTitles(const QMenu& menu) {
        std::vector<std::string> titles;
        for (QAction* action : menu.actions())
            titles.push_back(action->isSeparator() ? "---" : action->text().toStdString());
        return titles;
    }
};

}  // namespace tesselwick::testing
