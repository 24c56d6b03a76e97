/*
 * Splits a sentence into words and gives each a track running between 0, hidden, and 1, shown.
 * setShown aims the tracks and starts the ticker, whose ticks ask for a repaint; painting then
 * derives each word's opacity, blur and drop from its track at the loop's current time. Layout
 * comes from the flow and ignores the animation, so words never rearrange while they appear.
 * Without a loop the tracks jump straight to their targets.
 */
#include "Welcome/BlurRevealText.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "Welcome/GaussianBlur.h"

namespace tesselwick {

BlurRevealText::BlurRevealText(const std::string& text, double startDelay, std::shared_ptr<MainLoop> loop,
                               std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent), words_(splitWords(text)), startDelay_(startDelay), loop_(std::move(loop)),
      reduceMotion_(std::move(reduceMotion)), tracks_(words_.size(), Track(0)), ticker_(loop_, [this] {
          // The repaint is requested before the test, so the tick that finds all tracks at rest
          // still paints the final look.
          update();
          return moving();
      }) {
    // Joined from the split words, so runs of spaces do not reach the accessible name.
    std::string sentence;
    for (const std::string& word : words_) sentence += (sentence.empty() ? "" : " ") + word;
    setAccessibleName(QString::fromStdString(sentence));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The end of the text counts as a last space. In "a  b" the ends found are 1, 2 and 4; the second
// equals its start and adds nothing, and start then becomes 5, past the size, which ends the loop.
std::vector<std::string> BlurRevealText::splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

void BlurRevealText::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    // Read once per change, so a switch of the setting midway does not alter a running reveal.
    reducedLook_ = reduceMotion_ && reduceMotion_();
    const double now = loop_ ? loop_->now() : 0;
    const Curve curve = Curve::easeOut(kDuration);
    for (std::size_t index = 0; index < tracks_.size(); ++index) {
        // With a start delay of 0.2 the word at index 3 waits 0.2 + 3 × 0.045 = 0.335 seconds.
        // Reduced motion drops the stagger, and hiding starts on all words at once.
        const double delay =
            shown ? startDelay_ + (reducedLook_ ? 0 : static_cast<double>(index) * kWordDelay) : 0;
        if (loop_)
            tracks_[index].animate(shown ? 1 : 0, now, curve, delay);
        else
            tracks_[index].jump(shown ? 1 : 0);
    }
    ticker_.start();
}

bool BlurRevealText::moving() const {
    if (!loop_) return false;
    const double now = loop_->now();
    for (const Track& track : tracks_)
        if (track.moving(now)) return true;
    return false;
}

// At a track value of 0.25 a word has blur 6 and drop 4.5; with reduced motion only the opacity
// changes.
BlurRevealText::WordLook BlurRevealText::look(std::size_t index) const {
    const double f = loop_ ? tracks_.at(index).value(loop_->now()) : tracks_.at(index).target();
    const double hidden = 1 - f;
    return {f, reducedLook_ ? 0 : kHiddenBlur * hidden, reducedLook_ ? 0 : kHiddenDrop * hidden};
}

std::vector<Size> BlurRevealText::wordSizes() const {
    const QFontMetricsF metrics(font());
    std::vector<Size> sizes;
    for (const std::string& word : words_)
        sizes.push_back({std::ceil(metrics.horizontalAdvance(QString::fromStdString(word))), std::ceil(metrics.height())});
    return sizes;
}

// Without a proposed width the hint is the whole sentence on one line.
QSize BlurRevealText::sizeHint() const {
    const Size size = flow.sizeThatFits(wordSizes(), std::nullopt);
    return QSize(static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
}

int BlurRevealText::heightForWidth(int width) const {
    return static_cast<int>(std::ceil(flow.sizeThatFits(wordSizes(), width).height));
}

std::vector<QRectF> BlurRevealText::wordRects() const {
    const std::vector<Size> sizes = wordSizes();
    const std::vector<Point> origins = flow.place(sizes, 0, 0, width());
    std::vector<QRectF> rects;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        rects.emplace_back(origins[i].x, origins[i].y, sizes[i].width, sizes[i].height);
    return rects;
}

void BlurRevealText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const QColor ink = palette().color(QPalette::WindowText);
    const std::vector<QRectF> rects = wordRects();
    const double ratio = devicePixelRatioF();
    for (std::size_t i = 0; i < words_.size(); ++i) {
        const WordLook word = look(i);
        if (word.opacity <= 0.001) continue;
        const QString text = QString::fromStdString(words_[i]);
        const QRectF place = rects[i].translated(0, word.drop);
        painter.setOpacity(std::min(word.opacity, 1.0));
        // So slight a blur is skipped and the text drawn directly, which spares the image and its
        // filter.
        if (word.blur < 0.25) {
            painter.setPen(ink);
            painter.drawText(place, Qt::AlignLeft | Qt::AlignTop, text);
            continue;
        }
        // A blurred word is drawn into its own small image first.
        const double pad = std::ceil(3 * word.blur);
        QImage image(QSize(static_cast<int>(std::ceil((place.width() + 2 * pad) * ratio)),
                           static_cast<int>(std::ceil((place.height() + 2 * pad) * ratio))),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // Lives in its own block because painting must end before the image's pixels are
            // filtered.
            QPainter wordPainter(&image);
            wordPainter.scale(ratio, ratio);
            wordPainter.setFont(font());
            wordPainter.setPen(ink);
            wordPainter.drawText(QRectF(pad, pad, place.width(), place.height()), Qt::AlignLeft | Qt::AlignTop, text);
        }
        // The image is still in device pixels here, so the blur is scaled to match.
        GaussianBlur::apply(image, word.blur * ratio);
        // Set only now: earlier, the word's painter would have applied the ratio on top of its own
        // scale.
        image.setDevicePixelRatio(ratio);
        painter.drawImage(place.topLeft() - QPointF(pad, pad), image);
    }
}

}  // namespace tesselwick
