/*
 * Shows up to three capsules, for the Inbox count, a running job and a notice, and keeps them in
 * step with the controller. Observed changes run the matching refresh method, which reads the
 * values again, shows or hides its capsule, fits the text and calls changed(). That resizes the
 * bar at once and tells the owner through contentChanged. The owner gives the width through
 * setAvailableWidth, which refits the texts. The controller is held weakly, so the buttons do
 * nothing once it has gone.
 */
#include "Views/InboxBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "Model/BoardController.h"
#include "System/SymbolIcons.h"
#include "VarnelCore/Model/JobControl.h"
#include "Views/DataText.h"
#include "Views/MaterialCapsule.h"
#include "Views/PresenceRules.h"
#include "Views/ShortcutText.h"
#include "Views/ViewParts.h"
#include "Views/ViewStyle.h"
#include "Views/WindowTexts.h"

namespace tesselwick {

namespace {

// The progress bar counts in whole steps; setRange and progressValue must use the same scale.
constexpr int kProgressScale = 1000;
const QMargins kPadding(14, 8, 14, 8);

MaterialCapsule* capsule(QWidget* parent) { return new MaterialCapsule(10, kPadding, parent); }

}  // namespace

InboxBar::InboxBar(std::weak_ptr<BoardController> board, QWidget* parent) : QWidget(parent), board_(std::move(board)) {
    using namespace WindowTexts;
    using ViewParts::barButton;
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    // The bar takes the size of its visible capsules, as hidden ones use no space in the layout.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    inbox_ = capsule(this);
    inbox_->row()->addWidget(ViewParts::symbolLabel(inbox_, "tray.and.arrow.down.fill", QColor(255, 149, 0)));
    inboxText_ = ViewParts::plainLabel(inbox_);
    show_ = barButton(inbox_, kShow);
    sort_ = barButton(inbox_, kSortWithAI);
    // The icon's colour is computed from a palette, not fixed, and is that of text on a highlight.
    sort_->setIcon(SymbolIcons::icon(SymbolIcons::kAIStars,
                                     [](const QPalette& palette) { return palette.color(QPalette::HighlightedText); }));
    sort_->setToolTip(withShortcut(kSortWithAIHelp, kSortWithAIKeys));
    ViewParts::makeProminent(sort_);
    // The casts give the list one element type; with mixed pointer types the loop would not
    // compile.
    for (QWidget* item : {static_cast<QWidget*>(inboxText_), static_cast<QWidget*>(show_), static_cast<QWidget*>(sort_)})
        inbox_->row()->addWidget(item);

    conversion_ = capsule(this);
    conversion_->row()->addWidget(
        ViewParts::symbolLabel(conversion_, "arrow.triangle.2.circlepath", ViewStyle::secondary));
    jobTitle_ = ViewParts::plainLabel(conversion_);
    progress_ = new QProgressBar(conversion_);
    progress_->setRange(0, kProgressScale);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(120);
    stop_ = barButton(conversion_, kStop);
    for (QWidget* item : {static_cast<QWidget*>(jobTitle_), static_cast<QWidget*>(progress_), static_cast<QWidget*>(stop_)})
        conversion_->row()->addWidget(item);

    notice_ = capsule(this);
    noticeDone_ = ViewParts::symbolLabel(notice_, "checkmark.circle", ViewStyle::primary);
    noticeFailed_ = ViewParts::symbolLabel(notice_, "exclamationmark.triangle", QColor(255, 149, 0));
    // Both symbols sit in the row, and refreshNotice shows one of them.
    notice_->row()->addWidget(noticeDone_);
    notice_->row()->addWidget(noticeFailed_);
    noticeText_ = ViewParts::plainLabel(notice_);
    notice_->row()->addWidget(noticeText_);
    reveal_ = barButton(notice_, kRevealInFileManager);
    notice_->row()->addWidget(reveal_);

    ViewStyle::addShadow(*inbox_, 0.1, 8, 3);
    ViewStyle::addShadow(*conversion_, 0.1, 8, 3);
    for (QWidget* child : {static_cast<QWidget*>(inbox_), static_cast<QWidget*>(conversion_), static_cast<QWidget*>(notice_)})
        stack->addWidget(child, 0, Qt::AlignHCenter);

    connect(show_, &QPushButton::clicked, this, [this] {
        if (auto board = board_.lock()) board->focusInbox();
    });
    connect(sort_, &QPushButton::clicked, this, [this] {
        if (auto board = board_.lock()) board->sortInbox(false);
    });
    connect(stop_, &QPushButton::clicked, this, [this] { stop(); });
    connect(reveal_, &QPushButton::clicked, this, [this] {
        if (auto board = board_.lock()) board->revealNoticeFiles();
    });

    if (auto board = board_.lock()) {
        observations_.push_back(board->inboxCount.observe([this](auto) { refreshInbox(); }));
        observations_.push_back(board->toolJob.observe([this](const auto&) { refreshJob(); }));
        observations_.push_back(board->notice.observe([this](const auto&) { refreshNotice(); }));
        // The failure flag is observed as well, since it can change while the text stays the same
        // and must then swap the symbol.
        observations_.push_back(board->noticeFailed.observe([this](const auto&) { refreshNotice(); }));
    }
    // Sets the first state without waiting for a change. With no board the count is 0 and there is
    // no job, so those capsules are hidden.
    refreshInbox();
    refreshJob();
    refreshNotice();
}

// Only asks the job to cancel; the capsule stays until toolJob changes. A job without a control
// cannot be stopped here.
void InboxBar::stop() {
    auto board = board_.lock();
    if (!board) return;
    const auto& job = board->toolJob.get();
    if (job && job->control) job->control->cancel();
}

void InboxBar::refreshInbox() {
    auto board = board_.lock();
    const std::int64_t count = board ? board->inboxCount.get() : 0;
    inbox_->setVisible(count >= 1);
    fit(inbox_, inboxText_, PresenceRules::inboxText(count));
    changed();
}

void InboxBar::refreshJob() {
    auto board = board_.lock();
    // Points into the controller's value without copying the job; the locked board above keeps it
    // alive for this call.
    const auto* job = board && board->toolJob.get() ? &*board->toolJob.get() : nullptr;
    conversion_->setVisible(job != nullptr);
    if (job) {
        fit(conversion_, jobTitle_, DataText::singleLine(job->title));
        progress_->setValue(PresenceRules::progressValue(job->progress, kProgressScale));
    }
    changed();
}

void InboxBar::refreshNotice() {
    auto board = board_.lock();
    // The conditional yields a temporary optional, whose life the reference extends to the end of
    // the method.
    const auto& notice = board ? board->notice.get() : std::nullopt;
    const bool offersFiles = notice && !board->noticeFiles.get().empty();
    const bool failed = notice && board->noticeFailed.get();
    // The width is part of the comparison because the same notice has to wrap anew at another
    // width. When the text and the failure flag both report one change, the second call finds
    // nothing new and skips the layout work.
    ShownNotice shown{notice, failed, offersFiles, availableWidth_};
    if (shownNotice_ == shown) return;
    shownNotice_ = std::move(shown);
    notice_->setVisible(notice.has_value());
    reveal_->setVisible(offersFiles);
    noticeDone_->setVisible(!failed);
    noticeFailed_->setVisible(failed);
    if (notice) fit(notice_, noticeText_, DataText::singleLine(*notice));
    changed();
}

void InboxBar::setAvailableWidth(int width) {
    // This return also ends a loop: the refreshes below call contentChanged, whose receiver may
    // set the same width again. The width is therefore stored before they run.
    if (width == availableWidth_) return;
    availableWidth_ = width;
    refreshInbox();
    refreshJob();
    refreshNotice();
}

// The capsule tells how much of the available width is left for the label beside its other items.
void InboxBar::fit(MaterialCapsule* capsule, QLabel* label, const QString& text) {
    // Shown whole: a text wider than the board wraps, and its capsule grows to the lines.
    ViewParts::fitText(label, text, capsule->roomFor(label, availableWidth_));
}

void InboxBar::changed() {
    // Sized now, not at the next turn of the event loop, so the board view places it at its new size.
    for (MaterialCapsule* capsule : {inbox_, conversion_, notice_}) {
        // Goes from the inside out: each capsule drops its cached size and resizes, then the bar's
        // own layout, then the bar. In another order the bar would measure old capsule sizes.
        capsule->row()->invalidate();
        capsule->adjustSize();
    }
    layout()->invalidate();
    layout()->activate();
    adjustSize();
    // Called last, so the receiver measures the new size. It is still unset while the constructor
    // runs its first refreshes.
    if (contentChanged) contentChanged();
}

}  // namespace tesselwick
