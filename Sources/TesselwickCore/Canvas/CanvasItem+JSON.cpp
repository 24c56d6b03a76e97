/*
 * Turns a canvas item into a JSON object and back, one key per field. Writing leaves out the key
 * of an absent optional, so a present key means the field was set. Reading goes through one reader
 * that checks each value's form, and text standing for a kind, colour or role must also parse to a
 * known case. A new field has to be added to both directions here, and to the stored-text path
 * that must give the same bytes.
 */
#include "Canvas/CanvasItem.h"
#include "Foundation/JSONObjectReader.h"
#include "Foundation/StoredJSON.h"
#include "Foundation/Base64.h"

namespace tesselwick {

namespace {

void putIfPresent(JSONValue::Object& object, const char* key, const std::optional<UUID>& id) {
    if (id) object.emplace(key, uuidJSON(*id));
}

void putIfPresent(JSONValue::Object& object, const char* key, const std::optional<std::string>& text) {
    if (text) object.emplace(key, *text);
}

// The pointer to the parse function fixes Enum, so one body serves colours and roles. A missing
// key gives an empty result, while text that the parser rejects is an error and is not dropped
// silently.
template <typename Enum>
std::optional<Enum> readEnum(const JSONObjectReader& reader, std::string_view key,
                             std::optional<Enum> (*parse)(std::string_view)) {
    auto text = reader.optionalText(key);
    if (!text) return std::nullopt;
    auto value = parse(*text);
    if (!value) reader.fail(key, "unknown value \"" + *text + "\"");
    return value;
}

}  // namespace

JSONValue CanvasItem::json() const {
    JSONValue::Object object;
    object.emplace("id", uuidJSON(id));
    object.emplace("kind", itemKindText(kind));
    object.emplace("frame", rectJSON(frame));
    putIfPresent(object, "parentID", parentID);
    object.emplace("z", z);
    putIfPresent(object, "path", path);
    if (bookmark) object.emplace("bookmark", base64Encode(*bookmark));
    if (fileID) object.emplace("fileID", JSONValue(*fileID));
    putIfPresent(object, "sourceID", sourceID);
    putIfPresent(object, "text", text);
    if (color) object.emplace("color", canvasColorText(*color));
    putIfPresent(object, "subtitle", subtitle);
    object.emplace("isCollapsed", isCollapsed);
    if (expandedSize) object.emplace("expandedSize", sizeJSON(*expandedSize));
    object.emplace("isGenerated", isGenerated);
    if (role) object.emplace("role", regionRoleText(*role));
    // Tests presence, not the flag's value: a stored false is written as false and stays distinct
    // from a flag never set.
    if (excludesAISorting) object.emplace("excludesAISorting", *excludesAISorting);
    putIfPresent(object, "fromID", fromID);
    putIfPresent(object, "toID", toID);
    return object;
}

CanvasItem CanvasItem::fromJSON(const JSONValue& value) {
    JSONObjectReader reader(value, "CanvasItem");
    CanvasItem item;
    item.id = reader.uuid("id");
    std::string kindText = reader.text("kind");
    auto kind = parseItemKind(kindText);
    // The kind is required, so it is parsed here and not through readEnum, which accepts absence.
    // The dereference below relies on fail throwing.
    if (!kind) reader.fail("kind", "unknown value \"" + kindText + "\"");
    item.kind = *kind;
    item.frame = reader.rect("frame");
    item.parentID = reader.optionalUUID("parentID");
    item.z = reader.number("z");
    item.path = reader.optionalText("path");
    item.bookmark = reader.optionalBytes("bookmark");
    item.fileID = reader.optionalUInt64("fileID");
    item.sourceID = reader.optionalUUID("sourceID");
    item.text = reader.optionalText("text");
    item.color = readEnum(reader, "color", parseCanvasColor);
    item.subtitle = reader.optionalText("subtitle");
    item.isCollapsed = reader.boolean("isCollapsed");
    item.expandedSize = reader.optionalSize("expandedSize");
    item.isGenerated = reader.boolean("isGenerated");
    item.role = readEnum(reader, "role", parseRegionRole);
    item.excludesAISorting = reader.optionalBoolean("excludesAISorting");
    item.fromID = reader.optionalUUID("fromID");
    item.toID = reader.optionalUUID("toID");
    return item;
}

}  // namespace tesselwick
