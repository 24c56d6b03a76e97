/*
 * Builds the four sidebar sections of a board and keeps their rows matching its state. Each
 * observed value leads to the refresh of the sections that depend on it; a refresh turns the
 * board's current state into row configs, and syncRows fits the existing widgets to them. Clicks
 * go the other way: an action locks the weakly held board and calls the controller. Type and tag
 * rows toggle parts of the board's one filter, so a filter change refreshes both sections, reusing
 * the cached file counts.
 */
#include "Views/BoardSections.h"

#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "Layout/PathComponents.h"
#include "Model/BoardController.h"
#include "Model/Workspace.h"
#include "Views/FileCategorySymbol.h"
#include "Views/SidebarSection.h"
#include "Views/SidebarTexts.h"

namespace tesselwick {

namespace {

// The sections' places in the opening animation.
constexpr int kFoldersReveal = 2;
constexpr int kGroupsReveal = 3;
constexpr int kTypesReveal = 4;
// Shares its place with Types, so the two sections are revealed with the same index.
constexpr int kTagsReveal = 4;

const QColor kAccessWarning(255, 149, 0);

// A group without a colour of its own gets a blue dot.
QColor dotColor(const std::optional<CanvasColor>& color) {
    const RGBColor rgb = canvasColorRGB(color.value_or(CanvasColor::blue));
    return QColor::fromRgbF(static_cast<float>(rgb.red), static_cast<float>(rgb.green), static_cast<float>(rgb.blue));
}

SidebarRow::Config row(std::string title, std::string symbol, std::function<void()> action) {
    SidebarRow::Config config;
    config.title = std::move(title);
    config.symbol = std::move(symbol);
    config.action = std::move(action);
    return config;
}

}  // namespace

BoardSections::BoardSections(const std::shared_ptr<BoardController>& board, Services services, QWidget* parent)
    : QWidget(parent), board_(board), services_(std::move(services)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The sidebar's own spacing between its parts.
    column->setSpacing(15);
    // The order of these calls is the order of the sections down the sidebar.
    folders_ = addSection(SidebarTexts::kFolders, kFoldersReveal);
    groups_ = addSection(SidebarTexts::kGroups, kGroupsReveal);
    types_ = addSection(SidebarTexts::kTypes, kTypesReveal);
    tags_ = addSection(SidebarTexts::kTags, kTagsReveal);

    SidebarRow::Config add = row(SidebarTexts::kAddFolder, "plus", [this] {
        if (services_.addFolder) services_.addFolder(board_);
    });
    add.muted = true;
    addFolderRow_ = new SidebarRow(std::move(add), folders_->content());
    // This row is not in folderRows_. syncRows inserts folder rows by index from 0, so this one is
    // pushed along and stays last: with two folders they take places 0 and 1.
    folders_->rows()->addWidget(addFolderRow_);

    observations_.push_back(board->record.observe([this](const auto&) { refreshFolders(); }));
    observations_.push_back(board->needsAccess.observe([this](const auto&) { refreshFolders(); }));
    observations_.push_back(board->groupsRevision.observe([this](const auto&) { refreshGroups(); }));
    observations_.push_back(board->fileSetRevision.observe([this](const auto&) { refreshTypes(true); }));
    observations_.push_back(board->availableTags.observe([this](const auto&) { refreshTags(); }));
    // The file set is unchanged here, so the types keep their counts and only their selection is
    // worked out again.
    observations_.push_back(board->filter.observe([this](const auto&) {
        refreshTypes(false);
        refreshTags();
    }));
    refresh();
}

void BoardSections::refresh() {
    refreshFolders();
    refreshGroups();
    refreshTypes(true);
    refreshTags();
}

SidebarSection* BoardSections::addSection(const char* title, int revealIndex) {
    auto* section = new SidebarSection(title, services_.defaults, services_.loop, this);
    layout()->addWidget(section);
    // The section is already in the layout when the reveal gets it; without a reveal service it
    // simply shows.
    if (services_.introReveal) services_.introReveal(section, revealIndex);
    return section;
}

// Rows are reused in place; extra ones go at the next turn of the event loop,
// so a row may remove itself from its own click.
void BoardSections::syncRows(SidebarSection* section, std::vector<SidebarRow*>& rows,
                             std::vector<SidebarRow::Config> configs) {
    while (rows.size() > configs.size()) {
        SidebarRow* extra = rows.back();
        rows.pop_back();
        extra->hide();
        extra->deleteLater();
    }
    // After the trimming above there are at most as many rows as configs, so each index either
    // updates a row or appends one. At the end rows[i] shows configs[i], which refreshFolders
    // relies on.
    for (std::size_t i = 0; i < configs.size(); ++i) {
        if (i < rows.size()) {
            rows[i]->setConfig(std::move(configs[i]));
            continue;
        }
        auto* added = new SidebarRow(std::move(configs[i]), section->content());
        // The index counts live rows only. Hidden rows awaiting deletion, and the add-folder row,
        // come after this place and are pushed further down.
        section->rows()->insertWidget(static_cast<int>(i), added);
        rows.push_back(added);
    }
}

BoardSections::Counts BoardSections::counts(const BoardController& board) {
    Counts counts;
    // Files that have info but no card are left out: five known files of which three have cards
    // add up to 3.
    const auto& cards = board.document().itemByPath();
    for (const auto& [path, info] : board.infoByPath())
        if (cards.contains(path)) ++counts[info->category];
    return counts;
}

std::optional<UUID> BoardSections::folderRegion(const BoardDocument& document, const UUID& sourceID) {
    const CanvasItem* first = nullptr;
    // Tops are rounded so that regions nearly level count as one line, read from left to right. A
    // region at y 99.8, x 500 and one at y 100.2, x 40 both round to 100, so the second comes
    // first though it lies slightly lower. The id text settles exact ties, making the result
    // independent of the order in which the items are visited.
    auto place = [](const CanvasItem& item) {
        return std::tuple(std::round(item.frame.minY()), item.frame.minX(), item.id.text());
    };
    for (const auto& [id, item] : document.items()) {
        if (item.kind != ItemKind::region || item.sourceID != sourceID) continue;
        if (!first || place(item) < place(*first)) first = &item;
    }
    return first ? std::optional(first->id) : std::nullopt;
}

void BoardSections::showFolder(BoardController& board, const SourceFolder& folder) {
    if (auto region = folderRegion(board.document(), folder.id)) board.showGroup(*region);
}

QString BoardSections::folderTooltip(const SourceFolder& folder, bool needsAccess) {
    if (needsAccess) return SidebarTexts::kNeedsAccessHelp;
    // Qt takes a tooltip that looks like markup for rich text: the path is
    // escaped inside a paragraph that keeps its characters as they are.
    return "<p style='white-space:pre'>" + QString::fromStdString(folder.path).toHtmlEscaped() + "</p>";
}

void BoardSections::refreshFolders() {
    // Once the board is gone a refresh does nothing and the rows stay as they were.
    auto board = board_.lock();
    if (!board) return;
    const auto& sources = board->record.get().sources;
    std::vector<SidebarRow::Config> configs;
    for (const SourceFolder& folder : sources) {
        const bool locked = board->needsAccess.get().contains(folder.id);
        // The action keeps copies of the folder and its access state, since the source list may
        // change before the click. A change of either value runs this refresh again and gives the
        // row a new action.
        SidebarRow::Config config =
            row(lastPathComponent(folder.path), locked ? "exclamationmark.triangle" : "folder",
                [weak = board_, folder, locked] {
                    auto live = weak.lock();
                    if (!live) return;
                    if (locked)
                        live->grantAccess(folder.id);
                    else
                        showFolder(*live, folder);
                });
        if (locked) config.tint = kAccessWarning;
        configs.push_back(std::move(config));
    }
    // Remembered because only rows created by this sync need the menu connection below; connecting
    // a reused row again would open its menu twice. Growing from 3 rows to 5 connects rows 3 and
    // 4, and shrinking connects none.
    const std::size_t before = folderRows_.size();
    syncRows(folders_, folderRows_, std::move(configs));
    for (std::size_t i = 0; i < sources.size(); ++i)
        folderRows_[i]->setToolTip(folderTooltip(sources[i], board->needsAccess.get().contains(sources[i].id)));
    for (std::size_t i = before; i < folderRows_.size(); ++i) {
        SidebarRow* added = folderRows_[i];
        added->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(added, &QWidget::customContextMenuRequested, this, [this, added](QPoint at) { showFolderMenu(added, at); });
    }
}

void BoardSections::showFolderMenu(SidebarRow* row, QPoint at) {
    auto board = board_.lock();
    if (!board) return;
    // The folder is looked up by the row's present position, as a reused row may show another
    // folder than when it was connected. A row already dropped but not yet deleted is not found
    // and opens no menu.
    auto found = std::find(folderRows_.begin(), folderRows_.end(), row);
    const auto& sources = board->record.get().sources;
    const auto index = static_cast<std::size_t>(found - folderRows_.begin());
    if (found == folderRows_.end() || index >= sources.size()) return;
    QMenu* menu = folderMenu(sources[index], row);
    // popup() returns at once, so the menu has to delete itself; otherwise each request would
    // leave one more under the row.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(row->mapToGlobal(at));
}

// May be null when neither the services nor the board supplies one; the reveal action checks for
// that.
std::shared_ptr<Workspace> BoardSections::workspace() const {
    if (services_.workspace) return services_.workspace;
    auto board = board_.lock();
    return board ? board->services().workspace : nullptr;
}

QMenu* BoardSections::folderMenu(const SourceFolder& folder, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const UUID id = folder.id;
    QAction* subfolders = menu->addAction(SidebarTexts::kIncludeSubfolders);
    subfolders->setCheckable(true);
    // Set before the connection below, so showing the present state does not count as a toggle and
    // write to the board.
    subfolders->setChecked(folder.includeSubfolders);
    connect(subfolders, &QAction::toggled, menu, [weak = board_, id](bool on) {
        if (auto live = weak.lock()) live->setIncludeSubfolders(id, on);
    });
    // The workspace and path are fixed when the menu is built, so this action does not need the
    // board to be alive later.
    connect(menu->addAction(SidebarTexts::kRevealInFileManager), &QAction::triggered, menu,
            [workspace = workspace(), path = folder.path] {
                if (workspace) workspace->reveal({path});
            });
    connect(menu->addAction(SidebarTexts::kGrantAccessAgain), &QAction::triggered, menu, [weak = board_, id] {
        if (auto live = weak.lock()) live->grantAccess(id);
    });
    menu->addSeparator();
    // At once and without asking; the files on disk stay.
    connect(menu->addAction(SidebarTexts::kRemoveFromBoard), &QAction::triggered, menu, [weak = board_, id] {
        if (auto live = weak.lock()) live->removeSource(id);
    });
    return menu;
}

void BoardSections::refreshGroups() {
    auto board = board_.lock();
    if (!board) return;
    std::vector<SidebarRow::Config> configs;
    for (const CanvasItem& group : board->groups()) {
        // A missing text and an empty one both show as untitled. The action keeps just the id, not
        // a copy of the group.
        SidebarRow::Config config =
            row(group.text && !group.text->empty() ? *group.text : SidebarTexts::kUntitled, "circle",
                [weak = board_, id = group.id] {
                    if (auto live = weak.lock()) live->showGroup(id);
                });
        config.dot = dotColor(group.color);
        configs.push_back(std::move(config));
    }
    // Read before the next line moves configs away.
    groups_->setVisible(!configs.empty());
    syncRows(groups_, groupRows_, std::move(configs));
}

void BoardSections::refreshTypes(bool recount) {
    auto board = board_.lock();
    if (!board) return;
    if (recount) counts_ = counts(*board);
    const std::set<FileCategory>& chosen = board->filter.get().categories;
    std::vector<SidebarRow::Config> configs;
    for (const auto& [category, count] : counts_) {
        // Marked only when it is the sole chosen category. With two categories in the filter
        // neither row is marked, and clicking one narrows the filter to that one.
        const bool selected = chosen.size() == 1 && chosen.contains(category);
        SidebarRow::Config config =
            row(std::string(displayName(category)), std::string(sidebarSymbol(category)),
                [weak = board_, category = category, selected] {
                    auto live = weak.lock();
                    if (!live) return;
                    // Starts from the filter as it is at the click and replaces just the
                    // categories, so a chosen tag is kept. Clicking the marked row clears the
                    // categories again.
                    SearchFilter filter = live->filter.get();
                    filter.categories = selected ? std::set<FileCategory>{} : std::set<FileCategory>{category};
                    live->setFilter(std::move(filter));
                });
        config.selected = selected;
        config.count = count;
        configs.push_back(std::move(config));
    }
    types_->setVisible(!configs.empty());
    syncRows(types_, typeRows_, std::move(configs));
}

void BoardSections::refreshTags() {
    auto board = board_.lock();
    if (!board) return;
    const std::optional<std::string>& chosen = board->filter.get().tag;
    std::vector<SidebarRow::Config> configs;
    for (const std::string& tag : board->availableTags.get()) {
        // With no tag chosen the optional is empty and equals no string, so no row is marked.
        const bool selected = chosen == tag;
        SidebarRow::Config config = row(tag, "tag", [weak = board_, tag, selected] {
            auto live = weak.lock();
            if (!live) return;
            // Changes the tag alone and keeps the chosen categories; a second click on the marked
            // tag removes it.
            SearchFilter filter = live->filter.get();
            filter.tag = selected ? std::nullopt : std::optional(tag);
            live->setFilter(std::move(filter));
        });
        config.selected = selected;
        configs.push_back(std::move(config));
    }
    tags_->setVisible(!configs.empty());
    syncRows(tags_, tagRows_, std::move(configs));
}

}  // namespace tesselwick
