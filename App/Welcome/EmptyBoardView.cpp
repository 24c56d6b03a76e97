/*
 * Builds and places the invitation on an empty board and runs its entrance. The intro's revealed
 * value drives setShown, which starts the illustration, the sentence and the button group's own
 * track; the ticker then feeds that track into the group's RevealEffect through applyActionsLook.
 * The group is a child of the view's parent, so this class has to place, show, hide and delete it
 * by hand. Both the button and the shortcut end in services_.addFolder, when one is set.
 */
#include "Welcome/EmptyBoardView.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "Model/IntroController.h"
#include "System/SymbolIcons.h"
#include "Views/ViewParts.h"
#include "Views/InkFollower.h"
#include "Views/ViewStyle.h"
#include "Welcome/BlurRevealText.h"
#include "Welcome/EmptyBoardIllustration.h"
#include "Welcome/PillButton.h"
#include "Welcome/RevealEffect.h"
#include "Welcome/WelcomeTexts.h"

namespace tesselwick {

namespace {

const QKeySequence& addFolderKeys() {
    static const QKeySequence keys(QStringLiteral("Ctrl+Shift+O"));
    return keys;
}

bool windowHoldsKeys(QWidget* window, const QKeySequence& keys, const QAction* except) {
    if (!window) return false;
    // findChildren covers actions owned anywhere below the window; the second loop adds those
    // attached to the window but owned elsewhere.
    for (QAction* action : window->findChildren<QAction*>())
        if (action != except && action->shortcuts().contains(keys)) return true;
    for (QAction* action : window->actions())
        if (action != except && action->shortcuts().contains(keys)) return true;
    return false;
}

}  // namespace

EmptyBoardView::EmptyBoardView(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), ticker_(services_.loop, [this] {
          applyActionsLook();
          return services_.loop && actionsTrack_.moving(services_.loop->now());
      }) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    illustration_ = new EmptyBoardIllustration(services_.loop, this);
    sentence_ = new BlurRevealText(WelcomeTexts::kEmptyBoardSentence, kTextDelay, services_.loop,
                                   services_.reduceMotion, this);
    sentence_->setFont(ViewStyle::systemFont(kTextFontSize, QFont::Medium));

    // The group sits beside the view, not in it: a transparent parent would hide its button from the pointer.
    actions_ = new QWidget(parent);
    actions_->setObjectName(QStringLiteral("emptyBoardActions"));
    auto* stack = new QVBoxLayout(actions_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    // Holds the group at its layout's size hint, so it follows a change in the button's or label's
    // size.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    addButton_ = new PillButton(QString::fromUtf8(WelcomeTexts::kAddAFolder), true, services_.loop, actions_);
    addButton_->setIcon(SymbolIcons::icon("folder.badge.plus"));
    stack->addWidget(addButton_, 0, Qt::AlignHCenter);
    hint_ = ViewParts::plainLabel(actions_, QString::fromUtf8(WelcomeTexts::kDropHint));
    hint_->setFont(ViewStyle::font(ViewStyle::TextStyle::callout));
    InkFollower::follow(hint_, QPalette::WindowText, ViewStyle::secondary);
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(hint_, 0, Qt::AlignHCenter);
    actionsEffect_ = new RevealEffect(actions_);
    actions_->setGraphicsEffect(actionsEffect_);
    QObject::connect(addButton_, &QPushButton::clicked, this, [this] {
        if (services_.addFolder) services_.addFolder();
    });
    // Puts the group in its hidden look before it can first be painted: opacity 0, scale 0.92,
    // blur 4.
    applyActionsLook();
    actions_->hide();

    if (services_.intro)
        revealedObservation_ = services_.intro->revealed.observe([this](const bool& revealed) { setShown(revealed); });
}

EmptyBoardView::~EmptyBoardView() {
    // Cancelled first so that no reveal can call into a half-destroyed view. The group's QPointer
    // is null if the parent has already deleted it, and deleting null does nothing.
    revealedObservation_.cancel();
    delete actions_.data();
}

QSize EmptyBoardView::sizeHint() const {
    const int width = 2 * kPadding + std::max({kTextWidth, illustration_->width(), actions_ ? actions_->sizeHint().width() : 0});
    const int height = 2 * kPadding + static_cast<int>(EmptyBoardIllustration::kHeight) + kSpacing +
                       sentence_->heightForWidth(kTextWidth) + kSpacing + (actions_ ? actions_->sizeHint().height() : 0);
    return QSize(width, height);
}

void EmptyBoardView::placeParts() {
    const int centreX = width() / 2;
    int y = kPadding;
    // The illustration is 210 tall in a slot of 190, so it starts at 32 - 10 = 22 and overhangs
    // the slot by 10 at both ends.
    const int illustrationTop = y + (static_cast<int>(EmptyBoardIllustration::kHeight) - illustration_->height()) / 2;
    illustration_->move(centreX - illustration_->width() / 2, illustrationTop);
    y += static_cast<int>(EmptyBoardIllustration::kHeight) + kSpacing;
    const int textHeight = sentence_->heightForWidth(kTextWidth);
    sentence_->setGeometry(centreX - kTextWidth / 2, y, kTextWidth, textHeight);
    y += textHeight + kSpacing;
    if (actions_) {
        const QSize size = actions_->sizeHint();
        // The group is placed in the parent's coordinates, hence pos(); this is also why a plain
        // move has to run placeParts again.
        actions_->setGeometry(QRect(pos() + QPoint(centreX - size.width() / 2, y), size));
        actions_->raise();
    }
}

void EmptyBoardView::showEvent(QShowEvent*) {
    placeParts();
    if (actions_) actions_->show();
    addShortcutIfFree();
    // Catches a reveal that happened before this show; setShown ignores a repeated value.
    if (services_.intro && services_.intro->revealed.get()) setShown(true);
}

void EmptyBoardView::hideEvent(QHideEvent*) {
    if (actions_) actions_->hide();
}

void EmptyBoardView::moveEvent(QMoveEvent*) { placeParts(); }
void EmptyBoardView::resizeEvent(QResizeEvent*) { placeParts(); }

// Tried on each show until a shortcut exists, since the window's actions may differ from one show
// to the next. The action is owned by the group and goes with it.
void EmptyBoardView::addShortcutIfFree() {
    if (shortcut_ || !actions_) return;
    // Two actions on one key fire neither, so the menu's own wins.
    if (windowHoldsKeys(window(), addFolderKeys(), nullptr)) return;
    shortcut_ = new QAction(actions_);
    shortcut_->setShortcut(addFolderKeys());
    shortcut_->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(shortcut_, &QAction::triggered, this, [this] {
        if (services_.addFolder) services_.addFolder();
    });
    actions_->addAction(shortcut_);
}

void EmptyBoardView::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    illustration_->setShown(shown);
    sentence_->setShown(shown);
    if (services_.loop) {
        // The group waits 1.15 on the way in, well after the sentence's 0.35, and leaves with no
        // delay.
        actionsTrack_.animate(shown ? 1 : 0, services_.loop->now(), Curve::springy(0.5, 0.8),
                              shown ? kActionsDelay : 0);
        ticker_.start();
    } else {
        actionsTrack_.jump(shown ? 1 : 0);
        applyActionsLook();
    }
}

double EmptyBoardView::actionsShare() const {
    return services_.loop ? actionsTrack_.value(services_.loop->now()) : actionsTrack_.target();
}

void EmptyBoardView::applyActionsLook() {
    if (!actionsEffect_) return;
    const double share = actionsShare();
    RevealEffect::State state;
    state.opacity = std::clamp(share, 0.0, 1.0);
    // A spring may pass 1: a share of 1.1 gives a scale of 1.008, while opacity stays clamped at 1
    // and blur at 0.
    state.scale = kActionsHiddenScale + (1 - kActionsHiddenScale) * share;
    state.blurRadius = std::max(0.0, kActionsHiddenBlur * (1 - share));
    actionsEffect_->setState(state);
}

}  // namespace tesselwick
