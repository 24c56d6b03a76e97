/*
 * Turns the pins into JSON text and back, keeping their order. Decoding is all or nothing: one
 * malformed element discards the whole list, so the caller never gets part of it.
 */
#include "Shelf/Model/PinnedFile.h"

#include "Foundation/Base64.h"
#include "Foundation/JSONValue.h"

namespace tesselwick {

std::string PinnedFile::encodeList(const std::vector<PinnedFile>& pins) {
    JSONValue::Array array;
    array.reserve(pins.size());
    for (const PinnedFile& pin : pins) {
        JSONValue::Object object{{"path", JSONValue(pin.path)}};
        // The bookmark is arbitrary bytes, so it goes into the JSON text as Base64.
        if (pin.bookmark) object.emplace("bookmark", JSONValue(base64Encode(*pin.bookmark)));
        array.emplace_back(std::move(object));
    }
    return JSONValue(std::move(array)).encoded();
}

std::optional<std::vector<PinnedFile>> PinnedFile::decodeList(std::string_view bytes) {
    JSONValue value;
    try {
        // Our own value: a Linux path need not be UTF-8.
        value = JSONValue::decode(bytes, JSONValue::TextBytes::keepRaw);
    } catch (const JSONDecodeError&) {
        return std::nullopt;
    }
    const JSONValue::Array* array = value.arrayValue();
    // An empty array passes and gives an empty list, which callers can tell from none.
    if (!array) return std::nullopt;
    std::vector<PinnedFile> pins;
    pins.reserve(array->size());
    for (const JSONValue& element : *array) {
        if (!element.objectValue()) return std::nullopt;
        const JSONValue* path = element["path"];
        if (!path || !path->textValue()) return std::nullopt;
        PinnedFile pin{*path->textValue(), std::nullopt};
        // A missing bookmark and a null one both leave the pin without one; any other value that
        // isn't text refuses the list.
        if (const JSONValue* bookmark = element["bookmark"]; bookmark && !bookmark->isNull()) {
            if (!bookmark->textValue()) return std::nullopt;
            pin.bookmark = base64Decode(*bookmark->textValue());
            if (!pin.bookmark) return std::nullopt;
        }
        pins.push_back(std::move(pin));
    }
    return pins;
}

}  // namespace tesselwick
