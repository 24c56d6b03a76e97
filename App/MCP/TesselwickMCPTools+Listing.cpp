/*
 * Answers questions about boards, groups and files, and opens a board by id or name. listBoards
 * and openBoardNamed work on the model's list of boards, while listGroups and listFiles read the
 * document of whichever board is open, so a successful openBoardNamed decides what they show next.
 * listGroups writes its JSON text directly through a JSONTextWriter; the others build a JSONValue.
 * Groups and files are both put in board order before they are listed.
 */
#include <algorithm>
#include <limits>

#include "MCP/GroupFacts.h"
#include "MCP/JSONTextWriter.h"
#include "MCP/TesselwickMCPTools.h"
#include "MCP/ToolTexts.h"
#include "Model/AppModel.h"

namespace tesselwick {
namespace {

// The keys are written in alphabetical order, as they are in listGroups.
void writeGroup(JSONTextWriter& answer, const CanvasItem& region, const GroupFacts& facts) {
    answer.boolean("collapsed", region.isCollapsed);
    answer.textOrNull("color", region.color ? std::optional(canvasColorText(*region.color)) : std::nullopt);
    answer.number("files", facts.files(region.id));
    answer.text("id", region.id.text());
    answer.text("layout", facts.layout(region));
    answer.text("name", titleOf(region));
    // Gives the string_view below a string to point into for the length of the call. The view is
    // passed only when there is a parent, so a top-level group gets null and not an empty text.
    const std::string parent = region.parentID ? region.parentID->text() : std::string();
    answer.textOrNull("parent", region.parentID ? std::optional<std::string_view>(parent) : std::nullopt);
    answer.boolean("protectedFromAISorting", facts.isProtected(region.id));
}

}  // namespace

JSONValue TesselwickMCPTools::listBoards() {
    // May be null: the boards are then still listed, each with "open" false.
    const std::shared_ptr<BoardController> open = model_.current.get();
    // The stored list then holds the open board's latest record.
    if (open) open->flushSave();
    // Must come after flushSave, or the list would be read without the open board's last changes.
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
    // A copy, so the pointers in `matches` stay valid even if opening a board changes the model's
    // list. Nothing may be added to it once they are taken.
    const std::vector<BoardRecord> boards = model_.boards.get();
    std::vector<const BoardRecord*> matches;
    std::optional<UUID> id = UUID::parse(wanted);
    for (const BoardRecord& record : boards) {
        if (id && record.id == *id) matches.push_back(&record);
    }
    // Names are tried only when no id matched, so an id wins over a board that has the same text
    // as its name.
    if (matches.empty()) {
        for (const BoardRecord& record : boards) {
            if (equalIgnoringCase(record.name, wanted)) matches.push_back(&record);
        }
    }
    if (matches.empty()) throw Failure(ToolTexts::noBoard(wanted));
    // Names are compared without regard to case, so "TRIP" matches both "Trip" and "trip" and is
    // refused instead of picking one.
    if (matches.size() > 1) throw Failure(ToolTexts::severalBoards(wanted));
    const std::string name = matches.front()->name;
    model_.open(matches.front()->id);
    // Fetched only after the switch, so that the count of files is the newly opened board's.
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
        // Inbox regions never join the groups. The first is reported by itself below, and a
        // further one would appear in neither place.
        if (region->role != RegionRole::inbox) {
            regions.push_back(region->id);
        } else if (!inbox) {
            inbox = region;  // the first in id order, as the document finds it
        }
    }
    sortInBoardOrder(regions, document);

    JSONTextWriter answer;
    answer.text("board", board->record.get().name);
    answer.number("filesOutsideGroups", facts.looseFiles());
    answer.open("groups", '[');
    for (const UUID& id : regions) {
        answer.openElement();
        writeGroup(answer, *document.find(id), facts);
        answer.close('}');
    }
    answer.close(']');
    // Without an Inbox the key is left out altogether, not written as null.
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
    // Up to 500 files in one answer, 100 unless asked otherwise; a caller reaches the rest by
    // raising the offset.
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
        // Whatever isn't a file goes before the paging, so that it counts neither in the total nor
        // towards the offset.
        if (!item || item->kind != ItemKind::file) continue;
        if (kind) {
            std::optional<FileInfo> info = board->info(*item);
            // A file whose info can't be had matches no kind: it is listed without the filter and
            // left out with it.
            if (!info || info->category != *kind) continue;
        }
        cards.push_back(id);
    }
    // Sorted before the page is cut, so that successive offsets walk through one order while the
    // board stays unchanged.
    sortInBoardOrder(cards, document);

    // Both are clamped as 64-bit numbers before they index anything.
    const auto total = static_cast<std::int64_t>(cards.size());
    const std::int64_t first = std::min(offset, total);
    // Of 230 files, offset 200 and limit 100 give 200 to 230; offset 900 gives first and last 230,
    // an empty page. Adding offset and limit directly could overflow, as the offset may be as
    // large as the type allows.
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
