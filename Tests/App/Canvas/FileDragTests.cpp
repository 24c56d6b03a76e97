/*
 * Checks files going out of the canvas as a Qt drag and files coming in as a drop. Outgoing, the
 * canvas builds a QDrag from a set of item ids, and the test reads its links, picture and hot spot
 * without running it. Incoming, made-up drag events go straight to the view, and the document is
 * read afterwards for new cards. An entry has to come before a drop that is meant to succeed, as
 * in a real drag.
 */
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QTemporaryDir>

#include "CommandsFixture.h"

namespace tesselwick::testing {

class CanvasFileDrag : public CommandsFixture {
public:
    // Sends a drag entering, moving or dropping at a view point; returns whether it was taken.
    bool send(QEvent::Type type, QMimeData& data, QPointF viewPoint = {200, 80}) {
        if (type == QEvent::Drop) {
            // Copy, link and move are all offered, so the view has to choose for itself. Accepting
            // is not enough to count as taken: the chosen action must be copy, since a move would
            // invite the source to delete its file.
            QDropEvent drop(viewPoint, Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view.get(), &drop);
            return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
        }
        QDragMoveEvent move(viewPoint.toPoint(), Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, &data, Qt::NoButton,
                            Qt::NoModifier, type);
        // An entry needs its own event class, because QWidget passes its entry handler a
        // QDragEnterEvent. The point is rounded to whole pixels here and for moves, while a drop
        // keeps its fractions.
        if (type == QEvent::DragEnter) {
            QDragEnterEvent enter(viewPoint.toPoint(), Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, &data,
                                  Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view.get(), &enter);
            return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
        }
        QCoreApplication::sendEvent(view.get(), &move);
        return move.isAccepted() && move.dropAction() == Qt::CopyAction;
    }
};

TEST_F(CanvasFileDrag, TheDragCarriesTheFilesInReadingOrderWithFannedIcons) {
    // The ids run against the layout on purpose. Read by rows, card 3 at x 0 and card 1 at x 600
    // come first, then card 2 at y 300; the note between them has no file and is left out.
    openActive({file(1, Rect(600, 0, 200, 214)), file(2, Rect(0, 300, 200, 214)), file(3, Rect(0, 0, 200, 214)),
                note(4, Rect(300, 0, 200, 180))});
    std::unique_ptr<QDrag> drag = view->fileDrag(ids({1, 2, 3, 4}));
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->mimeData()->urls(), (QList<QUrl>{QUrl::fromLocalFile("/files/3.txt"), QUrl::fromLocalFile("/files/1.txt"),
                                                     QUrl::fromLocalFile("/files/2.txt")}));
    // The links are the sole format, so a target that takes plain text gets nothing from this
    // drag.
    EXPECT_EQ(drag->mimeData()->formats(), QStringList{"text/uri-list"});
    // Three 64-point icons, 4 points apart; the pointer holds the first one's centre.
    const QPixmap pixmap = drag->pixmap();
    // The two further icons add 4 points each: 64 + 2 × 4 = 72. The hot spot is half of one icon,
    // 64 / 2 = 32.
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(72, 72));
    EXPECT_EQ(drag->hotSpot(), QPoint(32, 32));
    // The drag has two owners, this pointer and its parent canvas. It must go before the canvas
    // does, or the canvas would delete it first and the pointer would delete it again.
    drag.reset();  // a child of the canvas
    // Notes alone, or cards without a path, make no drag.
    CanvasItem pathless = file(5, Rect(900, 0, 200, 214));
    pathless.path.reset();
    openActive({note(4, Rect(300, 0, 200, 180)), pathless});
    EXPECT_FALSE(view->fileDrag(ids({4, 5})));
    // With no file to carry, the call has to return without running a drag; coming back from it is
    // the whole check.
    view->beginFileDrag(ids({4, 5}), {10, 10});
}

TEST_F(CanvasFileDrag, DropsTakeLocalFilesOnly) {
    openActive({});
    struct Case {
        const char* name;
        // QMimeData is a QObject and cannot be copied, so a case holds a function that fills a
        // fresh one.
        std::function<void(QMimeData&)> fill;
        bool taken;
    };
    // One local file among the links is enough for the drag to be taken. A path given as plain
    // text is refused, because it is not a link.
    const Case cases[] = {
        {"a local file", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/files/a.txt")}); }, true},
        {"a web link and a file", [](QMimeData& d) { d.setUrls({QUrl("https://example.com"), QUrl::fromLocalFile("/b")}); }, true},
        {"a web link", [](QMimeData& d) { d.setUrls({QUrl("https://example.com/x.png")}); }, false},
        {"text", [](QMimeData& d) { d.setText("/files/a.txt"); }, false},
        {"an image", [](QMimeData& d) { d.setImageData(QImage(4, 4, QImage::Format_RGB32)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        EXPECT_EQ(send(QEvent::DragEnter, data), c.taken);
        EXPECT_EQ(send(QEvent::DragMove, data), c.taken);
        // Refused content is dropped all the same, to show that the view turns it down at this
        // stage too and adds no item of another kind, such as a note from the text.
        if (!c.taken) {
            const std::size_t before = controller->document().items().size();
            EXPECT_FALSE(send(QEvent::Drop, data));
            EXPECT_EQ(controller->document().items().size(), before);
        }
    }
}

TEST_F(CanvasFileDrag, DroppedFilesBecomeCardsAtTheDropPoint) {
    QTemporaryDir folder;
    const QString first = folder.filePath("first.txt");
    const QString second = folder.filePath("second.txt");
    // The files really exist on disk. Each QFile closes at the end of its pass, which writes its
    // text out before the drop, and the temporary folder removes them when the test ends.
    for (const QString& path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
    }
    openActive({}, Camera({100, 50}, 0.5));
    QMimeData data;
    // The web link travels along but must not become a card, so the count below is 2 and not 3.
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl("https://example.com")});
    // Qt hands a drop to the widget that took the drag's entry.
    ASSERT_TRUE(send(QEvent::DragEnter, data, {200, 80}));
    EXPECT_TRUE(send(QEvent::Drop, data, {200, 80}));
    const auto& byPath = controller->document().itemByPath();
    // These stop the test when a path is absent, because the lookup with at() further down would
    // throw.
    ASSERT_TRUE(byPath.contains(first.toStdString()));
    ASSERT_TRUE(byPath.contains(second.toStdString()));
    EXPECT_EQ(controller->document().items().size(), 2u);
    // The view point is divided by the zoom and added to the camera's origin: 200 / 0.5 + 100 =
    // 500 and 80 / 0.5 + 50 = 210. The first file's card has its top-left corner there.
    EXPECT_EQ(controller->document().find(byPath.at(first.toStdString()))->frame.origin, (Point{500, 210}));
}

}  // namespace tesselwick::testing
