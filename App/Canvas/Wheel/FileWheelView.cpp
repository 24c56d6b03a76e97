#include "Canvas/Wheel/FileWheelView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <mutex>
#include <utility>

#include "Canvas/Wheel/WheelFonts.h"

namespace tesselwick {
namespace {

constexpr const char* kNoAction = "Choose an action";
constexpr const char* kLabelPrefix = "Action wheel for ";
const QColor kDiscColor(34, 34, 36, 242);

// The round dark backing of the dial.
class Disc : public QWidget {
public:
    explicit Disc(QWidget* parent) : QWidget(parent) { setGeometry(0, 0, 360, 360); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kDiscColor);
        painter.drawEllipse(QRectF(rect()));
    }
};

// The hint's rounded backing, in the window's colours.
class Pill : public QWidget {
public:
    explicit Pill(QWidget* parent) : QWidget(parent) { setGeometry(32, 354, 296, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

class WheelAccessible : public QAccessibleWidget {
public:
    explicit WheelAccessible(FileWheelView* wheel) : QAccessibleWidget(wheel, QAccessible::Grouping) {}

    QString text(QAccessible::Text kind) const override {
        auto* wheel = static_cast<FileWheelView*>(widget());
        if (kind == QAccessible::Name) return wheel->accessibleLabel();
        if (kind == QAccessible::Value) return wheel->accessibleValue();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* wheelAccessible(const QString&, QObject* object) {
    if (auto* wheel = dynamic_cast<FileWheelView*>(object)) return new WheelAccessible(wheel);
    return nullptr;
}

QLabel* makeHint(QWidget* pill) {
    auto* label = new QLabel(pill);
    label->setGeometry(0, 6, 296, 16);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(WheelFonts::font(*label, 11, QFont::Medium));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

}  // namespace

FileWheelView::FileWheelView(QImage thumbnail, const std::string& centerTitle, Hints hints,
                             WheelDialView::Provider items, QWidget* parent)
    : QWidget(parent),
      dial(new WheelDialView(std::move(thumbnail), centerTitle, std::move(items), new Disc(this))),
      hint(makeHint(new Pill(this))),
      hints(std::move(hints)),
      accessibleValue_(kNoAction) {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(wheelAccessible); });
    resize(kWidth, kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    dial->setGeometry(0, 0, 360, 360);
    dial->reload();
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
    dial->track(dial->mapFrom(this, point));
    const QString value = dial->hasHoveredItem()
                              ? QString::fromStdString(dial->items[static_cast<std::size_t>(*dial->hovered)].title)
                              : QString(kNoAction);
    if (value == accessibleValue_) return;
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
