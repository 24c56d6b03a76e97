#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "AI/AISortingSettings.h"
#include "Canvas/CanvasItem.h"
#include "Runtime/Published.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tesselwick {

class AppModel;
class BoardController;
class BoardDocument;

// The sheet that edits one board's AI sorting settings on a working copy,
// written back through the controller only on Save Rules.
class AISortRulesView : public QDialog {
public:
    static constexpr int kWidth = 650;
    static constexpr int kPadding = 24;
    static constexpr int kSpacing = 16;
    static constexpr int kRulesMinHeight = 200;
    static constexpr int kRulesMaxHeight = 380;
    static constexpr int kRuleSpacing = 12;
    static constexpr int kBoxPadding = 6;
    static constexpr int kBoxRowSpacing = 10;
    static constexpr int kMatchWidth = 240;

    // Regions a rule may file into: not the Inbox, not collapsed, not
    // protected from AI sorting; by title, then by id text, in code-point order.
    static std::vector<CanvasItem> groups(const BoardDocument& document);
    // Swaps the rule with its neighbour `step` (−1 or +1) away, if there is one.
    static void move(AISortingSettings& settings, const UUID& id, int step);
    // One-based position of the rule, 1 when it is not there.
    static int ruleNumber(const AISortingSettings& settings, const UUID& id);
    // False while some rule's value trims to nothing.
    static bool canSave(const AISortingSettings& settings);
    // A new rule: "Filename contains", empty, left in place.
    static AISortRule newRule();
    // The user picked another match: the value starts over.
    static void changeMatch(AISortRule& rule, AISortRule::Match match);

    AISortRulesView(AppModel& app, const std::shared_ptr<BoardController>& board, QWidget* parent);
    ~AISortRulesView() override;

    const AISortingSettings& settings() const { return settings_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addButton() const { return add_; }
    QCheckBox* onlyInboxBox() const { return onlyInbox_; }
    QScrollArea* rulesArea() const { return area_; }

    // Saves the working copy; closes when the controller stored it.
    void saveRules();

private:
    bool isCurrent() const;
    void rebuildRules();
    void refreshDestinations();
    void fillDestinations(QComboBox* combo, const AISortRule& rule, const std::vector<CanvasItem>& groups) const;
    QWidget* ruleBox(const AISortRule& shown, std::size_t index);
    void refreshSave();
    void fitHeight();
    AISortRule* rule(const UUID& id);

    AppModel& app_;
    std::weak_ptr<BoardController> board_;
    AISortingSettings settings_;
    QCheckBox* onlyInbox_;
    QScrollArea* area_;
    QWidget* rulesHost_;
    QVBoxLayout* rulesLayout_;
    QPushButton* add_;
    QPushButton* cancel_;
    QPushButton* save_;
    std::vector<std::pair<UUID, QComboBox*>> destinations_;
    Observation groupsObservation_;
    Observation currentObservation_;
};

}  // namespace tesselwick
