#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "Model/OrganizeState.h"
#include "Runtime/Published.h"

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

    explicit OrganizeBar(std::weak_ptr<BoardController> board, QWidget* parent = nullptr);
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

    void keepLayout();
    void acknowledgeFailure();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(const OrganizeState& state);

    std::weak_ptr<BoardController> board_;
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
