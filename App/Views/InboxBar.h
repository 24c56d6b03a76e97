#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Published.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tesselwick {

class BoardController;
class MaterialCapsule;

// Up to three capsules at the top of the board: new files in the Inbox, the
// running conversion, and the controller's latest notice with the files it
// offers to reveal.
class InboxBar : public QWidget {
public:
    explicit InboxBar(std::weak_ptr<BoardController> board, QWidget* parent = nullptr);

    // Called after the bar's content changed size.
    std::function<void()> contentChanged;

    MaterialCapsule* inboxBanner() const { return inbox_; }
    MaterialCapsule* conversionRow() const { return conversion_; }
    MaterialCapsule* noticeCapsule() const { return notice_; }
    QLabel* inboxLabel() const { return inboxText_; }
    QPushButton* showButton() const { return show_; }
    QPushButton* sortButton() const { return sort_; }
    QLabel* jobTitle() const { return jobTitle_; }
    QProgressBar* jobProgress() const { return progress_; }
    QPushButton* stopButton() const { return stop_; }
    QLabel* noticeLabel() const { return noticeText_; }
    // The notice's symbol: a tick, or a warning for a notice of a failure.
    QLabel* noticeDoneSymbol() const { return noticeDone_; }
    QLabel* noticeFailedSymbol() const { return noticeFailed_; }
    // Shown while the notice names files it can reveal.
    QPushButton* revealButton() const { return reveal_; }

    // Cancels the job published now, if any.
    void stop();
    // The width the board leaves for the bar: longer texts wrap within it.
    void setAvailableWidth(int width);

private:
    void refreshInbox();
    void refreshJob();
    void refreshNotice();
    void changed();
    void fit(MaterialCapsule* capsule, QLabel* label, const QString& text);

    // What the notice capsule was last fitted to: the same notice again, as
    // an agent's run of like changes shows, leaves it as it is.
    struct ShownNotice {
        std::optional<std::string> text;
        bool failed = false;
        bool offersFiles = false;
        int width = 0;
        bool operator==(const ShownNotice&) const = default;
    };

    std::weak_ptr<BoardController> board_;
    int availableWidth_ = QWIDGETSIZE_MAX;
    std::optional<ShownNotice> shownNotice_;
    MaterialCapsule* inbox_;
    QLabel* inboxText_;
    QPushButton* show_;
    QPushButton* sort_;
    MaterialCapsule* conversion_;
    QLabel* jobTitle_;
    QProgressBar* progress_;
    QPushButton* stop_;
    MaterialCapsule* notice_;
    QLabel* noticeDone_;
    QLabel* noticeFailed_;
    QLabel* noticeText_;
    QPushButton* reveal_;
    std::vector<Observation> observations_;
};

}  // namespace tesselwick
