#pragma once

#include <string_view>

#include "Foundation/JSONValue.h"
#include "Foundation/Rect.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// The stored JSON forms shared by items, the camera, board records and
// snapshots: a point is [x, y], a size [width, height], a rectangle
// [[x, y], [width, height]] and a UUID its upper-case hyphenated text.
JSONValue pointJSON(Point point);
JSONValue sizeJSON(Size size);
JSONValue rectJSON(const Rect& rect);
JSONValue uuidJSON(const UUID& id);

// Readers throw JSONDecodeError naming `what` when the value has the wrong form.
Point pointFromJSON(const JSONValue& value, std::string_view what);
Size sizeFromJSON(const JSONValue& value, std::string_view what);
Rect rectFromJSON(const JSONValue& value, std::string_view what);
UUID uuidFromJSON(const JSONValue& value, std::string_view what);

}  // namespace tesselwick
