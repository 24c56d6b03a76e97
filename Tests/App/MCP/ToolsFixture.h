/*
 * Builds the boards that the tool tests share and gives them short ways to call a tool. The
 * constructor writes loose cards and regions to the store, lets the model open them, and then
 * forms the groups through the real controller, so ids and frames come from the same code a user's
 * actions would run. call() delivers one answer, answer() and refusal() build on it for calls that
 * must succeed or fail, and the ids kept as members let tests name the seeded cards and groups.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Model/AppModelFixture.h"
#include "App/Model/FakePorts.h"
#include "MCP/TesselwickMCPTools.h"
#include "MCP/ToolTexts.h"

namespace tesselwick::testing {

// Answers with the facts the test gave for a path; other files are not read.
class FakeInfoReader final : public FileInfoReader {
public:
    // Keyed by full path. Tests can add entries through the fixture's reader, which is the same
    // object the model reads from.
    std::map<std::string, FileInfo> files;

    std::optional<FileInfo> readEntry(int, const std::string&, std::string path) const override {
        auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
};

// Two boards in a real database. The open one, "Projects", holds loose cards
// (one whose file facts are not read), an Inbox titled "New files", the groups
// "Photos" (grid), "Drafts" and "drafts", "Screens" in three rows
// (Onboarding, Paywall and the last row, "More") and the protected free group
// "Mixed" with a note, a card and the group "Inner". "Archive" holds one card.
class ToolsFixture : public AppModelFixture {
public:
    static constexpr Date kModified{762800000};  // 2025-03-04 16:53:20 UTC
    // Declared before the model and the tools, so it is destroyed after them and HOME stays
    // replaced for as long as they live.
    ScopedEnvironment home{"HOME", "/home/agent"};
    std::shared_ptr<FakeInfoReader> reader = std::make_shared<FakeInfoReader>();
    std::shared_ptr<FakeCanvas> canvas = std::make_shared<FakeCanvas>();
    BoardRecord projects;
    BoardRecord archive;
    MCPClient claude{"claude-ai", "0.1.0"};

    UUID loose, unread, inbox, inbox1, inbox2, mixed, note, mixedCard, inner, innerCard;
    UUID photos, drafts, draftsLower, screens, onboarding, paywall, lastRow;
    std::vector<UUID> photoCards, screenCards;
    UUID draftCard, draftLowerCard;

    // The tools are made from a reference to this model. Members are destroyed in reverse order,
    // so tools, declared next, lets go of its share first.
    std::unique_ptr<AppModel> model;
    std::shared_ptr<TesselwickMCPTools> tools;

    ToolsFixture() {
        // Has to be in place before makeModel() below, or the model would be built without the
        // fake facts.
        fileInfoReader = reader;
        projects = seedBoard("Projects", 0);
        archive = seedBoard("Archive", 1);
        seedProjects();
        std::vector<CanvasItem> old{file("/home/agent/Archive/old.txt", 0, 0)};
        // Both boards are filled before the model exists, so it finds the cards in the store when
        // it opens "Projects".
        openStore()->saveItems(archive.id, old, {});
        model = makeModel();
        tools = TesselwickMCPTools::make(*model, loop);
        board()->setCanvas(canvas);
        groupProjects();
        // Writes the groups out now, so that no save left over from the setup happens during a
        // test. The clear that follows does the same for the canvas calls the setup caused.
        board()->flushSave();
        canvas->calls.clear();
    }

    // Null when no board is open. The helpers below don't check for that, so they need an open
    // board.
    std::shared_ptr<BoardController> board() const { return model->current.get(); }
    // Refers into the controller, which the temporary pointer does not keep alive: the reference
    // is good only while the model holds this board open.
    const BoardDocument& document() const { return board()->document(); }
    std::string fingerprint() const { return BoardDocument::fingerprint(document().arrangement()); }
    std::size_t snapshotCount() const { return model->store()->snapshots(board()->record.get().id).size(); }
    std::optional<BoardSnapshot> newestSnapshot() const {
        auto all = model->store()->snapshots(board()->record.get().id);
        if (all.empty()) return std::nullopt;
        return all.front();
    }
    // The card must be on the open board and must be a file; both lookups are dereferenced
    // unchecked.
    std::string path(const UUID& card) const { return *document().find(card)->path; }

    // The call's answer; none when the name is no tool.
    std::optional<MCPToolResult> call(const std::string& name, const std::string& arguments = "{}",
                                      std::optional<MCPClient> client = std::nullopt) {
        // Two layers: the outer one is empty until the callback runs, the inner one is empty when
        // the name is no tool.
        std::optional<std::optional<MCPToolResult>> answer;
        JSONValue decoded = JSONValue::decode(arguments);
        tools->call(name, *decoded.objectValue(), client.value_or(claude),
                    [&answer](std::optional<MCPToolResult> result) { answer = std::move(result); });
        // Runs the loop once and leaves the workers alone, so this suits tools that answer at
        // once. One that waits for background work ends in the exception below.
        loop->runPending();
        if (!answer) throw std::runtime_error("no answer to " + name);
        return *answer;
    }
    // The JSON answer of a call that must succeed.
    JSONValue answer(const std::string& name, const std::string& arguments = "{}") {
        std::optional<MCPToolResult> result = call(name, arguments);
        if (!result) throw std::runtime_error(name + " is no tool");
        if (result->isError) throw std::runtime_error(name + " failed: " + result->text);
        return JSONValue::decode(result->text);
    }
    // The message of a call that must fail.
    std::string refusal(const std::string& name, const std::string& arguments = "{}") {
        std::optional<MCPToolResult> result = call(name, arguments);
        // Returns a marked text instead of throwing, so a failed comparison in the test shows what
        // the tool answered.
        if (!result || !result->isError) return "(no refusal: " + (result ? result->text : "no tool") + ")";
        return result->text;
    }

    static std::string quotedJSON(const std::string& text) { return JSONValue(text).encoded(); }
    static std::string idsJSON(const std::vector<UUID>& ids) {
        JSONValue::Array texts;
        for (const UUID& id : ids) texts.emplace_back(id.text());
        return JSONValue(texts).encoded();
    }

private:
    // Makes the card and, if a category is given, registers matching facts with the reader.
    // Passing nullopt as the category leaves the path unknown, which is how the unread card comes
    // about.
    CanvasItem file(const std::string& path, double x, double y, std::optional<UUID> parent = std::nullopt,
                    std::optional<FileCategory> category = FileCategory::text) {
        CanvasItem card = CanvasItem::file(path, {x, y}, CanvasItem::fileCardSize);
        card.parentID = parent;
        if (category) {
            FileInfo info;
            info.path = path;
            info.name = path.substr(path.rfind('/') + 1);
            info.category = *category;
            // Grows with the number of files registered so far, so sizes differ: notes.txt gets
            // 1000, unread.bin registers nothing, and i1.png gets 1001.
            info.size = 1000 + static_cast<std::int64_t>(reader->files.size());
            info.modified = kModified;
            reader->files[path] = info;
        }
        return card;
    }
    static CanvasItem region(const std::string& title, Rect frame, std::optional<UUID> parent = std::nullopt) {
        CanvasItem item = CanvasItem::region(title, frame, CanvasColor::green);
        item.parentID = parent;
        return item;
    }

    void seedProjects() {
        std::vector<CanvasItem> items;
        // Returns the id so that a later card can name its parent; a region therefore has to be
        // added before its children.
        auto add = [&items](CanvasItem item) {
            items.push_back(item);
            return item.id;
        };
        loose = add(file("/home/agent/Loose/notes.txt", 0, 0));
        unread = add(file("/home/agent/Loose/unread.bin", 220, 0, std::nullopt, std::nullopt));
        CanvasItem box = region("New files", Rect(-800, 0, 480, 560));
        box.role = RegionRole::inbox;
        box.isGenerated = true;
        inbox = add(box);
        // Frames are in board coordinates, not relative to the parent: x -768, y 72 is 32 and 72
        // in from the box's corner at -800, 0.
        inbox1 = add(file("/home/agent/New/i1.png", -768, 72, inbox, FileCategory::image));
        inbox2 = add(file("/home/agent/New/i2.pdf", -548, 72, inbox, FileCategory::pdf));
        CanvasItem free = region("Mixed", Rect(0, 2000, 1000, 700));
        free.excludesAISorting = true;
        mixed = add(free);
        CanvasItem sticky;
        // This item is built by hand and not by a factory function, so it sets its own id, kind
        // and frame.
        sticky.id = UUID::random();
        sticky.kind = ItemKind::note;
        sticky.frame = Rect(32, 2072, 150, 150);
        sticky.parentID = mixed;
        sticky.text = "Remember";
        note = add(sticky);
        mixedCard = add(file("/home/agent/Mixed/m1.txt", 232, 2072, mixed));
        inner = add(region("Inner", Rect(500, 2072, 400, 400), mixed));
        innerCard = add(file("/home/agent/Mixed/Inner/n1.txt", 532, 2144, inner));
        // These cards start without a parent, as do the drafts and screens below; groupProjects()
        // puts them into groups. Index i holds file number i + 1, so photoCards[1] is p2.jpg.
        for (int i = 0; i < 3; ++i) {
            photoCards.push_back(add(file("/home/agent/Photos/p" + std::to_string(i + 1) + ".jpg", 220.0 * i, 400,
                                          std::nullopt, FileCategory::image)));
        }
        draftCard = add(file("/home/agent/Drafts/d1.txt", 0, 800));
        draftLowerCard = add(file("/home/agent/Drafts/d2.txt", 220, 800));
        for (int i = 0; i < 4; ++i) {
            screenCards.push_back(add(file("/home/agent/Screens/s" + std::to_string(i + 1) + ".png", 220.0 * i, 1200,
                                           std::nullopt, FileCategory::image)));
        }
        openStore()->saveItems(projects.id, items, {});
    }

    void groupProjects() {
        BoardController& controller = *board();
        // makeGroup returns an optional that is dereferenced at once, so the seeded cards must
        // exist on the open board by now.
        photos = *controller.makeGroup("Photos", photoCards, CanvasColor::yellow, "New Group");
        drafts = *controller.makeGroup("Drafts", {draftCard}, std::nullopt, "New Group");
        draftsLower = *controller.makeGroup("drafts", {draftLowerCard}, std::nullopt, "New Group");
        screens = *controller.makeGroup("Screens", screenCards, CanvasColor::blue, "New Group");
        // Only three of the four cards are placed. s4.png is left over and lands in the last row,
        // which is why three row ids are read below although two rows are named.
        controller.arrangeRows(screens, {{"Onboarding", {screenCards[0], screenCards[1]}}, {"Paywall", {screenCards[2]}}},
                               "Arrange Rows");
        std::vector<UUID> rows = document().rowIDs(screens);
        // at() throws if a row is missing, so a broken setup stops here and not in some later
        // test.
        onboarding = rows.at(0);
        paywall = rows.at(1);
        lastRow = rows.at(2);
    }
};

}  // namespace tesselwick::testing
