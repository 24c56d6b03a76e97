#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Canvas/ItemKindTraits.h"
#include "Canvas/RegionRole.h"
#include "Foundation/CanvasColor.h"
#include "Foundation/JSONValue.h"
#include "Foundation/Rect.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// One thing on a board: a file card, a region, a note, a label or a connector.
// A plain value, built field by field (or with the factories below); the
// fields are in their stored order. (-Wextra warns on partial designated
// initializers under g++ 12, so set fields after construction instead.)
struct CanvasItem {
    UUID id;
    ItemKind kind = ItemKind::file;
    Rect frame;
    std::optional<UUID> parentID;  // the enclosing region; absent at top level
    double z = 0;                  // higher lies above
    std::optional<std::string> path;      // file card: absolute path
    std::optional<std::string> bookmark;  // file card: opaque bookmark bytes
    std::optional<std::uint64_t> fileID;  // file card: inode number
    std::optional<UUID> sourceID;         // file card: its source folder
    std::optional<std::string> text;      // region title, note or label text
    std::optional<CanvasColor> color;
    std::optional<std::string> subtitle;  // region: secondary text
    bool isCollapsed = false;             // region: hides everything nested below
    std::optional<Size> expandedSize;     // region: size before collapsing
    bool isGenerated = false;             // region: made by the system
    std::optional<RegionRole> role;
    std::optional<bool> excludesAISorting;
    std::optional<UUID> fromID;  // connector ends
    std::optional<UUID> toID;

    static constexpr Size fileCardSize{200, 214};
    static constexpr Size noteSize{200, 180};
    static constexpr double regionHeaderHeight = 40;
    static constexpr Size collapsedRegionSize{320, 360};

    // A new file card with a fresh id, z 0, its origin at `origin`.
    static CanvasItem file(std::string path, Point origin, Size size,
                           std::optional<std::uint64_t> fileID = std::nullopt,
                           std::optional<UUID> sourceID = std::nullopt,
                           std::optional<std::string> bookmark = std::nullopt);
    // A new region with a fresh id and z -1, beneath cards.
    static CanvasItem region(std::string title, Rect frame, std::optional<CanvasColor> color,
                             bool generated = false);

    // Connectors have no place in the spatial index; their ends are fromID and toID.
    bool isSpatial() const { return traits(kind).spatial; }
    // A "file://" URL made from `path`, percent-encoded.
    std::optional<std::string> url() const;

    // Writes every present field; absent optionals are left out.
    JSONValue json() const;
    // Throws JSONDecodeError for a missing required key, a bad UUID or an
    // unknown kind, colour or role.
    static CanvasItem fromJSON(const JSONValue& value);
    // The stored text, the same bytes as json().encodedOrThrow(); throws
    // JSONEncodeError for a non-finite number.
    std::string encodedJSON() const;
    // Reads stored text, whose texts may hold any bytes (a Linux file name
    // need not be UTF-8): the same item, or the same JSONDecodeError, as
    // fromJSON(JSONValue::decode(bytes, JSONValue::TextBytes::keepRaw)).
    static CanvasItem fromStoredJSON(std::string_view bytes);
    // fromStoredJSON into `item`, which must be as default-made: for readers
    // of many rows, which make each item in its final place.
    static void readStoredJSON(std::string_view bytes, CanvasItem& item);

    friend bool operator==(const CanvasItem&, const CanvasItem&) = default;
};

// The items of a board by id, and sets of ids. Ordered, so that iterating them
// follows the id text order and never depends on hashing.
using ItemMap = std::map<UUID, CanvasItem>;
using IDSet = std::set<UUID>;

}  // namespace tesselwick
