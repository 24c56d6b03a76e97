/*
 * Shows a titled group of rows that folds under its header. A click on the header reaches
 * toggle(), which flips collapsed_, stores it, refreshes the header through apply() and starts the
 * spring; each tick of the spring then calls showFraction() to fade and cut the content. The
 * header keeps no state of its own and asks the section for its text and chevron while painting.
 */
#include "Views/SidebarSection.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <algorithm>
#include <QPainter>
#include <cmath>

#include "Platform/Defaults.h"
#include "System/SymbolIcons.h"
#include "Views/DataText.h"
#include "Views/ViewStyle.h"
#include "Views/WindowTexts.h"

namespace tesselwick {

namespace {

// Used for both the header's height and its drawing, so the two agree.
QFont headerFont() {
    QFont font = ViewStyle::systemFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    return font;
}

}  // namespace

// The clickable header: the upper-cased title, a flexible space and the chevron.
class SidebarSection::Header : public QWidget {
public:
    explicit Header(SidebarSection* section) : QWidget(section), section_(section) {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::ArrowCursor);
        // The 3 added pixels are the ones paintEvent leaves free below the text.
        setFixedHeight(QFontMetrics(headerFont()).height() + 3);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect label = rect().adjusted(8, 0, -8, -3);
        painter.setFont(headerFont());
        painter.setPen(ViewStyle::tertiary(palette()));
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, section_->headerText());
        if (section_->chevronOpacity() <= 0) return;
        const int side = 9;
        const QPixmap chevron =
            SymbolIcons::icon("chevron.down", ViewStyle::tertiary(palette())).pixmap(QSize(side, side), devicePixelRatioF());
        if (chevron.isNull()) return;
        // Moves the origin to the chevron's centre, so that the rotation turns it on the spot and
        // not around the header's corner.
        painter.translate(label.right() - side / 2.0, label.center().y());
        // The painter takes degrees: -π/2 becomes -90, which turns a downward chevron to point
        // right.
        painter.rotate(section_->chevronAngle() * 180 / M_PI);
        painter.drawPixmap(QPointF(-side / 2.0, -side / 2.0), chevron);
    }
    void enterEvent(QEnterEvent*) override { section_->setHovering(true); }
    void leaveEvent(QEvent*) override { section_->setHovering(false); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) section_->toggle();
    }

private:
    SidebarSection* section_;
};

QWidget* SidebarSection::header() const { return header_; }

// The title is the identity of the fold flag: sections with equal titles share one, and a renamed
// section no longer finds its old one.
std::string SidebarSection::defaultsKey(const std::string& title) { return WindowTexts::kCollapsedKeyPrefix + title; }

SidebarSection::SidebarSection(std::string title, std::shared_ptr<Defaults> defaults, std::shared_ptr<MainLoop> loop,
                               QWidget* parent)
    : QWidget(parent), title_(std::move(title)), defaults_(std::move(defaults)), header_(new Header(this)),
      content_(new QWidget(this)), rows_(new QVBoxLayout(content_)) {
    // The section never grows past its size hint, so spare height in the column doesn't stretch
    // it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(1);
    // While the column catches up with a fold, the header stays at the top.
    stack->setAlignment(Qt::AlignTop);
    stack->addWidget(header_);
    stack->addWidget(content_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(1);
    if (defaults_) {
        auto stored = defaults_->object(defaultsKey(title_));
        // A missing value, or one that isn't a bool, leaves the section expanded.
        collapsed_ = stored && std::holds_alternative<bool>(*stored) && std::get<bool>(*stored);
    }
    shown_ = collapsed_ ? 0 : 1;
    apply();
    // The stored state is shown directly, before the spring exists, so a new section appears
    // folded or open without moving.
    showFraction(shown_);
    // Progress runs towards 1 in both directions, and collapsed_ is read at each tick: at 0.25 an
    // opening section shows 0.25 of its content and a closing one 0.75.
    fold_ = std::make_unique<SpringTicker>(std::move(loop), ViewStyle::kSectionSpring, [this](double progress) {
        showFraction(collapsed_ ? 1 - progress : progress);
    });
}

QString SidebarSection::headerText() const { return DataText::singleLine(title_).toUpper(); }

// There is no angle in between: the chevron turns at once while the content is still moving.
double SidebarSection::chevronAngle() const { return collapsed_ ? -M_PI / 2 : 0; }

// A collapsed section keeps its chevron in view, as a sign that it can be opened; an open one
// shows it only under the pointer.
double SidebarSection::chevronOpacity() const { return hovering_ || collapsed_ ? 1 : 0; }

void SidebarSection::setHovering(bool hovering) {
    hovering_ = hovering;
    header_->update();
}

void SidebarSection::toggle() {
    collapsed_ = !collapsed_;
    if (defaults_) defaults_->set(defaultsKey(title_), collapsed_);
    // Must follow the flip, since apply() words the header from collapsed_.
    apply();
    fold_->start();
}

// The content fades and slides under the header: its height is cut to the shown part.
void SidebarSection::showFraction(double fraction) {
    shown_ = fraction;
    // A spring can run past its end; 1.04 is drawn as 1, while shown_ keeps the raw value.
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // Hidden at 0, so the layout gives it neither height nor the spacing below the header.
    content_->setVisible(clamped > 0);
    if (clamped >= 1) {
        // At rest the content draws without an effect.
        content_->setGraphicsEffect(nullptr);
        content_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(content_->graphicsEffect());
        // The content owns its effect, so one effect serves the whole fold and is deleted when the
        // fraction reaches 1.
        if (!fade) content_->setGraphicsEffect(fade = new QGraphicsOpacityEffect(content_));
        fade->setOpacity(clamped);
        // Taken from the rows' layout, which the height limit set below doesn't alter. Five rows
        // of 25 with 4 gaps of 1 make 129; at 0.5 the limit is 64.5, rounded to 65.
        const int full = content_->layout()->sizeHint().height();
        content_->setMaximumHeight(static_cast<int>(std::lround(full * clamped)));
    }
}

void SidebarSection::apply() {
    const QString title = DataText::singleLine(title_);
    // The tip names what a click will do, while the description below gives the present state.
    header_->setToolTip((collapsed_ ? WindowTexts::kShowSection : WindowTexts::kHideSection) + title);
    header_->setAccessibleName(title);
    header_->setAccessibleDescription(collapsed_ ? WindowTexts::kCollapsed : WindowTexts::kExpanded);
    header_->update();
}

}  // namespace tesselwick
