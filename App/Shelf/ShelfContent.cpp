/*
 * Keeps one body, the list, an opened collection or search results, in step with the Shelf and the
 * board. Changes meet in scheduleRebuild; rebuild then gathers the collections and describes the
 * wanted body as a BodyKey. An equal key ends the work, a compatible one updates the widgets in
 * place, and otherwise a new body goes to showBody, which swaps or animates it. A transition
 * advances by timers on the services' loop, with layoutBodies placing both bodies by its clock.
 * Observers, row actions and timers hold self_ weakly, so they do nothing once the widget is gone.
 */
#include "Shelf/ShelfContent.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Layers/SpringCurve.h"
#include "Layers/TimingFunction.h"
#include "Model/BoardController.h"
#include "Shelf/Model/ShelfController.h"
#include "Shelf/Model/ShelfSearch.h"
#include "Shelf/Model/ShelfTexts.h"
#include "Shelf/ShelfBackBar.h"
#include "Shelf/ShelfEdgeFade.h"
#include "Shelf/ShelfGrid.h"
#include "Shelf/ShelfLook.h"
#include "Shelf/ShelfRow.h"
#include "Shelf/ShelfSearchField.h"
#include "Shelf/ThumbnailStack.h"

namespace tesselwick {

namespace {

constexpr double kFrameInterval = 1.0 / 60;
// Marks the section labels so that changeEvent and headers can tell them from other labels inside
// the body.
constexpr const char* kHeaderName = "shelfHeader";

// The body's stage lays its bodies out again whenever it changes size.
class Stage final : public QWidget {
public:
    Stage(QWidget* parent, std::function<void()> resized) : QWidget(parent), resized_(std::move(resized)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        resized_();
    }

private:
    std::function<void()> resized_;
};

// The list's rows and headers top to bottom at their own heights, full
// width, laid out by hand: a box layout over fifty-odd rows cost more than
// making them. Its size hints are the column's height, so the scroll area
// keeps it at least that tall and lets it scroll.
class Column final : public QWidget {
public:
    using QWidget::QWidget;

    // Reads the widget's size hint once and only records its place; the geometry is set at the
    // next resize, so entries belong in before the column is shown. Two rows 40 high with gaps 0
    // and 4 get tops 0 and 44, and the column becomes 84 high.
    void add(QWidget* widget, int gapAbove) {
        const int height = widget->sizeHint().height();
        items_.push_back({widget, height_ + gapAbove, height});
        height_ += gapAbove + height;
    }
    QSize sizeHint() const override { return QSize(0, height_); }
    QSize minimumSizeHint() const override { return QSize(0, height_); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        for (const Item& item : items_) item.widget->setGeometry(0, item.top, width(), item.height);
    }

private:
    struct Item {
        QWidget* widget;
        int top;
        int height;
    };
    std::vector<Item> items_;
    int height_ = 0;
};

// How far a body of this state stands from its place when it is `away`
// (0 in place, 1 gone): the list off the leading edge, an opened collection
// off the trailing edge, results in place, only faded.
double offset(ShelfContent::DisplayState state, double away, double width) {
    // At a width of 300 and `away` 0.25 the list stands at -75 and an opened collection at 75.
    switch (state) {
        case ShelfContent::DisplayState::list: return -width * away;
        case ShelfContent::DisplayState::opened: return width * away;
        case ShelfContent::DisplayState::results: return 0;
    }
    return 0;
}

void setOpacity(QWidget* widget, double opacity) {
    if (!widget) return;
    // A settled body carries no effect at all, so it is painted directly instead of through an
    // offscreen picture. Qt deletes the effect it replaces.
    if (opacity >= 1) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    // Should a spring's progress pass 1, say 1.02, the leaving body would be asked for -0.02; the
    // clamp makes that 0.
    effect->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

void dismiss(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    // Later: the body may hold the widget whose event is running now.
    widget->deleteLater();
}

// The result points into the given vector, so it holds only while that vector is left alone. It is
// null both when nothing is opened and when the opened id is no longer among the collections.
const ShelfCollection* findOpened(const std::vector<ShelfCollection>& collections, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    auto found = std::find_if(collections.begin(), collections.end(),
                              [&](const ShelfCollection& collection) { return collection.id() == *id; });
    return found == collections.end() ? nullptr : &*found;
}

}  // namespace

// One change of body under way; transition_ is null when the body is at rest. The bodies are held
// by QPointer, so one destroyed midway reads as null and layoutBodies skips it.
struct ShelfContent::Transition {
    QPointer<QWidget> leaving;
    QPointer<QWidget> coming;
    DisplayState from;
    DisplayState to;
    double start;
    std::optional<SpringCurve> spring;  // else the ease-out fade
    std::optional<MainLoop::TimerID> timer;

    double duration() const { return spring ? spring->duration() : kFadeDuration; }
    double progress(double now) const {
        const double elapsed = now - start;
        // The end is exactly 1, whatever the curve gives there. Before it, a fade 0.075 s old is
        // halfway through its 0.15 s and feeds 0.5 to the easing curve.
        if (elapsed >= duration()) return 1;
        if (spring) return spring->value(elapsed);
        return TimingFunction::named(TimingFunction::Name::easeOut)->evaluate(std::clamp(elapsed / kFadeDuration, 0.0, 1.0));
    }
};

// The member initializers matter here: rebuildTask_ takes its loop from services_, which is
// declared before it, and self_ already exists when the body copies it into weak references.
ShelfContent::ShelfContent(const ShelfViewServices& services, std::shared_ptr<BoardController> board, QWidget* parent)
    : QWidget(parent), services_(services), board_(board) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(kSpacing);
    searchField_ = new ShelfSearchField(*services_.shelf, this);
    layout->addWidget(searchField_);
    backBar_ = new ShelfBackBar(this);
    backBar_->hide();
    layout->addWidget(backBar_);
    stage_ = new Stage(this, [this] { layoutBodies(); });
    layout->addWidget(stage_, 1);

    std::weak_ptr<ShelfContent*> weak = self_;
    QObject::connect(searchField_->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text.toStdString();
        scheduleRebuild();
    });
    QObject::connect(backBar_, &QAbstractButton::clicked, this, [this] { back(); });

    // Read before observing, so that the first change is compared with the Shelf's real
    // visibility.
    wasVisible_ = services_.shelf->isVisible();
    shelfObservation_ = services_.shelf->observeChanges([weak] {
        if (auto self = weak.lock()) (*self)->shelfChanged();
    });
    observeBoard();
    // Built directly instead of through the scheduled task, which would put it off while the
    // widget is hidden; body_ is therefore set once construction ends.
    rebuild();
}

ShelfContent::~ShelfContent() {
    if (transition_ && transition_->timer) services_.loop->cancel(*transition_->timer);
}

QLineEdit* ShelfContent::searchEdit() const { return searchField_->edit(); }

void ShelfContent::setBoard(std::shared_ptr<BoardController> board) {
    // The same board again keeps its observations and costs no rebuild. The board is held weakly,
    // so this widget does not keep a closed one alive.
    if (board_.lock() == board) return;
    board_ = board;
    observeBoard();
    scheduleRebuild();
}

// Every published change the collections read: sources, the file table
// (scans and the file set), groups and anything inside them, the Inbox.
void ShelfContent::observeBoard() {
    boardObservations_.clear();
    auto board = board_.lock();
    if (!board) return;
    std::weak_ptr<ShelfContent*> weak = self_;
    // Generic, because the published values differ in type. The value itself is ignored: rebuild
    // reads the board afresh.
    auto changed = [weak](const auto&) {
        if (auto self = weak.lock()) (*self)->scheduleRebuild();
    };
    boardObservations_.push_back(board->record.observe(changed));
    boardObservations_.push_back(board->groupsRevision.observe(changed));
    boardObservations_.push_back(board->fileSetRevision.observe(changed));
    boardObservations_.push_back(board->inboxCount.observe(changed));
    boardObservations_.push_back(board->scanStatus.observe(changed));
    boardObservations_.push_back(board->isEmpty.observe(changed));
}

void ShelfContent::shelfChanged() {
    const bool visible = services_.shelf->isVisible();
    // Acts on the step from visible to hidden, not on every change reported while hidden.
    if (wasVisible_ && !visible) {
        // A Shelf shown again starts at the list with an empty field.
        openID_.reset();
        searchEdit()->clear();
        query_.clear();
    }
    wasVisible_ = visible;
    searchField_->update(services_.shelf->isPinnedOpen());
    scheduleRebuild();
}

// The id is not checked here. One that matches no collection leaves the list showing, as rebuild
// then finds nothing opened.
void ShelfContent::open(const std::string& id) {
    openID_ = id;
    scheduleRebuild();
}

void ShelfContent::back() {
    openID_.reset();
    scheduleRebuild();
}

void ShelfContent::scheduleRebuild() { rebuildTask_.request(); }

QString ShelfContent::noMatchesText(const std::string& query) {
    return QString::fromUtf8(ShelfTexts::kNoMatchesBefore) + QString::fromStdString(query) +
           QString::fromUtf8(ShelfTexts::kNoMatchesAfter);
}

void ShelfContent::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Header labels carry a colour taken from the palette when they were made, so a new palette
    // has to be applied to them by hand.
    if (event->type() != QEvent::PaletteChange) return;
    for (QLabel* label : findChildren<QLabel*>(QString::fromLatin1(kHeaderName)))
        ShelfLook::setSecondaryText(*label, palette());
}

// Hidden, the collections would be gathered for nobody: on a big board that
// is a walk over every card after each change.
void ShelfContent::rebuildIfShown() {
    if (isVisible()) return rebuild();
    // The request counts as handled though nothing was built; outOfDate_ carries the work over to
    // showEvent.
    rebuildTask_.markDone();
    outOfDate_ = true;
}

// What the changes made while hidden would have left once their transitions ended.
void ShelfContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!outOfDate_) return;
    rebuild();
    finishTransition();
}

void ShelfContent::rebuild() {
    rebuildTask_.markDone();
    outOfDate_ = false;
    auto board = board_.lock();
    std::vector<ShelfCollection> collections = ShelfCollection::collections(*services_.shelf, board.get());
    // openID_ stays set when its collection is missing, so the collection opens again if it comes
    // back before back() or hiding the Shelf clears the id.
    const ShelfCollection* opened = findOpened(collections, openID_);
    updateTopBar(opened);
    updateEscape(opened != nullptr);

    BodyKey key;
    key.board = board.get();
    // A query takes precedence over an opened collection, and one that trims to nothing counts as
    // no search.
    if (!ShelfSearch::trimmed(query_).empty()) {
        key.state = DisplayState::results;
        key.urls = ShelfSearch::matches(collections, query_, board.get());
        key.emptyText = noMatchesText(query_);
    } else if (opened) {
        key.state = DisplayState::opened;
        key.urls = opened->urls;
        key.emptyText = QString::fromUtf8(opened->kind.which == ShelfCollection::Kind::Case::pinned
                                              ? ShelfTexts::kPinnedEmpty
                                              : ShelfTexts::kNothingHere);
    } else {
        key.state = DisplayState::list;
        key.rows.reserve(collections.size());
        for (const ShelfCollection& collection : collections) {
            // Just the leading URLs enter the key. A change further down that leaves the count
            // alone gives an equal key, and the row is not touched.
            const std::size_t shown = std::min<std::size_t>(collection.urls.size(), ThumbnailStack::kMaxCount);
            key.rows.push_back({collection.id(), collection.title, collection.symbol, collection.urls.size(),
                                {collection.urls.begin(), collection.urls.begin() + static_cast<std::ptrdiff_t>(shown)}});
        }
    }

    const bool searching = key.state == DisplayState::results;
    // Both comparisons are with the previous rebuild, and the new values are stored before the
    // early returns below. Otherwise a change already dealt with could animate some later,
    // unrelated one.
    const bool openChanged = openID_ != shownOpenID_;
    const bool searchChanged = searching != shownSearching_;
    shownOpenID_ = openID_;
    shownSearching_ = searching;
    if (shownKey_ && *shownKey_ == key) return;
    // updateInPlace compares against the old shownKey_, so the new key may replace it only
    // afterwards.
    if (shownKey_ && shownKey_->state == key.state && updateInPlace(key, collections, board)) {
        shownKey_ = std::move(key);
        return;
    }

    const DisplayState from = state_;
    state_ = key.state;
    QWidget* made = key.state == DisplayState::list ? makeList(std::move(collections)) : makeGrid(key, board);
    // Motion is kept for a changed opened id or the start or end of a search. When an opened
    // collection vanishes from the board, openID_ is unchanged and the list simply takes its
    // place.
    const bool animated = shownKey_ && from != key.state && (openChanged || searchChanged);
    shownKey_ = std::move(key);
    showBody(made, from, state_, animated, openChanged);
}

// Exactly one of the search field and the back bar is left visible, and the bar gets its texts
// before it appears.
void ShelfContent::updateTopBar(const ShelfCollection* opened) {
    if (opened) backBar_->setCollection(QString::fromStdString(opened->title), opened->urls.size());
    searchField_->setVisible(!opened);
    backBar_->setVisible(opened != nullptr);
}

// Escape goes back only while there is somewhere to go back from.
void ShelfContent::updateEscape(bool opened) {
    if (opened && !escape_) {
        escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // Window context lets Escape work wherever the focus is in the window, not just inside
        // this widget.
        escape_->setContext(Qt::WindowShortcut);
        QObject::connect(escape_, &QShortcut::activated, this, [this] { back(); });
    } else if (!opened && escape_) {
        // deleteLater leaves the shortcut alive until the event loop runs again; disabled, it no
        // longer takes Escape in the meantime.
        escape_->setEnabled(false);
        escape_->deleteLater();
        escape_ = nullptr;
    }
}

std::vector<QLabel*> ShelfContent::headers() const {
    std::vector<QLabel*> found;
    if (state_ != DisplayState::list || !body_) return found;
    for (QLabel* label : body_->findChildren<QLabel*>(QString::fromLatin1(kHeaderName))) found.push_back(label);
    // Sorted by position, since findChildren promises no order from top to bottom.
    std::sort(found.begin(), found.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    return found;
}

// The same rows, or a grid again, take their new state in place: the scroll
// position, hovers and thumbnails stay.
bool ShelfContent::updateInPlace(const BodyKey& key, std::vector<ShelfCollection>& collections,
                                 const std::shared_ptr<BoardController>& board) {
    if (key.state != DisplayState::list) {
        auto* grid = dynamic_cast<ShelfGrid*>(body_);
        if (!grid) return false;
        grid->setPaths(key.urls, board);
        grid->setEmptyText(key.emptyText);
        return true;
    }
    // Rows are reused only for the same ids in the same order; a and b turned into b and a means a
    // new list. This is checked for every row before any collection is moved from, because after a
    // false return rebuild hands the same vector to makeList.
    if (rows_.size() != key.rows.size()) return false;
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        if (!rows_[index] || key.rows[index].id != shownKey_->rows[index].id) return false;
    }
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        if (key.rows[index] == shownKey_->rows[index]) continue;
        // Index matches index here, as key.rows was filled from collections in order. Unchanged
        // rows were skipped above and keep their state.
        rows_[index]->setCollection(std::move(collections[index]), openAction(key.rows[index].id));
    }
    return true;
}

std::function<void()> ShelfContent::openAction(const std::string& id) {
    std::weak_ptr<ShelfContent*> weak = self_;
    return [weak, id] {
        if (auto self = weak.lock()) (*self)->open(id);
    };
}

QWidget* ShelfContent::makeList(std::vector<ShelfCollection> collections) {
    // The old rows may still be on screen in a leaving body, but from here on rows_ speaks for the
    // new list alone.
    rows_.clear();
    auto* scroll = new QScrollArea(stage_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No scroll bar: the edge fade shows that more rows follow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);

    auto* list = new Column;
    list->setAutoFillBackground(false);
    bool hasFolders = false;
    bool hasGroups = false;
    int gap = 0;  // none above the first entry
    for (ShelfCollection& collection : collections) {
        const char* header = nullptr;
        // std::exchange returns the flag's old value, so a header comes before the first folder
        // and the first group and not before later ones.
        if (collection.kind.which == ShelfCollection::Kind::Case::folder && !std::exchange(hasFolders, true)) {
            header = ShelfTexts::kFoldersHeader;
        } else if (collection.kind.which == ShelfCollection::Kind::Case::group && !std::exchange(hasGroups, true)) {
            header = ShelfTexts::kGroupsHeader;
        }
        if (header) {
            auto* label = new QLabel(list);
            label->setObjectName(QString::fromLatin1(kHeaderName));
            label->setTextFormat(Qt::PlainText);
            label->setText(QString::fromUtf8(header).toUpper());
            label->setFont(ShelfLook::font(*this, kHeaderSize, QFont::DemiBold));
            ShelfLook::setSecondaryText(*label, palette());
            label->setContentsMargins(kHeaderPadding);
            // The header takes the pending gap and leaves none for the row beneath it. Two rows, a
            // header and a row get the gaps 0, 4, 4 and 0.
            list->add(label, std::exchange(gap, 0));
        }
        // Copied out first, because the collection is moved into the row in the same call that
        // needs its id.
        const std::string id = collection.id();
        auto* row = new ShelfRow(std::move(collection), openAction(id), services_, list);
        rows_.emplace_back(row);
        list->add(row, gap);
        gap = kListSpacing;
    }
    scroll->setWidget(list);
    // QScrollArea::setWidget switches the widget's background fill on, so it has to be switched
    // off again after that call.
    list->setAutoFillBackground(false);
    ShelfEdgeFade::install(scroll);
    return scroll;
}

// Opened collections and search results share this one kind of body, which is why updateInPlace
// can feed either to an existing grid.
QWidget* ShelfContent::makeGrid(const BodyKey& key, const std::shared_ptr<BoardController>& board) {
    rows_.clear();
    return new ShelfGrid(key.urls, board, key.emptyText, services_, stage_);
}

void ShelfContent::showBody(QWidget* body, DisplayState from, DisplayState to, bool animated, bool springy) {
    // Runs while body_ is still the old body, which it settles at full opacity. An interrupted
    // transition's leaving body goes too, so no more than two bodies take part in the next one.
    finishTransition();
    QWidget* leaving = body_;
    body_ = body;
    // Sized while hidden, so its rows take one resize each as they show.
    body_->setGeometry(stage_->rect());
    body_->show();
    if (!animated || !leaving) {
        dismiss(leaving);
        layoutBodies();
        return;
    }
    transition_ = std::make_unique<Transition>();
    transition_->leaving = leaving;
    transition_->coming = body_;
    transition_->from = from;
    transition_->to = to;
    // Read once the new body is built and shown, so the time spent making it does not eat into the
    // animation.
    transition_->start = services_.loop->now();
    if (springy) transition_->spring = SpringCurve{kSpringResponse, kSpringDamping};
    // Puts the new body at its starting place now instead of leaving it in its final one until the
    // first tick.
    layoutBodies();
    scheduleTick();
}

bool ShelfContent::isTransitioning() const { return transition_ != nullptr; }

void ShelfContent::finishTransition() {
    if (!transition_) return;
    if (transition_->timer) services_.loop->cancel(*transition_->timer);
    // Copied out because the transition is reset before the widget is dismissed. The reset must
    // also come before layoutBodies, which then puts body_ at rest instead of along the way.
    QPointer<QWidget> leaving = transition_->leaving;
    transition_.reset();
    dismiss(leaving);
    setOpacity(body_, 1);
    layoutBodies();
}

void ShelfContent::scheduleTick() {
    std::weak_ptr<ShelfContent*> weak = self_;
    transition_->timer = services_.loop->schedule(kFrameInterval, [weak] {
        if (auto self = weak.lock()) (*self)->tick();
    });
}

void ShelfContent::tick() {
    if (!transition_) return;
    // This timer has just fired, so its id is dropped before finishTransition could cancel it.
    transition_->timer.reset();
    if (services_.loop->now() - transition_->start >= transition_->duration()) {
        finishTransition();
        return;
    }
    // Places follow the clock, not a count of ticks: a late tick skips ahead and the transition
    // still ends on time.
    layoutBodies();
    scheduleTick();
}

// Each body at its place along the transition, read at the loop's clock.
void ShelfContent::layoutBodies() {
    const QRect place = stage_->rect();
    if (!transition_) {
        if (body_) body_->setGeometry(place);
        return;
    }
    // With a width of 300 and progress 0.25, opening a collection puts the list at -75 and the
    // grid at 225, so their edges meet and they slide as one strip. A resize midway comes through
    // here as well and uses the new width at once.
    const double progress = transition_->progress(services_.loop->now());
    const double width = place.width();
    if (QWidget* coming = transition_->coming) {
        coming->setGeometry(place.translated(qRound(offset(transition_->to, 1 - progress, width)), 0));
        setOpacity(coming, progress);
    }
    if (QWidget* leaving = transition_->leaving) {
        leaving->setGeometry(place.translated(qRound(offset(transition_->from, progress, width)), 0));
        setOpacity(leaving, 1 - progress);
    }
}

}  // namespace tesselwick
