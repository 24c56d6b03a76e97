#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "Model/OrganizeState.h"
#include "Runtime/Published.h"
#include "Views/SpringTicker.h"

class QGraphicsOpacityEffect;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tesselwick {

class BoardController;
class MaterialCapsule;

// The capsule at the bottom of the board that follows AI organizing: its
// progress with Cancel, the preview with Undo and Keep Layout, or the failure
// with OK. Return keeps a preview while no text field has the focus.
class OrganizeBar : public QWidget {
public:
    static constexpr int kMaxWidth = 720;

    // Without a loop the bar enters at once.
    OrganizeBar(std::weak_ptr<BoardController> board, std::shared_ptr<MainLoop> loop, QWidget* parent = nullptr);
    ~OrganizeBar() override;

    std::function<void()> contentChanged;

    MaterialCapsule* capsule() const { return capsule_; }
    QProgressBar* progress() const { return progress_; }
    QLabel* message() const { return message_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* undoButton() const { return undo_; }
    QPushButton* keepButton() const { return keep_; }
    QPushButton* okButton() const { return ok_; }
    QLabel* starsSymbol() const { return stars_; }
    QLabel* warningSymbol() const { return warning_; }

    // How far below its place the bar still is while it moves in (pixels), and its opacity.
    double entryOffset() const;
    double entryOpacity() const;
    // The width the board leaves for the bar; it is never wider than this or kMaxWidth.
    void setAvailableWidth(int width);

    void keepLayout();
    void acknowledgeFailure();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(const OrganizeState& state);
    void fadeTo(double opacity);
    void showMessage(const OrganizeState& state);

    std::weak_ptr<BoardController> board_;
    double entered_ = 1;  // spring progress of the way in
    int availableWidth_ = kMaxWidth;
    std::unique_ptr<SpringTicker> entry_;
    MaterialCapsule* capsule_;
    QProgressBar* progress_;
    QLabel* stars_;
    QLabel* warning_;
    QLabel* message_;
    QPushButton* cancel_;
    QPushButton* undo_;
    QPushButton* keep_;
    QPushButton* ok_;
    Observation observation_;
};

}  // namespace tesselwick
