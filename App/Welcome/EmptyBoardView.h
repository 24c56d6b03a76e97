#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "Runtime/MainLoop.h"
#include "Runtime/Published.h"
#include "Welcome/Motion.h"

class QAction;
class QLabel;

namespace tesselwick {

class BlurRevealText;
class EmptyBoardIllustration;
class IntroController;
class PillButton;
class RevealEffect;

// The empty board's invitation: the illustration, the sentence and, last,
// "Add a Folder". Its entrance waits for the opening animation's reveal and
// hides again while it replays. The illustration and the sentence take no
// hits, so clicks and drops reach the canvas; the button group is a sibling
// widget kept over the view's lower part.
class EmptyBoardView : public QWidget {
public:
    static constexpr int kPadding = 32;
    static constexpr int kSpacing = 22;
    static constexpr int kTextWidth = 360;
    static constexpr double kTextFontSize = 17;
    static constexpr double kTextDelay = 0.35;
    static constexpr double kActionsDelay = 1.15;
    static constexpr double kActionsHiddenScale = 0.92;
    static constexpr double kActionsHiddenBlur = 4;

    struct Services {
        std::shared_ptr<MainLoop> loop;
        std::shared_ptr<IntroController> intro;
        std::function<bool()> reduceMotion;
        // The add-folder steps for this board.
        std::function<void()> addFolder;
    };

    EmptyBoardView(Services services, QWidget* parent);
    ~EmptyBoardView() override;

    bool shown() const { return shown_; }
    EmptyBoardIllustration* illustration() const { return illustration_; }
    BlurRevealText* sentence() const { return sentence_; }
    QWidget* actions() const { return actions_; }
    PillButton* addButton() const { return addButton_; }
    QLabel* hint() const { return hint_; }
    // The Ctrl+Shift+O action, when no window action held that key.
    QAction* shortcut() const { return shortcut_; }
    // The action group's look now: opacity, scale, blur.
    double actionsShare() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setShown(bool shown);
    void placeParts();
    void applyActionsLook();
    void addShortcutIfFree();

    Services services_;
    EmptyBoardIllustration* illustration_;
    BlurRevealText* sentence_;
    QPointer<QWidget> actions_;
    PillButton* addButton_ = nullptr;
    QLabel* hint_ = nullptr;
    RevealEffect* actionsEffect_ = nullptr;
    QAction* shortcut_ = nullptr;
    bool shown_ = false;
    Track actionsTrack_{0};
    FrameTicker ticker_;
    Observation revealedObservation_;
};

}  // namespace tesselwick
