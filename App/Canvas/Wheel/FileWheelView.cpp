/*
 * Builds the action wheel from two painted backings, with the dial on the disc and the hint label
 * on the pill, and passes the alternate switch and the pointer on to the dial. After each tracked
 * point the hovered item's title becomes the accessible value, and a change is announced to
 * assistive tools. Those tools read the name and value back through an accessibility interface
 * that a factory creates for this view.
 */
#include "Canvas/Wheel/FileWheelView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <mutex>
#include <optional>
#include <utility>

#include "Canvas/Wheel/WheelFonts.h"

namespace tesselwick {
namespace {

constexpr const char* kNoAction = "Choose an action";
constexpr const char* kLabelPrefix = "Action wheel for ";
const QColor kDiscColor(34, 34, 36, 242);

// A rounded backing: the dark disc under the dial, or the hint's pill in the window's colours.
class Backing : public QWidget {
public:
    // A radius of half the height rounds the ends fully: 180 on the 360-pixel square gives a
    // circle, 14 on the 28-pixel strip a pill.
    Backing(QWidget* parent, QRect frame, double radius, std::optional<QColor> color)
        : QWidget(parent), radius_(radius), color_(color) {
        setGeometry(frame);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Without a colour of its own the palette is read at each paint, so the pill follows a
        // change of theme.
        painter.setBrush(color_.value_or(palette().color(QPalette::Window)));
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    double radius_;
    std::optional<QColor> color_;
};

class WheelAccessible : public QAccessibleWidget {
public:
    explicit WheelAccessible(FileWheelView* wheel) : QAccessibleWidget(wheel, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override {
        // The cast holds because the constructor accepts nothing but a FileWheelView.
        auto* wheel = static_cast<FileWheelView*>(widget());
        if (kind == QAccessible::Name) return wheel->accessibleLabel();
        if (kind == QAccessible::Value) return wheel->accessibleValue();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* wheelAccessible(const QString&, QObject* object) {
    // The view declares no Q_OBJECT, so the class name Qt passes is not its own and only the cast
    // can recognise it. Null leaves other objects to Qt's remaining factories.
    if (auto* wheel = dynamic_cast<FileWheelView*>(object)) return new WheelAccessible(wheel);
    return nullptr;
}

QLabel* makeHint(QWidget* pill) {
    auto* label = new QLabel(pill);
    label->setGeometry(0, 6, 296, 16);
    // Plain text keeps a hint containing "<" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(WheelFonts::font(*label, 11, QFont::Medium));
    QPalette palette = label->palette();
    // QLabel paints its text in the WindowText role, so the muted placeholder colour is copied
    // there.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

}  // namespace

// Parents own the widgets made here. The pill is created after the disc and so lies over it where
// they overlap, from y 354 to 360; it ends at 382, the view's full height.
FileWheelView::FileWheelView(QImage thumbnail, const std::string& centerTitle, Hints hints,
                             WheelDialView::Provider items, QWidget* parent)
    : QWidget(parent),
      dial(new WheelDialView(std::move(thumbnail), centerTitle, std::move(items),
                               new Backing(this, QRect(0, 0, 360, 360), 180, kDiscColor))),
      hint(makeHint(new Backing(this, QRect(32, 354, 296, 28), 14, std::nullopt))),
      hints(std::move(hints)),
      accessibleValue_(kNoAction) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(wheelAccessible); });
    resize(kWidth, kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    dial->setGeometry(0, 0, 360, 360);
    dial->reload();
    // Reads the member, as the parameter of the same name has been moved from.
    hint->setText(QString::fromStdString(this->hints.primary));
}

void FileWheelView::setAlternate(bool on) {
    if (on != dial->alternate) {
        dial->alternate = on;
        dial->reload();
    }
    hint->setText(QString::fromStdString(dial->alternate ? hints.alternate : hints.primary));
}

void FileWheelView::track(QPointF point) {
    // The dial is a child of the disc, not of this view, so the point is mapped through both.
    dial->track(dial->mapFrom(this, point));
    const QString value = dial->hasHoveredItem()
                              ? QString::fromStdString(dial->items[static_cast<std::size_t>(*dial->hovered)].title)
                              : QString(kNoAction);
    // Moving within one segment ends here and raises no event.
    if (value == accessibleValue_) return;
    // Stored before the event goes out, so a listener that asks at once gets the new value.
    accessibleValue_ = value;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ValueChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString FileWheelView::accessibleLabel() const {
    return QString(kLabelPrefix) + QString::fromStdString(dial->centerTitle);
}

}  // namespace tesselwick
