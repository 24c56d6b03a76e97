/*
 * Turns an agent's loosely typed arguments into values the board tools can use, and cards back
 * into JSON. The Arguments readers all go through member; those for required values throw
 * ArgumentError when nothing usable is found. The resolvers then lead from text to card, trying an
 * id before a path or title, and refuse with a ToolFailure worded for the agent. Titles, kinds and
 * colours are compared through folded, so that letter case doesn't matter.
 */
#include "MCP/ToolArguments.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "Foundation/CaseFolding.h"
#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"
#include "Foundation/TextTrimming.h"
#include "Foundation/UTF8.h"
#include "MCP/ToolTexts.h"
#include "Model/BoardController.h"

namespace tesselwick {
namespace {

// Texts beyond the limit are dropped without a sign: seven missing files with a limit of 5 give
// five names and four commas.
std::string joined(const std::vector<std::string>& texts, std::size_t limit) {
    std::string result;
    for (std::size_t i = 0; i < texts.size() && i < limit; ++i) {
        if (i > 0) result += ", ";
        result += texts[i];
    }
    return result;
}

// Case folding for comparisons; ASCII text folds to its lower case.
std::string folded(std::string_view text) { return isASCII(text) ? lowercased(text) : caseFolded(text, false); }

std::string expandingTilde(const std::string& text) {
    // Just "~" alone or a leading "~/" is expanded. With HOME set to /home/me, "~/a.txt" becomes
    // "/home/me/a.txt", while "~other/a.txt" stays as it is.
    if (text.empty() || text[0] != '~' || (text.size() > 1 && text[1] != '/')) return text;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return text;
    return std::string(home) + text.substr(1);
}

std::optional<UUID> fileCard(const std::string& text, const BoardDocument& document) {
    // An id that names no file card, such as a group's, is not refused at once: the text goes on
    // to be tried as a path.
    if (auto id = UUID::parse(text)) {
        const CanvasItem* item = document.find(*id);
        if (item && item->kind == ItemKind::file) return id;
    }
    const auto& byPath = document.itemByPath();
    auto found = byPath.find(standardizedPath(expandingTilde(text)));
    if (found == byPath.end()) return std::nullopt;
    return found->second;
}

// Accepts null, so the result of find can be passed in unchecked.
bool isRegion(const CanvasItem* item) { return item && item->kind == ItemKind::region; }

bool isUnsafeInName(UChar32 scalar) {
    // Bidirectional controls would change the order in which the rest of a label is displayed;
    // control characters include line breaks.
    return u_charType(scalar) == U_CONTROL_CHAR || u_hasBinaryProperty(scalar, UCHAR_BIDI_CONTROL);
}

}  // namespace

const JSONValue* Arguments::member(std::string_view key) const {
    auto found = object_.find(key);
    return found == object_.end() ? nullptr : &found->second;
}

std::string Arguments::string(std::string_view key) const {
    if (auto text = optionalString(key)) return *text;
    throw ArgumentError(ToolTexts::required(key));
}

std::optional<std::string> Arguments::optionalString(std::string_view key) const {
    const JSONValue* value = member(key);
    const std::string* text = value ? value->textValue() : nullptr;
    // Empty counts as absent, so an optional group sent as "" means no group at all.
    if (!text || text->empty()) return std::nullopt;
    return *text;
}

std::vector<std::string> Arguments::strings(std::string_view key) const {
    auto texts = optionalStrings(key);
    // An array without texts, such as [1, 2], arrives as an empty list and is refused like a
    // missing member.
    if (!texts || texts->empty()) throw ArgumentError(ToolTexts::needsAnEntry(key));
    return *texts;
}

std::optional<std::vector<std::string>> Arguments::optionalStrings(std::string_view key) const {
    const JSONValue* value = member(key);
    if (!value) return std::nullopt;
    // Unlike in optionalString, an empty text is kept here and gives a list of one empty entry.
    if (const std::string* text = value->textValue()) return std::vector<std::string>{*text};
    const JSONValue::Array* array = value->arrayValue();
    if (!array) return std::nullopt;
    std::vector<std::string> texts;
    for (const JSONValue& element : *array) {
        if (const std::string* text = element.textValue()) texts.push_back(*text);
    }
    return texts;
}

std::int64_t Arguments::integer(std::string_view key, std::int64_t fallback, Range range) const {
    const JSONValue* value = member(key);
    std::int64_t number = fallback;
    if (value) number = value->intValue().value_or(fallback);
    // The fallback is clamped as well, so it has to lie within the range to be used as given. The
    // low end must not exceed the high one, as std::clamp requires. With {1, 50}, 0 gives 1 and
    // 900 gives 50.
    return std::clamp(number, range.low, range.high);
}

std::vector<UUID> resolveFiles(const std::vector<std::string>& texts, const BoardController& controller) {
    if (texts.empty()) throw ToolFailure(ToolTexts::nameAFile);
    // Counts the texts before duplicates are removed, so 501 mentions of one card are refused too.
    if (texts.size() > kMaxFilesPerCall) throw ToolFailure(ToolTexts::atMost500Files);
    std::vector<UUID> ids;
    std::set<UUID> seen;
    std::vector<std::string> missing;
    for (const std::string& text : texts) {
        std::optional<UUID> card = fileCard(text, controller.document());
        if (!card) {
            // Misses are gathered instead of thrown one by one, so that a single message can name
            // several of them.
            missing.push_back(text);
        } else if (seen.insert(*card).second) {
            // The set catches a card given twice in different forms, say by id and by path; the
            // first mention fixes its place.
            ids.push_back(*card);
        }
    }
    // One miss fails the whole call, so callers never work on part of what was asked. They may
    // also rely on at least one id in the result.
    if (!missing.empty()) throw ToolFailure(ToolTexts::notFiles(joined(missing, kListedMisses)));
    return ids;
}

UUID resolveGroup(const std::string& text, const BoardController& controller, bool allowInbox) {
    const BoardDocument& document = controller.document();
    // An id that belongs to no region is tried as a title next.
    if (auto id = UUID::parse(text)) {
        const CanvasItem* item = document.find(*id);
        if (isRegion(item)) {
            if (!allowInbox && item->role == RegionRole::inbox) throw ToolFailure(ToolTexts::notIntoTheInbox);
            return *id;
        }
    }
    const std::string wanted = folded(text);
    // The word is checked before the titles, so another group titled "Inbox" can be reached only
    // by its id. On a board without an inbox the word is treated as a title like others.
    if (auto inbox = document.inbox(); inbox && wanted == "inbox") {
        if (!allowInbox) throw ToolFailure(ToolTexts::notIntoTheInbox);
        return inbox->id;
    }
    std::vector<UUID> matches;
    // The regions alone, as the controller knows them: a walk over every card would find no more.
    for (const UUID& id : controller.knownGroups()) {
        const CanvasItem* item = document.find(id);
        // The Inbox is skipped whatever its stored text, since matching it by title would get
        // round the allowInbox check above.
        if (!isRegion(item) || item->role == RegionRole::inbox) continue;
        if (folded(item->text.value_or("")) == wanted) matches.push_back(id);
    }
    // Titles that differ only in letter case, such as "Invoices" and "invoices", both match.
    // Neither is picked for the agent, which can use an id instead.
    if (matches.size() > 1) throw ToolFailure(ToolTexts::severalGroups(text));
    if (matches.empty()) throw ToolFailure(ToolTexts::noGroup(text));
    return matches.front();
}

JSONValue describe(const UUID& id, const BoardController& controller) {
    const BoardDocument& document = controller.document();
    const CanvasItem* item = document.find(id);
    if (!item) return JSONValue::object({{"id", id.text()}});
    std::optional<FileInfo> info = controller.info(*item);
    // Without file info the name is the last part of the path, so "/a/b/c.pdf" gives "c.pdf"; a
    // card with neither keeps an empty name.
    std::string name;
    if (info) {
        name = info->name;
    } else if (item->path) {
        auto slash = item->path->rfind('/');
        name = slash == std::string::npos ? *item->path : item->path->substr(slash + 1);
    }
    JSONValue::Object object{
        {"id", id.text()},
        {"name", name},
        {"path", item->path},
        {"kind", info ? JSONValue(text(info->category)) : JSONValue()},
        {"modified", info ? JSONValue(info->modified) : JSONValue()},
    };
    // Without info, "bytes" is left out, while "kind" and "modified" are present as null.
    if (info) object["bytes"] = info->size;
    if (item->parentID) {
        // A parent id that leads to no card leaves "group" out of the answer.
        if (const CanvasItem* parent = document.find(*item->parentID)) {
            std::string groupName = parent->role == RegionRole::inbox ? std::string(ToolTexts::inbox) : titleOf(*parent);
            object["group"] = JSONValue::object({{"id", parent->id.text()}, {"name", groupName}});
        }
    }
    return object;
}

std::int64_t fileCount(const UUID& id, const BoardController& controller) {
    const BoardDocument& document = controller.document();
    std::int64_t files = 0;
    for (const UUID& nested : document.descendants(id)) {
        const CanvasItem* item = document.find(nested);
        // Groups nested inside are walked through but not counted themselves.
        if (item && item->kind == ItemKind::file) ++files;
    }
    return files;
}

std::string count(std::int64_t number, std::string_view word) {
    std::string result = std::to_string(number) + " " + std::string(word);
    // Only an "s" is added, so the word must be a singular with a regular plural; "entry" would
    // give "2 entrys".
    if (number != 1) result += "s";
    return result;
}

FileCategory fileKind(const std::string& text) {
    if (auto category = parseFileCategory(folded(text))) return *category;
    std::vector<std::string> kinds;
    // Qualified because the parameter named text hides the function.
    for (FileCategory category : kAllFileCategories) kinds.emplace_back(tesselwick::text(category));
    throw ToolFailure(ToolTexts::unknownKind(text, joined(kinds, kinds.size())));
}

CanvasColor canvasColor(const std::string& text) {
    if (auto color = parseCanvasColor(folded(text))) return *color;
    std::vector<std::string> colors;
    for (CanvasColor color : kAllCanvasColors) colors.emplace_back(canvasColorText(color));
    throw ToolFailure(ToolTexts::unknownColor(joined(colors, colors.size())));
}

void sortInBoardOrder(std::vector<UUID>& ids, const BoardDocument& document) {
    // Static, so the pointers to it in keyed stay valid. Each id is looked up once here, which
    // spares the comparisons a find of their own.
    static const CanvasItem missing;  // the empty rectangle at the origin
    std::vector<std::pair<const CanvasItem*, UUID>> keyed;
    keyed.reserve(ids.size());
    for (const UUID& id : ids) {
        const CanvasItem* item = document.find(id);
        keyed.emplace_back(item ? item : &missing, id);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return BoardDocument::readsBefore(*a.first, *b.first); });
    // Each id got exactly one entry, so the sorted ids fit back into the same slots.
    for (std::size_t i = 0; i < keyed.size(); ++i) ids[i] = keyed[i].second;
}

std::string titleOf(const CanvasItem& item) {
    if (item.text && !item.text->empty()) return *item.text;
    return std::string(ToolTexts::untitled);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) { return folded(a) == folded(b); }

std::string firstCharacters(std::string_view text, std::size_t n) {
    // ASCII text never has more characters than bytes, so n bytes or fewer need no cut. Longer
    // text goes through Characters, as even in ASCII a CR and LF together can be one character.
    if (isASCII(text) && text.size() <= n) return std::string(text);
    return std::string(Characters(text).prefix(n));
}

std::string groupName(const std::string& text) {
    std::string name(trimmingWhitespaceAndNewlines(text));
    // Counted after trimming, so a name of blanks alone has length 0 and is refused, while blanks
    // around a name of 80 characters do no harm.
    std::size_t characters = characterCount(name);
    if (characters < 1 || characters > kMaxNameCharacters) throw ToolFailure(ToolTexts::groupNameLength);
    return name;
}

std::string agentName(const MCPClient& client) {
    const std::string name = validUTF8(client.displayName());
    std::string safe;
    safe.reserve(name.size());
    for (std::int32_t offset = 0, length = static_cast<std::int32_t>(name.size()); offset < length;) {
        UChar32 scalar;
        // U8_NEXT moves offset past what it reads, which is why the loop has no step of its own. A
        // negative scalar stands for ill-formed bytes.
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(name.data()), offset, length, scalar);
        appendUTF8(safe, static_cast<std::uint32_t>(scalar < 0 || isUnsafeInName(scalar) ? 0xFFFD : scalar));
    }
    // The cut comes last because replacing can raise the count: a CR and LF that were one
    // character become two U+FFFD.
    return firstCharacters(safe, kMaxAppNameCharacters);
}

}  // namespace tesselwick
