/*
 * Shows the guide's current step as a card with a face and two buttons, and a finale when the
 * guide finishes. Changes in the controllers reach refresh, which works out the content, retires
 * the old face into leaving_ and builds a new one. The buttons act on the controllers, and results
 * come back through the observers. Motion lives in arrival_, faceEntry_ and a share for each
 * leaving face; the ticker calls applyLook, which turns them into effect states, removes finished
 * faces and updates the mask.
 */
#include "Welcome/GuideCard.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLayout>
#include <algorithm>

#include "Layout/LayoutStrategy.h"
#include "Model/BoardController.h"
#include "Model/GuideController.h"
#include "Model/IntroController.h"
#include "Model/ShelfPort.h"
#include "Views/BoardView.h"
#include "Welcome/GuideCardBackdrop.h"
#include "Welcome/GuideCardFace.h"
#include "Welcome/PillButton.h"
#include "Welcome/ProgressRing.h"
#include "Welcome/RevealEffect.h"
#include "Welcome/WelcomeTexts.h"

namespace tesselwick {

namespace {

const Curve kArrivalSpring = Curve::springy(0.6, 0.8);
const Curve kStepSpring = Curve::springy(0.5, 0.82);
constexpr double kLeavingScale = 0.96;

}  // namespace

GuideCard::GuideCard(const std::shared_ptr<BoardController>& board, Services services, QWidget* parent)
    : QWidget(parent), board_(board), services_(std::move(services)), ticker_(services_.loop, [this] {
          applyLook();
          return moving();
      }) {
    setObjectName(QStringLiteral("guideCard"));
    // Taken before observing, so sources the board already has do not count as a change; showEvent
    // records those.
    sourceCount_ = board ? board->record.get().sources.size() : 0;
    entrance_ = new RevealEffect(this);
    setGraphicsEffect(entrance_);
    // The backdrop lives beside the stack the card sits in, under it.
    QWidget* stack = parent;
    QWidget* host = stack ? stack->parentWidget() : nullptr;
    if (host) {
        // The backdrop is a child of the stack's parent, so it does not move with the card; the
        // filter on the stack and the card's own events keep it in step.
        backdrop_ = new GuideCardBackdrop(this, host);
        backdrop_->stackUnder(stack);
        stack->installEventFilter(this);
    }
    refresh();
    applyLook();
    observe(board);
}

GuideCard::~GuideCard() {
    // Dropped first so that no controller can call into a card being destroyed. The backdrop
    // belongs to another parent and has to be deleted here.
    observations_.clear();
    delete backdrop_.data();
}

void GuideCard::observe(const std::shared_ptr<BoardController>& board) {
    if (auto intro = services_.intro)
        observations_.push_back(intro->revealed.observe([this](const bool& revealed) {
            // Clearing arrived_ lets the next reveal schedule a fresh arrival; while nothing is
            // revealed, arriveIfReady returns at once.
            if (!revealed) setArrived(false);
            arriveIfReady();
            refresh();
        }));
    if (auto guide = services_.guide) {
        observations_.push_back(guide->guide.observe([this](const auto&) { refresh(); }));
        observations_.push_back(guide->justFinished.observe([this](const bool& finished) {
            if (finished) showFinale();
        }));
    }
    if (!board) return;
    observations_.push_back(board->record.observe([this](const BoardRecord& record) {
        const std::size_t count = record.sources.size();
        // The record may change for other reasons too; a change in the number of sources is what
        // matters here.
        if (count == sourceCount_) return;
        sourceCount_ = count;
        if (count > 0 && services_.guide) services_.guide->record(GuideStep::addFolder);
    }));
    observations_.push_back(board->searchText.observe([this](const std::string& text) {
        if (!text.empty() && services_.guide) services_.guide->record(GuideStep::search);
    }));
}

bool GuideCard::isShowing() const {
    const bool revealed = !services_.intro || services_.intro->revealed.get();
    const bool hasStep = services_.guide && services_.guide->guide.get().current();
    return revealed && (hasStep || finale_);
}

double GuideCard::arrival() const {
    return services_.loop ? arrival_.value(services_.loop->now()) : arrival_.target();
}

int GuideCard::backCardCount() const {
    if (content_ != Content::step || !services_.guide) return 0;
    // One card is the front one and at most two show behind it: remaining 5 gives 2, 2 gives 1,
    // and both 1 and 0 give 0.
    return std::max(0, std::min(services_.guide->guide.get().remaining(), 3) - 1);
}

void GuideCard::showEvent(QShowEvent*) {
    if (backdrop_) {
        backdrop_->show();
        backdrop_->follow();
    }
    // Later shows skip the arrival and the check for sources that were there from the start, which
    // the count observer would miss.
    if (everShown_) return;
    everShown_ = true;
    arriveIfReady();
    if (auto board = board_.lock())
        if (!board->record.get().sources.empty() && services_.guide) services_.guide->record(GuideStep::addFolder);
}

void GuideCard::hideEvent(QHideEvent*) {
    if (backdrop_) backdrop_->hide();
}

void GuideCard::moveEvent(QMoveEvent*) {
    if (backdrop_) backdrop_->follow();
}

void GuideCard::resizeEvent(QResizeEvent*) {
    layoutParts();
    followDrawnRegion();
    if (backdrop_) backdrop_->follow();
}

bool GuideCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (backdrop_) backdrop_->follow();
        // The stack grew or shrank about its top; the board view puts it back in its corner.
        if (event->type() == QEvent::Resize) relayoutBoard();
    }
    return QWidget::eventFilter(watched, event);
}

void GuideCard::relayoutBoard() {
    QWidget* stack = parentWidget();
    if (auto* view = stack ? dynamic_cast<BoardView*>(stack->parentWidget()) : nullptr) view->layoutOverlays();
}

void GuideCard::arriveIfReady() {
    if (services_.intro && !services_.intro->revealed.get()) return;
    // Several calls may schedule an arrival before the first one fires; setArrived ignores the
    // repeats.
    if (arrived_) return;
    auto board = board_.lock();
    const double delay = board && board->isEmpty.get() ? kEmptyBoardArrivalDelay : kArrivalDelay;
    if (!services_.loop) {
        setArrived(true);
        return;
    }
    QPointer<GuideCard> card(this);
    services_.loop->schedule(delay, [card] {
        if (card) card->setArrived(true);
    });
}

void GuideCard::setArrived(bool arrived) {
    if (arrived == arrived_) return;
    arrived_ = arrived;
    if (services_.loop)
        arrival_.animate(arrived ? 1 : 0, services_.loop->now(), kArrivalSpring);
    else
        arrival_.jump(arrived ? 1 : 0);
    ticker_.start();
    applyLook();
}

void GuideCard::showFinale() {
    finale_ = true;
    refresh();
    if (!services_.loop) return;
    // The finale ends for the guide even when this card has gone meanwhile.
    QPointer<GuideCard> card(this);
    std::shared_ptr<GuideController> guide = services_.guide;
    services_.loop->schedule(kFinaleSeconds, [card, guide] {
        if (card) card->endFinale();
        if (guide) guide->finishFinale();
    });
}

void GuideCard::endFinale() {
    if (!finale_) return;
    finale_ = false;
    refresh();
}

void GuideCard::refresh() {
    std::optional<GuideStep> step;
    if (services_.guide) step = services_.guide->guide.get().current();
    const Content content = finale_ ? Content::finale : step ? Content::step : Content::none;
    // The same step again keeps its face and just moves the ring, so a progress update does not
    // restart the slide.
    const bool faceChanges = content != content_ || (content == Content::step && step != shownStep_);
    const Content before = content_;
    content_ = content;
    if (faceChanges) {
        if (face_) {
            // A face on its way out must not take clicks meant for the new one.
            face_->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A step face slides away, while a finale face fades in place. Without a loop the
            // share jumps to 1 and applyLook removes the face on its next call.
            Leaving leaving{face_, Track(0), before == Content::step};
            if (services_.loop)
                leaving.share.animate(1, services_.loop->now(),
                                      before == Content::finale ? Curve::easeOut(0.3) : kStepSpring);
            else
                leaving.share.jump(1);
            leaving_.push_back(std::move(leaving));
            face_ = nullptr;
        }
        // Must be set before rebuildFace, which dereferences it for a step; a null step makes
        // rebuildButtons remove the old row and stop.
        shownStep_ = content == Content::step ? step : std::nullopt;
        rebuildFace();
        rebuildButtons(shownStep_);
    } else if (face_ && content == Content::step && services_.guide) {
        face_->ring()->setProgress(services_.guide->guide.get().progress());
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, !isShowing());
    layoutParts();
    const QSize hint = sizeHint();
    if (hint != lastHint_) {
        lastHint_ = hint;
        updateGeometry();
    }
    ticker_.start();
    applyLook();
    if (backdrop_) backdrop_->update();
}

void GuideCard::rebuildFace() {
    if (content_ == Content::none) return;
    const bool isFinale = content_ == Content::finale;
    const GuideStepContent content = isFinale ? GuideStepContent::finale() : GuideStepContent::of(*shownStep_);
    const double progress = isFinale ? 1.0 : services_.guide->guide.get().progress();
    face_ = new GuideCardFace(content, progress, shownStep_, services_.loop, this);
    if (shownStep_) {
        // Copied so that the callback skips the tip this face shows, even if the guide has moved
        // on.
        const GuideStep step = *shownStep_;
        face_->onNext = [this, step] { nextTip(step); };
    }
    // Each face has its own effect because the old and the new one move at the same time.
    face_->setGraphicsEffect(new RevealEffect(face_));
    if (services_.loop) {
        // Restarts from 0, since the track may still hold the previous face's value.
        faceEntry_.jump(0);
        faceEntry_.animate(1, services_.loop->now(), kStepSpring);
    } else {
        faceEntry_.jump(1);
    }
    face_->show();
}

void GuideCard::rebuildButtons(std::optional<GuideStep> step) {
    delete buttons_;
    buttons_ = nullptr;
    // Both buttons were children of buttons_ and have just gone with it.
    skipAll_ = action_ = nullptr;
    if (!step) return;
    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kButtonSpacing);
    skipAll_ = new PillButton(QString::fromUtf8(WelcomeTexts::kSkipAll), false, services_.loop, buttons_);
    action_ = new PillButton(QString::fromUtf8(GuideStepContent::of(*step).action), true, services_.loop, buttons_);
    row->addWidget(skipAll_);
    row->addWidget(action_);
    QObject::connect(skipAll_, &QPushButton::clicked, this, [this] { skipAll(); });
    const GuideStep current = *step;
    QObject::connect(action_, &QPushButton::clicked, this, [this, current] { perform(current); });
    buttons_->show();
}

QSize GuideCard::sizeHint() const {
    int height = 0;
    // A leaving face still counts, so the card keeps its height until the last one has been
    // removed.
    const bool faceShown = face_ || std::any_of(leaving_.begin(), leaving_.end(), [](const Leaving& l) { return l.face; });
    if (faceShown) height = GuideCardFace::kHeight;
    if (content_ == Content::step && buttons_) height += kDeckSpacing + buttons_->sizeHint().height();
    return QSize(kWidth, height);
}

void GuideCard::layoutParts() {
    if (face_) face_->setGeometry(0, 0, width(), GuideCardFace::kHeight);
    for (Leaving& leaving : leaving_)
        if (leaving.face) leaving.face->setGeometry(0, 0, width(), GuideCardFace::kHeight);
    if (buttons_) {
        const QSize size = buttons_->sizeHint();
        buttons_->setGeometry(width() - size.width(), GuideCardFace::kHeight + kDeckSpacing, size.width(),
                              size.height());
    }
}

QRegion GuideCard::drawnRegion() const {
    const bool entering = services_.loop && arrival_.moving(services_.loop->now());
    // An arrival of 0 means nothing is drawn when at rest, but not while the entrance is just
    // starting.
    if (arrival() <= 0 && !entering) return {};
    QRegion region;
    const bool faceShown = face_ || std::any_of(leaving_.begin(), leaving_.end(), [](const Leaving& l) { return l.face; });
    if (faceShown) region += QRect(0, 0, width(), GuideCardFace::kHeight);
    if (buttons_) region += buttons_->geometry();
    if (region.isEmpty() || !moving()) return region;
    // Cards slide in over the button row, and the entrance lowers and tilts the whole card.
    const QGraphicsEffect* effect = entrance_;
    // Rounded outwards so that partly covered pixels stay inside the region; once motion stops, it
    // shrinks back to the face and the buttons.
    return region + effect->boundingRectFor(QRectF(rect())).toAlignedRect();
}

void GuideCard::followDrawnRegion() {
    QRegion drawn = drawnRegion();
    // applyLook gets here on every tick; comparing first avoids refreshing the mask when the
    // region is the same.
    if (drawn == lastDrawn_) return;
    lastDrawn_ = std::move(drawn);
    if (auto* stack = dynamic_cast<PassThroughStack*>(parentWidget())) stack->refreshMask();
}

bool GuideCard::moving() const {
    if (!services_.loop) return false;
    const double now = services_.loop->now();
    if (arrival_.moving(now) || faceEntry_.moving(now)) return true;
    return std::any_of(leaving_.begin(), leaving_.end(),
                       [now](const Leaving& leaving) { return leaving.face && leaving.share.moving(now); });
}

void GuideCard::applyLook() {
    const double now = services_.loop ? services_.loop->now() : 0;
    const double share = arrival();
    RevealEffect::State entrance;
    entrance.opacity = std::clamp(share, 0.0, 1.0);
    // A share of 0 gives the full drop and tilt and 1 gives none; unlike the opacity, these are
    // not clamped.
    entrance.offset = QPointF(0, kHiddenDrop * (1 - share));
    entrance.tiltDegrees = kHiddenTilt * (1 - share);
    entrance.perspective = kPerspective;
    entrance_->setState(entrance);

    if (face_) {
        const double entry = services_.loop ? faceEntry_.value(now) : 1;
        RevealEffect::State look;
        look.opacity = std::clamp(entry, 0.0, 1.0);
        // The face rises from one face height below: at entry 0.25 it is still three quarters of
        // that height down.
        look.offset = QPointF(0, GuideCardFace::kHeight * (1 - entry));
        if (auto* effect = dynamic_cast<RevealEffect*>(face_->graphicsEffect())) effect->setState(look);
    }
    for (auto leaving = leaving_.begin(); leaving != leaving_.end();) {
        const double out = services_.loop ? leaving->share.value(now) : 1;
        // An entry goes when its track has ended, when its widget was deleted elsewhere, or at
        // once without a loop. erase returns the next entry, so the iterator is not advanced
        // again.
        if (!leaving->face || !(services_.loop && leaving->share.moving(now))) {
            delete leaving->face.data();
            leaving = leaving_.erase(leaving);
            continue;
        }
        RevealEffect::State look;
        look.opacity = std::clamp(1 - out, 0.0, 1.0);
        if (leaving->slides) {
            // Halfway out the scale is 0.98 and the face is half its height up, making way for the
            // one that rises from below.
            look.scale = 1 - (1 - kLeavingScale) * out;
            look.offset = QPointF(0, -GuideCardFace::kHeight * out);
        }
        if (auto* effect = dynamic_cast<RevealEffect*>(leaving->face->graphicsEffect())) effect->setState(look);
        ++leaving;
    }
    // Checked again because removing the last leaving face can change the height.
    const QSize hint = sizeHint();
    if (hint != lastHint_) {
        lastHint_ = hint;
        updateGeometry();
    }
    followDrawnRegion();
    if (backdrop_) backdrop_->update();
}

void GuideCard::perform(GuideStep step) {
    // The convert step is recorded on the click itself. Adding a folder and searching are recorded
    // when the observers see sources or text, so the click alone does not complete them. With the
    // board gone, arrange and search do nothing.
    auto board = board_.lock();
    switch (step) {
    case GuideStep::addFolder:
        if (services_.addFolder) services_.addFolder();
        break;
    case GuideStep::arrange:
        // Recorded by the layout itself: a refused one leaves the step open.
        if (board) board->arrangeForGuide();
        break;
    case GuideStep::convert:
        if (services_.guide) services_.guide->record(GuideStep::convert);
        break;
    case GuideStep::shelf:
        if (services_.shelf) services_.shelf->show(false);
        break;
    case GuideStep::search:
        if (auto canvas = board ? board->canvas() : nullptr) canvas->focusToolbarSearch();
        break;
    }
}

void GuideCard::nextTip(GuideStep step) {
    // No refresh here: the card redraws when the guide's value changes and the observer runs.
    if (services_.guide) services_.guide->skip(step);
}

void GuideCard::skipAll() {
    if (services_.guide) services_.guide->dismiss();
}

}  // namespace tesselwick
