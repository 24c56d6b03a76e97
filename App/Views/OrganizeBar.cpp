/*
 * Mirrors the board's organize state in one capsule: progress with Cancel while running, Undo and
 * Keep for a preview, a warning with OK after a failure, and nothing when idle. The buttons act
 * only on the board; the state it publishes comes back through follow(), which chooses the visible
 * items, fits the message and starts or ends the entrance. The spring's ticks set entered_, from
 * which the bar's offset and opacity are derived, and contentChanged lets the owner place the bar
 * again.
 */
#include "Views/OrganizeBar.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "Model/BoardController.h"
#include "System/SymbolIcons.h"
#include "Views/DataText.h"
#include "Views/MaterialCapsule.h"
#include "Views/PresenceRules.h"
#include "Views/ViewParts.h"
#include "Views/ViewStyle.h"
#include "Views/WindowTexts.h"

namespace tesselwick {

namespace {

// QProgressBar counts in whole numbers, and 1000 steps are finer than the 120 pixels the bar is
// wide.
constexpr int kProgressScale = 1000;

// These are the widgets that use Return themselves. QTextEdit and QPlainTextEdit share no
// text-editing base, so each is tested. A null widget gives false, which matters when nothing has
// the focus.
bool isTextField(QWidget* widget) {
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
           qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget);
}

}  // namespace

OrganizeBar::OrganizeBar(std::weak_ptr<BoardController> board, std::shared_ptr<MainLoop> loop, QWidget* parent)
    : QWidget(parent), board_(std::move(board)) {
    // Entering moves in from the bottom edge with a fade, on the bar's spring.
    entry_ = std::make_unique<SpringTicker>(std::move(loop), ViewStyle::kBarSpring, [this](double progress) {
        entered_ = progress;
        fadeTo(entryOpacity());
        if (contentChanged) contentChanged();
    });
    using namespace WindowTexts;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The bar always takes the size its capsule asks for, so it grows and shrinks with the
    // message.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    capsule_ = new MaterialCapsule(12, QMargins(16, 10, 16, 10), this);
    capsule_->setMaximumWidth(kMaxWidth);
    layout->addWidget(capsule_);

    progress_ = new QProgressBar(capsule_);
    progress_->setRange(0, kProgressScale);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(120);
    stars_ = ViewParts::symbolLabel(capsule_, SymbolIcons::kAIStars, ViewStyle::accent);
    warning_ = ViewParts::symbolLabel(capsule_, "exclamationmark.triangle", QColor(255, 149, 0));
    message_ = ViewParts::plainLabel(capsule_);
    cancel_ = ViewParts::barButton(capsule_, kCancel);
    undo_ = ViewParts::barButton(capsule_, kUndo);
    keep_ = ViewParts::barButton(capsule_, kKeepLayout);
    ViewParts::makeProminent(keep_);
    ok_ = ViewParts::barButton(capsule_, kOK);
    // All states share this one row: the order here is the order on screen, and hidden items leave
    // no gap.
    for (QWidget* item : {static_cast<QWidget*>(progress_), static_cast<QWidget*>(stars_), static_cast<QWidget*>(warning_),
                          static_cast<QWidget*>(message_), static_cast<QWidget*>(cancel_), static_cast<QWidget*>(undo_),
                          static_cast<QWidget*>(keep_), static_cast<QWidget*>(ok_)})
        capsule_->row()->addWidget(item, 0, Qt::AlignVCenter);
    ViewStyle::addShadow(*capsule_, 0.12, 12, 4);

    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (auto board = board_.lock()) board->cancelOrganize();
    });
    connect(undo_, &QPushButton::clicked, this, [this] {
        if (auto board = board_.lock()) board->revertPreview();
    });
    connect(keep_, &QPushButton::clicked, this, [this] { keepLayout(); });
    connect(ok_, &QPushButton::clicked, this, [this] { acknowledgeFailure(); });

    if (auto live = board_.lock()) {
        observation_ = live->organizeState.observe([this](const OrganizeState& state) { follow(state); });
        follow(live->organizeState.get());
    } else {
        follow(OrganizeState::idle());
    }
    // Return goes to whichever widget has the focus, so the filter sits on the application and not
    // on the bar.
    qApp->installEventFilter(this);
}

OrganizeBar::~OrganizeBar() { qApp->removeEventFilter(this); }

void OrganizeBar::fadeTo(double opacity) {
    // At rest the bar draws without an effect.
    if (opacity >= 1) {
        // Setting another effect deletes the old one, so the next entrance finds none and makes a
        // new one below.
        setGraphicsEffect(nullptr);
        return;
    }
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!fade) setGraphicsEffect(fade = new QGraphicsOpacityEffect(this));
    fade->setOpacity(opacity);
}

void OrganizeBar::setAvailableWidth(int width) {
    // Stops a loop when the owner answers contentChanged by setting the same width again.
    if (width == availableWidth_) return;
    availableWidth_ = width;
    auto board = board_.lock();
    showMessage(board ? board->organizeState.get() : OrganizeState::idle());
    if (contentChanged) contentChanged();
}

// The items' visibility must be set before this runs, because roomFor() subtracts only the items
// shown.
void OrganizeBar::showMessage(const OrganizeState& state) {
    // The message takes what the other items leave of the bar, on one line while
    // running and two otherwise, and the capsule grows to its lines. A board
    // narrower than the bar gives the message the lines it needs instead.
    const int room = capsule_->roomFor(message_, std::min(kMaxWidth, availableWidth_));
    const bool squeezed = availableWidth_ < kMaxWidth;
    if (state.kind == OrganizeState::Kind::running)
        ViewParts::fitText(message_, DataText::singleLine(state.message), room, 1);
    else
        ViewParts::fitText(message_, QString::fromStdString(state.message), room, squeezed ? 0 : 2);
    // Goes from the inside out: the row drops its cached sizes, the capsule resizes to the new
    // text, and only then is the bar measured around it. In another order the bar would keep the
    // old message's size.
    capsule_->row()->invalidate();
    capsule_->adjustSize();
    layout()->invalidate();
    layout()->activate();
    adjustSize();
}

// The distance still to travel, 18 more than the bar's height at the start. A bar 44 high starts
// 62 away, is 31 away at 0.5 and rests at 0.
double OrganizeBar::entryOffset() const { return (1 - entered_) * (height() + 18); }

// Clamped because a spring's progress can run past 1, which is fine for a position but not for an
// opacity.
double OrganizeBar::entryOpacity() const { return std::clamp(entered_, 0.0, 1.0); }

void OrganizeBar::keepLayout() {
    if (auto board = board_.lock()) board->keepPreview();
}

void OrganizeBar::acknowledgeFailure() {
    if (auto board = board_.lock()) board->acknowledgeOrganizeFailure();
}

// Keeps the preview on a plain Return or Enter anywhere in the bar's window. The key is swallowed
// only when a preview was there to keep; in all other cases it goes on to its widget.
bool OrganizeBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries the keypad modifier, so that one is masked out; Shift+Return
    // and the like pass through.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // The filter also sees objects that are not widgets, for which the cast gives null. Keys for
    // other windows, such as dialogs, are left alone.
    if (!target || target->window() != window() || isTextField(QApplication::focusWidget()) || isTextField(target))
        return false;
    auto board = board_.lock();
    if (!board || !board->organizeState.get().isPreview()) return false;
    keepLayout();
    return true;
}

void OrganizeBar::follow(const OrganizeState& state) {
    using Kind = OrganizeState::Kind;
    const Kind kind = state.kind;
    // Has to be read before the capsule is shown on the next line. Going from running to preview
    // finds it already visible, so the entrance does not play again.
    const bool entering = kind != Kind::idle && capsule_->isHidden();
    capsule_->setVisible(kind != Kind::idle);
    progress_->setVisible(kind == Kind::running);
    cancel_->setVisible(kind == Kind::running);
    stars_->setVisible(kind == Kind::preview);
    undo_->setVisible(kind == Kind::preview);
    keep_->setVisible(kind == Kind::preview);
    warning_->setVisible(kind == Kind::failed);
    ok_->setVisible(kind == Kind::failed);
    progress_->setValue(PresenceRules::progressValue(state.progress, kProgressScale));
    showMessage(state);
    if (entering) {
        entry_->start();
    } else if (kind == Kind::idle) {
        // Cancel and the other ways out leave at once.
        entry_->stop();
        // Puts the bar back at its resting values, since stopping the spring midway would leave it
        // partly faded and offset.
        entered_ = 1;
        fadeTo(1);
    }
    if (contentChanged) contentChanged();
}

}  // namespace tesselwick
