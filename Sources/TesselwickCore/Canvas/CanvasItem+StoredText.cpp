// The stored text of an item, written and read without a JSONValue tree: a
// board of thousands of cards is saved and loaded through here. json() and
// fromJSON() stay the reference; the tests hold both paths to the same bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "Canvas/CanvasItem.h"
#include "Foundation/Base64.h"
#include "Foundation/CompactJSONReader.h"
#include "Foundation/JSONObjectWriter.h"

namespace tesselwick {

namespace {

// The stored keys in ascending order, the order in which the writer puts them.
enum class Field : std::uint8_t {
    bookmark, color, excludesAISorting, expandedSize, fileID, frame, fromID, id, isCollapsed, isGenerated,
    kind, parentID, path, role, sourceID, subtitle, text, toID, z,
};

constexpr std::array<CompactJSONReader::Key, 19> kKeys{
    "bookmark", "color", "excludesAISorting", "expandedSize", "fileID", "frame", "fromID", "id", "isCollapsed",
    "isGenerated", "kind", "parentID", "path", "role", "sourceID", "subtitle", "text", "toID", "z",
};

static_assert(std::is_sorted(kKeys.begin(), kKeys.end(),
                             [](const auto& a, const auto& b) { return a.name() < b.name(); }),
              "the reader looks for keys in ascending order");
static_assert(kKeys[static_cast<std::size_t>(Field::z)].name() == "z", "one key per field, in the same order");

constexpr std::uint32_t bit(Field field) { return 1u << static_cast<unsigned>(field); }

constexpr std::uint32_t kRequired =
    bit(Field::id) | bit(Field::kind) | bit(Field::frame) | bit(Field::z) | bit(Field::isCollapsed) |
    bit(Field::isGenerated);

bool readUUID(CompactJSONReader& reader, UUID& out) {
    // Any other text, ids written with escapes included, is left to the full reader.
    return reader.uuid(out);
}

bool readNumber(CompactJSONReader& reader, double& out) {
    std::optional<double> number = reader.numberValue();
    if (number) out = *number;
    return number.has_value();
}

bool readBoolean(CompactJSONReader& reader, bool& out) {
    std::optional<bool> flag = reader.boolean();
    if (flag) out = *flag;
    return flag.has_value();
}

template <typename Enum>
bool readEnum(CompactJSONReader& reader, Enum& out, std::optional<Enum> (*parse)(std::string_view)) {
    std::optional<std::string_view> text = reader.text();
    std::optional<Enum> value = text ? parse(*text) : std::nullopt;
    if (value) out = *value;
    return value.has_value();
}

// An optional field: null leaves it absent, anything else is read as the
// field's own form, in its place.
template <typename T, typename Read>
bool readOptional(CompactJSONReader& reader, std::optional<T>& out, Read read) {
    if (reader.null()) return true;
    if (read(out.emplace())) return true;
    out.reset();
    return false;
}

bool readText(CompactJSONReader& reader, std::string& out) {
    std::optional<std::string_view> text = reader.text();
    if (text) out.assign(*text);
    return text.has_value();
}

bool readBytes(CompactJSONReader& reader, std::string& out) {
    std::optional<std::string_view> text = reader.text();
    std::optional<std::string> bytes = text ? base64Decode(*text) : std::nullopt;
    if (bytes) out = std::move(*bytes);
    return bytes.has_value();
}

bool readFileID(CompactJSONReader& reader, std::uint64_t& out) {
    if (std::optional<std::uint64_t> plain = reader.plainUnsigned()) {
        out = *plain;
        return true;
    }
    std::optional<JSONNumber> number = reader.number();
    // The same rule as the full reader: exact integers, or whole doubles up to 2^53.
    std::optional<std::uint64_t> value = number ? JSONValue(*number).uint64Value() : std::nullopt;
    if (value) out = *value;
    return value.has_value();
}

bool readSize(CompactJSONReader& reader, Size& out) {
    std::optional<std::pair<double, double>> pair = reader.numberPair();
    if (pair) out = Size{pair->first, pair->second};
    return pair.has_value();
}

bool readField(CompactJSONReader& reader, Field field, CanvasItem& item) {
    auto uuid = [&](UUID& out) { return readUUID(reader, out); };
    auto text = [&](std::string& out) { return readText(reader, out); };
    switch (field) {
        case Field::id: return readUUID(reader, item.id);
        case Field::kind: return readEnum(reader, item.kind, parseItemKind);
        case Field::frame: {
            std::optional<Rect> frame = reader.rect();
            if (frame) item.frame = *frame;
            return frame.has_value();
        }
        case Field::parentID: return readOptional(reader, item.parentID, uuid);
        case Field::z: return readNumber(reader, item.z);
        case Field::path: return readOptional(reader, item.path, text);
        case Field::bookmark:
            return readOptional(reader, item.bookmark, [&](std::string& out) { return readBytes(reader, out); });
        case Field::fileID:
            return readOptional(reader, item.fileID, [&](std::uint64_t& out) { return readFileID(reader, out); });
        case Field::sourceID: return readOptional(reader, item.sourceID, uuid);
        case Field::text: return readOptional(reader, item.text, text);
        case Field::color:
            return readOptional(reader, item.color,
                                [&](CanvasColor& out) { return readEnum(reader, out, parseCanvasColor); });
        case Field::subtitle: return readOptional(reader, item.subtitle, text);
        case Field::isCollapsed: return readBoolean(reader, item.isCollapsed);
        case Field::expandedSize:
            return readOptional(reader, item.expandedSize, [&](Size& out) { return readSize(reader, out); });
        case Field::isGenerated: return readBoolean(reader, item.isGenerated);
        case Field::role:
            return readOptional(reader, item.role,
                                [&](RegionRole& out) { return readEnum(reader, out, parseRegionRole); });
        case Field::excludesAISorting:
            return readOptional(reader, item.excludesAISorting, [&](bool& out) { return readBoolean(reader, out); });
        case Field::fromID: return readOptional(reader, item.fromID, uuid);
        case Field::toID: return readOptional(reader, item.toID, uuid);
    }
    return false;
}

// Reads the item when the bytes are in the compact form our writer uses and
// every value reads cleanly; false for anything else (unknown, repeated or
// unordered keys, escapes, whitespace, errors), which the full reader then
// settles. Keys come in ascending order, so each is looked for only after the
// one before.
bool quickRead(std::string_view bytes, CanvasItem& item) {
    CompactJSONReader reader(bytes);
    std::uint32_t seen = 0;
    std::size_t next = 0;
    while (reader.nextMember()) {
        std::optional<std::size_t> index = reader.key(kKeys, next);
        if (!index) return false;
        next = *index + 1;
        auto field = static_cast<Field>(*index);
        seen |= bit(field);
        if (!readField(reader, field, item)) return false;
    }
    return reader.finished() && (seen & kRequired) == kRequired;
}

}  // namespace

CanvasItem CanvasItem::fromStoredJSON(std::string_view bytes) {
    CanvasItem item;
    readStoredJSON(bytes, item);
    return item;
}

void CanvasItem::readStoredJSON(std::string_view bytes, CanvasItem& item) {
    if (!quickRead(bytes, item)) item = fromJSON(JSONValue::decode(bytes, JSONValue::TextBytes::keepRaw));
}

std::string CanvasItem::encodedJSON() const {
    // Members in ascending key order, as the encoder sorts them.
    JSONObjectWriter writer;
    if (bookmark) writer.bytes("bookmark", *bookmark);
    if (color) writer.text("color", canvasColorText(*color));
    if (excludesAISorting) writer.boolean("excludesAISorting", *excludesAISorting);
    if (expandedSize) writer.size("expandedSize", *expandedSize);
    if (fileID) writer.number("fileID", *fileID);
    writer.rect("frame", frame);
    if (fromID) writer.uuid("fromID", *fromID);
    writer.uuid("id", id);
    writer.boolean("isCollapsed", isCollapsed);
    writer.boolean("isGenerated", isGenerated);
    writer.text("kind", itemKindText(kind));
    if (parentID) writer.uuid("parentID", *parentID);
    if (path) writer.text("path", *path);
    if (role) writer.text("role", regionRoleText(*role));
    if (sourceID) writer.uuid("sourceID", *sourceID);
    if (subtitle) writer.text("subtitle", *subtitle);
    if (text) writer.text("text", *text);
    if (toID) writer.uuid("toID", *toID);
    writer.number("z", z);
    return writer.finish();
}

}  // namespace tesselwick
