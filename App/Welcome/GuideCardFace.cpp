/*
 * Builds and paints one guide card as a row: a progress ring, a title over a detail line and, when
 * a step is given, a round button that leads on. The content is fixed at construction, so showing
 * another step takes another face. A press travels from the button to the onNext callback, which
 * the owner sets.
 */
#include "Welcome/GuideCardFace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "System/SymbolIcons.h"
#include "Views/ViewParts.h"
#include "Views/InkFollower.h"
#include "Views/ViewStyle.h"
#include "Welcome/ProgressRing.h"
#include "Welcome/WelcomeStyle.h"
#include "Welcome/WelcomeTexts.h"

namespace tesselwick {

namespace {

// The chevron on a faint circle.
class NextButton : public QToolButton {
public:
    // The fixed square size makes the ellipse in paintEvent a circle, and the tip doubles as the
    // accessible name because the button has no text.
    explicit NextButton(QWidget* parent) : QToolButton(parent) {
        setFixedSize(GuideCardFace::kNextSide, GuideCardFace::kNextSide);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QString::fromUtf8(WelcomeTexts::kNextTip));
        setAccessibleName(QString::fromUtf8(WelcomeTexts::kNextTip));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = ViewStyle::primary(palette());
        painter.setBrush(ViewStyle::withAlpha(primary, 0.06));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(rect()));
        // The icon is fetched at each paint in the palette's current colour, so a change of
        // appearance needs no extra handling. A null icon leaves the bare circle.
        const QIcon chevron = SymbolIcons::icon("chevron.right", primary);
        constexpr int kGlyph = 12;
        if (!chevron.isNull())
            chevron.paint(&painter, QRect((width() - kGlyph) / 2, (height() - kGlyph) / 2, kGlyph, kGlyph));
    }
};

}  // namespace

// The fixed height of 72 less 12 of padding at top and bottom leaves 48 for the ring and the
// texts.
GuideCardFace::GuideCardFace(const GuideStepContent& content, double progress, std::optional<GuideStep> step,
                             std::shared_ptr<MainLoop> loop, QWidget* parent)
    : QWidget(parent), step_(step) {
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kHorizontalPadding, kVerticalPadding, kHorizontalPadding, kVerticalPadding);
    row->setSpacing(kSpacing);
    ring_ = new ProgressRing(progress, content.symbol, WelcomeStyle::accent(), std::move(loop), this);
    row->addWidget(ring_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    title_ = ViewParts::plainLabel(this, QString::fromUtf8(content.title));
    title_->setFont(ViewStyle::systemFont(14, QFont::DemiBold));
    ViewParts::limitLines(title_, 1);
    detail_ = ViewParts::plainLabel(this, QString::fromUtf8(content.detail));
    detail_->setFont(ViewStyle::systemFont(12));
    ViewParts::limitLines(detail_, 1);
    InkFollower::follow(detail_, QPalette::WindowText, ViewStyle::secondary);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    // Stretch 1 gives the texts the width that the ring and the button leave over.
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);
    // Without a step, as for the finale, next_ stays null, so users of nextButton() must check it.
    if (step) {
        next_ = new NextButton(this);
        row->addWidget(next_, 0, Qt::AlignVCenter);
        // onNext is read at the click, so it may be set or replaced after construction; while it
        // is empty a click does nothing.
        QObject::connect(next_, &QToolButton::clicked, this, [this] {
            if (onNext) onNext();
        });
    }
}

void GuideCardFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    WelcomeStyle::paintCardShape(painter, QRectF(rect()), kCornerRadius, palette());
}

}  // namespace tesselwick
