#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/CoalescedTask.h"
#include "Runtime/Published.h"
#include "Shelf/Model/ShelfCollection.h"
#include "Shelf/ShelfViewServices.h"

class QLabel;
class QLineEdit;
class QShortcut;

namespace tesselwick {

class BoardController;
class ShelfBackBar;
class ShelfRow;
class ShelfSearchField;

// The Shelf for an open board: the search field (or, with a collection
// opened, the back bar) above the list of collections, the opened
// collection's files or the search results. It keeps its query and opened
// collection across rebuilds and board changes; hiding the Shelf resets both.
// It rebuilds once per loop turn after any change of the Shelf or the board;
// while its window is hidden a change only marks it out of date, and it
// catches up as it shows.
class ShelfContent final : public QWidget {
public:
    enum class DisplayState { list, opened, results };

    static constexpr int kPadding = 10;
    static constexpr int kSpacing = 10;
    static constexpr int kListSpacing = 4;
    static constexpr double kHeaderSize = 10;
    static constexpr QMargins kHeaderPadding{6, 8, 6, 2};
    static constexpr double kSpringResponse = 0.36;
    static constexpr double kSpringDamping = 0.88;
    static constexpr double kFadeDuration = 0.15;

    ShelfContent(const ShelfViewServices& services, std::shared_ptr<BoardController> board, QWidget* parent = nullptr);
    ~ShelfContent() override;

    // Another board opened: the query and the opened collection stay.
    void setBoard(std::shared_ptr<BoardController> board);
    // Brings the widgets up to date now; otherwise they follow once per loop turn.
    void rebuild();

    const std::string& query() const { return query_; }
    const std::optional<std::string>& openID() const { return openID_; }
    DisplayState displayState() const { return state_; }
    void open(const std::string& id);
    void back();

    ShelfSearchField* searchField() const { return searchField_; }
    QLineEdit* searchEdit() const;
    ShelfBackBar* backBar() const { return backBar_; }
    // The list's scroll area, or the grid of the opened collection or results.
    QWidget* body() const { return body_; }
    // Present only while a collection is opened.
    QShortcut* escapeShortcut() const { return escape_; }
    // Section headers of the list, top to bottom.
    std::vector<QLabel*> headers() const;
    // Still moving between display states.
    bool isTransitioning() const;

    // "No files match “<query>”." with the query as typed.
    static QString noMatchesText(const std::string& query);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Transition;
    // What a row shows of its collection: a list is made again only when one changes.
    struct RowKey {
        std::string id;
        std::string title;
        std::optional<std::string> symbol;
        std::size_t count = 0;
        std::vector<std::string> firstURLs;
        friend bool operator==(const RowKey&, const RowKey&) = default;
    };
    struct BodyKey {
        DisplayState state = DisplayState::list;
        std::vector<RowKey> rows;  // the list
        std::vector<std::string> urls;  // a grid
        QString emptyText;
        const BoardController* board = nullptr;  // the grid's tiles show cards of this board
        friend bool operator==(const BodyKey&, const BodyKey&) = default;
    };

    void observeBoard();
    void shelfChanged();
    void scheduleRebuild();
    void rebuildIfShown();
    void updateTopBar(const ShelfCollection* opened);
    void updateEscape(bool opened);
    bool updateInPlace(const BodyKey& key, std::vector<ShelfCollection>& collections,
                       const std::shared_ptr<BoardController>& board);
    std::function<void()> openAction(const std::string& id);
    QWidget* makeList(std::vector<ShelfCollection> collections);
    QWidget* makeGrid(const BodyKey& key, const std::shared_ptr<BoardController>& board);
    // The new body in place of the old, sliding and fading when animated.
    void showBody(QWidget* body, DisplayState from, DisplayState to, bool animated, bool springy);
    void finishTransition();
    void scheduleTick();
    void tick();
    void layoutBodies();

    ShelfViewServices services_;
    std::weak_ptr<BoardController> board_;
    std::string query_;
    std::optional<std::string> openID_;
    DisplayState state_ = DisplayState::list;
    std::optional<BodyKey> shownKey_;
    std::optional<std::string> shownOpenID_;
    bool shownSearching_ = false;
    bool wasVisible_ = false;
    bool outOfDate_ = false;
    CoalescedTask rebuildTask_{services_.loop, [this] { rebuildIfShown(); }};

    ShelfSearchField* searchField_ = nullptr;
    ShelfBackBar* backBar_ = nullptr;
    QWidget* stage_ = nullptr;  // holds the bodies, the leaving one included
    QWidget* body_ = nullptr;
    std::vector<QPointer<ShelfRow>> rows_;  // the list's rows, in order
    QShortcut* escape_ = nullptr;
    std::unique_ptr<Transition> transition_;

    Observation shelfObservation_;
    std::vector<Observation> boardObservations_;
    std::shared_ptr<ShelfContent*> self_ = std::make_shared<ShelfContent*>(this);
};

}  // namespace tesselwick
