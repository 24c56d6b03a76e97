/*
 * Converts points, sizes, rectangles and ids to JSON values and back. Writers build the value
 * directly, while readers check its form and leave through fail(), so a caller gets either a
 * complete value or an exception. Points and sizes share numberPair, and rectangles are composed
 * from the point and size forms.
 */
#include "Foundation/StoredJSON.h"

#include <string>

namespace tesselwick {

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view problem) {
    throw JSONDecodeError(std::string(what) + ": " + std::string(problem));
}

// A JSON array of exactly two numbers.
std::pair<double, double> numberPair(const JSONValue& value, std::string_view what) {
    const JSONValue::Array* elements = value.arrayValue();
    // The size is checked before elements 0 and 1 are read; a third element is an error too, not
    // ignored.
    if (!elements || elements->size() != 2) fail(what, "expected an array of two numbers");
    auto first = (*elements)[0].doubleValue();
    auto second = (*elements)[1].doubleValue();
    if (!first || !second) fail(what, "expected an array of two numbers");
    return {*first, *second};
}

}  // namespace

JSONValue pointJSON(Point point) { return JSONValue::array({point.x, point.y}); }

JSONValue sizeJSON(Size size) { return JSONValue::array({size.width, size.height}); }

// Origin and size are written as they are held, not standardized, so a negative width stays
// negative.
JSONValue rectJSON(const Rect& rect) { return JSONValue::array({pointJSON(rect.origin), sizeJSON(rect.size)}); }

JSONValue uuidJSON(const UUID& id) { return JSONValue(id.text()); }

Point pointFromJSON(const JSONValue& value, std::string_view what) {
    auto [x, y] = numberPair(value, what);
    return {x, y};
}

Size sizeFromJSON(const JSONValue& value, std::string_view what) {
    auto [width, height] = numberPair(value, what);
    return {width, height};
}

Rect rectFromJSON(const JSONValue& value, std::string_view what) {
    const JSONValue::Array* parts = value.arrayValue();
    if (!parts || parts->size() != 2) fail(what, "expected [[x, y], [width, height]]");
    // Both parts get the same `what`, so an error in either one names the whole rectangle.
    return Rect(pointFromJSON((*parts)[0], what), sizeFromJSON((*parts)[1], what));
}

UUID uuidFromJSON(const JSONValue& value, std::string_view what) {
    const std::string* text = value.textValue();
    if (!text) fail(what, "expected UUID text");
    auto id = UUID::parse(*text);
    if (!id) fail(what, "\"" + *text + "\" is not a valid UUID");
    return *id;
}

}  // namespace tesselwick
