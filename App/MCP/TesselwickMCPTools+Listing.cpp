#include <algorithm>
#include <limits>
#include <unordered_map>

#include "Foundation/Characters.h"
#include "Foundation/JSONText.h"
#include "MCP/TesselwickMCPTools.h"
#include "MCP/ToolTexts.h"
#include "Model/AppModel.h"

namespace tesselwick {
namespace {

// Ids compared as two words: the equality of the id's byte array calls
// memcmp, which dominated the lookups below.
struct SameID {
    bool operator()(const UUID& a, const UUID& b) const {
        return __builtin_memcmp(a.bytes().data(), b.bytes().data(), 16) == 0;
    }
};

// What list_groups says of every region, gathered in one pass over the
// items: asking the document region by region looks each child up again, and
// on a large board those lookups were most of the call.
class GroupFacts {
public:
    explicit GroupFacts(const BoardDocument& document) {
        struct Child {
            UUID parent;
            bool isRow;
            bool fitsGrid;
            bool isFile;
        };
        std::vector<Child> children;
        children.reserve(document.items().size());
        for (const auto& [id, item] : document.items()) {
            if (item.kind != ItemKind::file) {
                index_.emplace(id, containers_.size());
                containers_.push_back({&item});
            }
            if (!item.parentID) {
                if (item.kind == ItemKind::file) ++loose_;
                continue;
            }
            children.push_back({*item.parentID, item.kind == ItemKind::region && item.role == RegionRole::row,
                                BoardDocument::fitsGrid(item), item.kind == ItemKind::file});
        }
        for (const Child& child : children) {
            auto found = index_.find(child.parent);
            if (found == index_.end()) continue;
            Container& container = containers_[found->second];
            container.hasRow = container.hasRow || child.isRow;
            container.allFitGrid = container.allFitGrid && child.fitsGrid;
            if (child.isFile) ++container.directFiles;
        }
        countNestedFiles();
    }

    std::vector<const CanvasItem*> regions() const {
        std::vector<const CanvasItem*> regions;
        for (const Container& container : containers_) {
            if (container.item->kind == ItemKind::region) regions.push_back(container.item);
        }
        return regions;
    }
    std::int64_t looseFiles() const { return loose_; }
    std::int64_t files(const UUID& region) const { return at(region).nestedFiles; }
    std::int64_t directFiles(const UUID& region) const { return at(region).directFiles; }
    // Whether the region or one around it is protected from AI sorting, as
    // BoardDocument::isExcludedFromAISorting answers, through the containers.
    bool isProtected(const UUID& region) const {
        std::vector<std::size_t> seen;
        std::optional<std::size_t> current = index_.at(region);
        while (current && std::find(seen.begin(), seen.end(), *current) == seen.end()) {
            seen.push_back(*current);
            const CanvasItem& item = *containers_[*current].item;
            if (item.excludesAISorting.value_or(false)) return true;
            current = indexOf(item.parentID);
        }
        return false;
    }
    std::string_view layout(const CanvasItem& region) const {
        const Container& facts = at(region.id);
        if (region.role == RegionRole::row) return "row";
        if (facts.hasRow) return "rows";
        if (!region.isCollapsed && facts.allFitGrid) return "grid";
        return "free";
    }

private:
    struct Container {
        const CanvasItem* item;
        bool hasRow = false;
        bool allFitGrid = true;
        std::int64_t directFiles = 0;
        std::int64_t nestedFiles = 0;
    };

    const Container& at(const UUID& id) const { return containers_[index_.at(id)]; }
    std::optional<std::size_t> indexOf(const std::optional<UUID>& id) const {
        auto found = id ? index_.find(*id) : index_.end();
        return found == index_.end() ? std::nullopt : std::optional(found->second);
    }

    // A container's files count for it and every container above it, as the
    // items below a group count; a damaged parent cycle counts each once.
    void countNestedFiles() {
        std::vector<std::size_t> above;
        for (const Container& container : containers_) {
            if (container.directFiles == 0) continue;
            above.clear();
            std::optional<std::size_t> current = index_.at(container.item->id);
            while (current && above.size() < static_cast<std::size_t>(BoardDocument::kMaxNestingDepth) &&
                   std::find(above.begin(), above.end(), *current) == above.end()) {
                above.push_back(*current);
                containers_[*current].nestedFiles += container.directFiles;
                current = indexOf(containers_[*current].item->parentID);
            }
        }
    }

    std::vector<Container> containers_;  // every item but file cards, in id order
    std::unordered_map<UUID, std::size_t, std::hash<UUID>, SameID> index_;
    std::int64_t loose_ = 0;
};

// list_groups' answer written straight as JSON text, the bytes the encoder
// writes for the same object (keys in order): on a large board building the
// groups as values first took half the call.
class GroupsAnswer {
public:
    void member(std::string_view key) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += key;
        out_ += "\":";
    }
    void text(std::string_view key, std::string_view value) {
        member(key);
        JSONText::appendString(out_, value);
    }
    void textOrNull(std::string_view key, const std::optional<std::string_view>& value) {
        if (value) return text(key, *value);
        member(key);
        out_ += "null";
    }
    void number(std::string_view key, std::int64_t value) {
        member(key);
        JSONText::appendNumber(out_, JSONNumber::fromInt64(value));
    }
    void boolean(std::string_view key, bool value) {
        member(key);
        out_ += value ? "true" : "false";
    }
    // A member holding an object or array, whose members or elements come next.
    void open(std::string_view key, char bracket) {
        member(key);
        out_ += bracket;
        first_ = true;
    }
    // An object as the next element of an open array.
    void openElement() {
        if (!first_) out_ += ',';
        out_ += '{';
        first_ = true;
    }
    void close(char bracket) {
        out_ += bracket;
        first_ = false;
    }
    // The text, with any byte sequence that is not UTF-8 (a title may hold
    // one) replaced, as JSONValue::jsonString does.
    std::string finish() {
        close('}');
        return isASCII(out_) ? std::move(out_) : validUTF8(out_);
    }

private:
    std::string out_ = "{";
    bool first_ = true;
};

void writeGroup(GroupsAnswer& answer, const CanvasItem& region, const GroupFacts& facts) {
    answer.boolean("collapsed", region.isCollapsed);
    answer.textOrNull("color", region.color ? std::optional(canvasColorText(*region.color)) : std::nullopt);
    answer.number("files", facts.files(region.id));
    answer.text("id", region.id.text());
    answer.text("layout", facts.layout(region));
    answer.text("name", titleOf(region));
    const std::string parent = region.parentID ? region.parentID->text() : std::string();
    answer.textOrNull("parent", region.parentID ? std::optional<std::string_view>(parent) : std::nullopt);
    answer.boolean("protectedFromAISorting", facts.isProtected(region.id));
}

}  // namespace

JSONValue TesselwickMCPTools::listBoards() {
    const std::shared_ptr<BoardController> open = model_.current.get();
    // The stored list then holds the open board's latest record.
    if (open) open->flushSave();
    model_.reloadBoards();
    JSONValue::Array boards;
    for (const BoardRecord& record : model_.boards.get()) {
        JSONValue::Array folders;
        for (const SourceFolder& source : record.sources) folders.emplace_back(source.path);
        boards.push_back(JSONValue::object({
            {"id", record.id.text()},
            {"name", record.name},
            {"open", open && open->record.get().id == record.id},
            {"folders", std::move(folders)},
        }));
    }
    return JSONValue::object({{"boards", std::move(boards)}});
}

JSONValue TesselwickMCPTools::openBoardNamed(const Arguments& arguments) {
    const std::string wanted = arguments.string("board");
    const std::vector<BoardRecord> boards = model_.boards.get();
    std::vector<const BoardRecord*> matches;
    std::optional<UUID> id = UUID::parse(wanted);
    for (const BoardRecord& record : boards) {
        if (id && record.id == *id) matches.push_back(&record);
    }
    if (matches.empty()) {
        for (const BoardRecord& record : boards) {
            if (equalIgnoringCase(record.name, wanted)) matches.push_back(&record);
        }
    }
    if (matches.empty()) throw Failure(ToolTexts::noBoard(wanted));
    if (matches.size() > 1) throw Failure(ToolTexts::severalBoards(wanted));
    const std::string name = matches.front()->name;
    model_.open(matches.front()->id);
    std::shared_ptr<BoardController> board = openBoard();
    return JSONValue::object({
        {"opened", name},
        {"files", static_cast<std::int64_t>(board->document().itemByPath().size())},
        {"note", ToolTexts::openedNote},
    });
}

std::string TesselwickMCPTools::listGroups() {
    std::shared_ptr<BoardController> board = openBoard();
    const BoardDocument& document = board->document();
    const GroupFacts facts(document);
    std::vector<UUID> regions;
    const CanvasItem* inbox = nullptr;
    for (const CanvasItem* region : facts.regions()) {
        if (region->role != RegionRole::inbox) {
            regions.push_back(region->id);
        } else if (!inbox) {
            inbox = region;  // the first in id order, as the document finds it
        }
    }
    sortInBoardOrder(regions, document);

    GroupsAnswer answer;
    answer.text("board", board->record.get().name);
    answer.number("filesOutsideGroups", facts.looseFiles());
    answer.open("groups", '[');
    for (const UUID& id : regions) {
        answer.openElement();
        writeGroup(answer, *document.find(id), facts);
        answer.close('}');
    }
    answer.close(']');
    if (inbox) {
        answer.open("inbox", '{');
        answer.number("files", facts.directFiles(inbox->id));
        answer.text("id", inbox->id.text());
        answer.close('}');
    }
    return answer.finish();
}

JSONValue TesselwickMCPTools::listFiles(const Arguments& arguments) {
    std::shared_ptr<BoardController> board = openBoard();
    const BoardDocument& document = board->document();
    const std::int64_t limit = arguments.integer("limit", 100, {1, 500});
    const std::int64_t offset = arguments.integer("offset", 0, {0, std::numeric_limits<std::int64_t>::max()});

    std::vector<UUID> candidates;
    if (auto group = arguments.optionalString("group")) {
        candidates = document.descendants(resolveGroup(*group, *board, true));
    } else {
        candidates.reserve(document.itemByPath().size());
        for (const auto& [path, id] : document.itemByPath()) candidates.push_back(id);
        // The path index has no order of its own; equal places then keep id order.
        std::sort(candidates.begin(), candidates.end());
    }
    std::optional<FileCategory> kind;
    if (auto text = arguments.optionalString("kind")) kind = fileKind(*text);

    std::vector<UUID> cards;
    for (const UUID& id : candidates) {
        const CanvasItem* item = document.find(id);
        if (!item || item->kind != ItemKind::file) continue;
        if (kind) {
            std::optional<FileInfo> info = board->info(*item);
            if (!info || info->category != *kind) continue;
        }
        cards.push_back(id);
    }
    sortInBoardOrder(cards, document);

    // Both are clamped as 64-bit numbers before they index anything.
    const auto total = static_cast<std::int64_t>(cards.size());
    const std::int64_t first = std::min(offset, total);
    const std::int64_t last = first + std::min(limit, total - first);
    JSONValue::Array files;
    for (std::int64_t i = first; i < last; ++i) files.push_back(describe(cards[static_cast<std::size_t>(i)], *board));
    return JSONValue::object({
        {"board", board->record.get().name},
        {"total", total},
        {"offset", offset},
        {"files", std::move(files)},
    });
}

}  // namespace tesselwick
