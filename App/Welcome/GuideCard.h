#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Onboarding/GuideStep.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Published.h"
#include "Views/PassThroughStack.h"
#include "Welcome/GuideCardBackdrop.h"
#include "Welcome/Motion.h"

namespace tesselwick {

class BoardController;
class GuideCardBackdrop;
class GuideCardFace;
class GuideController;
class IntroController;
class PillButton;
class RevealEffect;
class ShelfPort;

// The welcome guide at the board's corner: the current step's card on a
// deck of the steps left, "Skip All" and the step's action; a short finale
// after the last step. It enters once the opening animation has revealed
// the window and takes hits only while it shows something; the stack it
// sits in passes presses on wherever it draws nothing.
class GuideCard : public QWidget, public PassThroughStack::Part {
public:
    static constexpr int kWidth = 340;
    static constexpr int kDeckSpacing = 10;
    static constexpr int kButtonSpacing = 8;
    static constexpr double kArrivalDelay = 0.6;
    static constexpr double kEmptyBoardArrivalDelay = 1.6;
    static constexpr double kFinaleSeconds = 2.6;
    static constexpr double kHiddenDrop = 36;
    static constexpr double kHiddenTilt = 14;
    static constexpr double kPerspective = 0.6;

    struct Services {
        std::shared_ptr<MainLoop> loop;
        std::shared_ptr<GuideController> guide;
        std::shared_ptr<IntroController> intro;
        std::shared_ptr<ShelfPort> shelf;
        std::function<void()> addFolder;  // the add-folder steps for this board
    };

    enum class Content { none, step, finale };

    GuideCard(const std::shared_ptr<BoardController>& board, Services services, QWidget* parent);
    ~GuideCard() override;

    bool arrived() const { return arrived_; }
    bool finale() const { return finale_; }
    // The intro has revealed the window and there is a step or the finale to show.
    bool isShowing() const;
    Content content() const { return content_; }
    // The entrance's share now: 0 waiting, 1 arrived.
    double arrival() const;

    GuideCardFace* face() const { return face_; }
    QWidget* buttonRow() const { return buttons_; }
    PillButton* skipAllButton() const { return skipAll_; }
    PillButton* actionButton() const { return action_; }
    GuideCardBackdrop* backdrop() const { return backdrop_; }
    // The back cards drawn now (0, 1 or 2).
    int backCardCount() const;

    void perform(GuideStep step);
    void nextTip(GuideStep step);
    void skipAll();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The card, its deck's leaving cards and the buttons below while any is
    // seen, with room for the entrance while it moves; nothing while waiting.
    QRegion drawnRegion() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void observe(const std::shared_ptr<BoardController>& board);
    void arriveIfReady();
    void setArrived(bool arrived);
    void showFinale();
    void endFinale();
    void refresh();
    void rebuildFace();
    void rebuildButtons(std::optional<GuideStep> step);
    void layoutParts();
    void applyLook();
    void relayoutBoard();
    bool moving() const;
    // Tells the stack when where the card draws has changed.
    void followDrawnRegion();

    std::weak_ptr<BoardController> board_;
    Services services_;
    bool arrived_ = false;
    bool finale_ = false;
    bool everShown_ = false;
    Content content_ = Content::none;
    std::optional<GuideStep> shownStep_;
    std::size_t sourceCount_ = 0;
    GuideCardFace* face_ = nullptr;
    struct Leaving {
        QPointer<GuideCardFace> face;
        Track share;
        bool slides;  // a step card leaves upwards; the finale only fades
    };
    std::vector<Leaving> leaving_;
    Track faceEntry_{1};
    QWidget* buttons_ = nullptr;
    PillButton* skipAll_ = nullptr;
    PillButton* action_ = nullptr;
    RevealEffect* entrance_ = nullptr;
    QPointer<GuideCardBackdrop> backdrop_;
    Track arrival_{0};
    FrameTicker ticker_;
    std::vector<Observation> observations_;
    QSize lastHint_;
    QRegion lastDrawn_;
};

}  // namespace tesselwick
