/*
 * Fades a blurred colour glow in and out at the widget's bottom-right corner. The intro's reveal
 * and the guide's current step are observed; either change leads to refresh(), which starts a fade
 * only when the wanted state flips. The ticker then asks for repaints while the opacity moves.
 * Painting reads the opacity at that moment and draws a cached image, so the costly blur is not
 * repeated for each frame.
 */
#include "Welcome/GuideGlow.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

#include "Model/GuideController.h"
#include "Model/IntroController.h"
#include "Welcome/GaussianBlur.h"
#include "Welcome/WelcomeStyle.h"

namespace tesselwick {

namespace {

// Colour shares from 0 to 1, a diameter in points, and the centre's offset from the middle of the
// image, with y growing downwards.
struct Disc {
    double red, green, blue;
    double diameter;
    double x, y;
};

constexpr Disc kDiscs[] = {
    {0.98, 0.78, 0.62, 340, 90, 40},
    {0.74, 0.90, 0.82, 300, -120, 90},
    {0.62, 0.79, 1.0, 280, 40, 150},
};

// The blur works on a quarter-size copy: the result has no detail to lose.
constexpr double kBlurScale = 0.25;

// Three blur radii of room on each side, 210 points, let the blur run out before the image's edge.
double padding() { return std::ceil(3 * GuideGlow::kBlurRadius); }

}  // namespace

// The ticker's callback uses loop_ and opacity_, which are declared before ticker_ and so are
// built first and destroyed after it.
GuideGlow::GuideGlow(std::shared_ptr<GuideController> guide, std::shared_ptr<IntroController> intro,
                     std::shared_ptr<MainLoop> loop, QWidget* parent)
    : QWidget(parent), guide_(std::move(guide)), intro_(std::move(intro)), loop_(std::move(loop)), ticker_(loop_, [this] {
          update();
          return loop_ && opacity_.moving(loop_->now());
      }) {
    setObjectName(QStringLiteral("guideGlow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (intro_) observations_.push_back(intro_->revealed.observe([this](const bool&) { refresh(); }));
    if (guide_) observations_.push_back(guide_->guide.observe([this](const auto&) { refresh(); }));
    // The first state is taken at once, without a fade; later changes go through refresh().
    glowing_ = glows();
    opacity_.jump(glowing_ ? targetOpacity() : 0);
}

// A missing intro counts as revealed, while a missing guide means no glow.
bool GuideGlow::glows() const {
    const bool revealed = !intro_ || intro_->revealed.get();
    return revealed && guide_ && guide_->guide.get().current().has_value();
}

double GuideGlow::targetOpacity() const {
    return WelcomeStyle::isDark(palette()) ? kDarkOpacity : kLightOpacity;
}

// Without a loop there is no clock, so the target stands for the value.
double GuideGlow::opacity() const { return loop_ ? opacity_.value(loop_->now()) : opacity_.target(); }

void GuideGlow::refresh() {
    const bool glowing = glows();
    // Observers also fire when one step replaces another; returning here keeps the glow steady
    // instead of restarting its fade.
    if (glowing == glowing_) return;
    glowing_ = glowing;
    const double target = glowing ? targetOpacity() : 0;
    if (!loop_) {
        opacity_.jump(target);
    } else {
        // Fading in waits 0.8 seconds and then takes 1.2; fading out starts at once.
        opacity_.animate(target, loop_->now(), Curve::easeInOut(kFadeSeconds), glowing ? kFadeInDelay : 0);
        ticker_.start();
    }
    update();
}

void GuideGlow::changeEvent(QEvent* event) {
    // A change of appearance changes the glow's strength at once.
    if (event->type() == QEvent::PaletteChange && glowing_ && !opacity_.moving(loop_ ? loop_->now() : 0))
        opacity_.jump(targetOpacity());
    QWidget::changeEvent(event);
}

// In a 1200 by 800 widget the frame starts at (800, 480) and ends 120 points beyond the right and
// bottom edges, where the widget clips it.
QRect GuideGlow::glowFrame() const {
    return QRect(width() - kFrameWidth + kSpill, height() - kFrameHeight + kSpill, kFrameWidth, kFrameHeight);
}

// At ratio 1 the padded area of 940 by 860 points is blurred at 235 by 215 pixels with a radius of
// 17.5, then enlarged to 940 by 860.
QImage GuideGlow::render(double ratio) {
    const double pad = padding();
    const QSizeF points(kFrameWidth + 2 * pad, kFrameHeight + 2 * pad);
    const double small = ratio * kBlurScale;
    QImage blurred(QSize(static_cast<int>(std::ceil(points.width() * small)), static_cast<int>(std::ceil(points.height() * small))),
                   QImage::Format_ARGB32_Premultiplied);
    blurred.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the blur works on the same image's pixels.
        QPainter painter(&blurred);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(small, small);
        const QPointF centre(points.width() / 2, points.height() / 2);
        painter.setPen(Qt::NoPen);
        for (const Disc& disc : kDiscs) {
            painter.setBrush(WelcomeStyle::rgb(disc.red, disc.green, disc.blue));
            const double radius = disc.diameter / 2;
            painter.drawEllipse(centre + QPointF(disc.x, disc.y), radius, radius);
        }
    }
    GaussianBlur::apply(blurred, kBlurRadius * small);
    QImage image = blurred.scaled(QSize(static_cast<int>(std::ceil(points.width() * ratio)),
                                        static_cast<int>(std::ceil(points.height() * ratio))),
                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Makes the image measure 940 by 860 points at any ratio, which paint() relies on to place it.
    image.setDevicePixelRatio(ratio);
    return image;
}

// Only the ratio can make the cached image stale: the disc colours are constants, and light or
// dark affects just the opacity.
const QImage& GuideGlow::image(double ratio) {
    if (image_.isNull() || image_.devicePixelRatio() != ratio) image_ = render(ratio);
    return image_;
}

void GuideGlow::paint(QPainter& painter, double ratio) {
    const double alpha = opacity();
    if (alpha <= 0.001) return;
    painter.setOpacity(std::min(alpha, 1.0));
    const double pad = padding();
    // Moves back by the padding, so the unpadded part of the image lands on the glow's frame.
    painter.drawImage(QPointF(glowFrame().topLeft()) - QPointF(pad, pad), image(ratio));
}

void GuideGlow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, devicePixelRatioF());
}

}  // namespace tesselwick
