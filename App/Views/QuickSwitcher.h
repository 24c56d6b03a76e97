#pragma once

#include <QDialog>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Persistence/BoardRecord.h"
#include "Runtime/Published.h"

class QLineEdit;
class QListView;

namespace tesselwick {

class AppModel;
class SwitcherRows;

// The keyboard board switcher: type part of a board's name, move the
// highlight with the arrow keys, Return opens that board or creates one
// named by the query. A frameless popup under the window's toolbar.
class QuickSwitcher : public QDialog {
public:
    static constexpr int kWidth = 460;
    static constexpr int kListHeight = 260;
    static constexpr int kSearchPadding = 14;
    static constexpr int kListPadding = 6;
    static constexpr int kRowSpacing = 2;
    static constexpr int kRowHorizontalPadding = 10;
    static constexpr int kRowVerticalPadding = 7;
    static constexpr int kSymbolWidth = 20;
    static constexpr double kRowCornerRadius = 6;
    static constexpr double kHighlightOpacity = 0.18;

    // Each board's name as the matching reads it, made once per board list.
    struct NameKey {
        std::string nfc;      // the name as stored, composed: code-point order
        std::string lowered;  // root lower-casing, composed
        std::string folded;   // full case folding
    };
    static std::vector<NameKey> keysOf(const std::vector<BoardRecord>& boards);

    // Boards whose lower-cased name contains the lower-cased query (trimmed of
    // spaces and tabs); prefix matches first, then by name in code-point
    // order; all boards in their order for an empty query.
    static std::vector<BoardRecord> matches(const std::vector<BoardRecord>& boards, std::string_view query);
    // The same as positions in `boards`, over keys made by keysOf.
    static std::vector<std::size_t> matching(const std::vector<NameKey>& keys, std::string_view query);
    // Whether a board named by the trimmed query may be made: not blank, and
    // no board has that name ignoring case.
    static bool canCreate(const std::vector<BoardRecord>& boards, std::string_view query);
    static bool canCreate(const std::vector<NameKey>& keys, std::string_view query);
    // The query as a new board's name.
    static std::string trimmedQuery(std::string_view query);

    QuickSwitcher(AppModel& app, QWidget* parent);
    ~QuickSwitcher() override;

    // Acts on the highlighted row, then closes.
    void choose();

    QLineEdit* field() const { return field_; }
    QListView* list() const { return list_; }
    int highlighted() const { return highlighted_; }
    int rowCount() const;
    // The rows' titles and details ("Open" or empty), in order.
    QStringList rowTitles() const;
    QStringList rowDetails() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void queryChanged(const QString& text);
    void boardsChanged();
    void refresh();
    void activateRow(int row);
    void setHighlighted(int row);
    void placeUnderToolbar();

    AppModel& app_;
    std::string query_;
    int highlighted_ = 0;
    std::vector<NameKey> keys_;
    std::vector<std::size_t> matched_;
    bool canCreate_ = false;
    QLineEdit* field_;
    QListView* list_;
    SwitcherRows* rows_;
    Observation boardsObservation_;
};

}  // namespace tesselwick
