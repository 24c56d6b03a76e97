/*
 * Converts a board's record to a JSON object and back, leaving nested values to their own types.
 * Most keys are required when reading, but newFiles and aiSorting may be absent and then keep the
 * struct's defaults, and a camera with an unusable zoom is replaced so that the board still loads.
 * The two directions share no key list, so a key renamed in one has to be renamed in the other.
 */
#include "Persistence/BoardRecord.h"

#include <cmath>

#include "Foundation/JSONObjectReader.h"

namespace tesselwick {

namespace {

std::int64_t int64From(const JSONObjectReader& reader, std::string_view key) {
    const JSONNumber* number = reader.required(key).numberValue();
    if (!number) reader.fail(key, "expected a number");
    // A number without an exact 64-bit reading falls through to its double value, which is
    // accepted only if whole: 2.5 truncates to 2, differs and fails.
    if (std::optional<std::int64_t> exact = number->exactInt64()) return *exact;
    double value = number->value();
    // The bound is 2^63, just past the largest 64-bit integer, so the cast below cannot overflow.
    // NaN fails the first test, since it equals nothing; infinity equals its own truncation and is
    // stopped by the bound.
    if (value != std::trunc(value) || !(std::fabs(value) < 9.2233720368547758e18)) {
        reader.fail(key, "expected a 64-bit integer");
    }
    return static_cast<std::int64_t>(value);
}

Camera storedCamera(const JSONValue& value) {
    Camera camera = Camera::fromJSON(value);
    if (!std::isfinite(camera.zoom) || camera.zoom <= 0) return Camera();
    return camera;
}

}  // namespace

JSONValue BoardRecord::json() const {
    JSONValue::Array sourceValues;
    sourceValues.reserve(sources.size());
    for (const SourceFolder& source : sources) sourceValues.push_back(source.json());
    return JSONValue::Object{
        {"id", id.text()},
        {"name", name},
        {"created", created.secondsSinceReferenceDate},
        {"sortIndex", sortIndex},
        {"camera", camera.json()},
        {"sources", std::move(sourceValues)},
        {"newFiles", newFileHandlingText(newFiles)},
        {"aiSorting", aiSorting.json()},
    };
}

std::string BoardRecord::encodedJSON() const { return json().encodedOrThrow(); }

BoardRecord BoardRecord::fromJSON(const JSONValue& value) {
    JSONObjectReader reader(value, "BoardRecord");
    BoardRecord record;
    record.id = reader.uuid("id");
    record.name = reader.text("name");
    record.created = Date{reader.number("created")};
    record.sortIndex = int64From(reader, "sortIndex");
    record.camera = storedCamera(reader.required("camera"));
    const JSONValue::Array* sources = reader.required("sources").arrayValue();
    if (!sources) reader.fail("sources", "expected an array");
    for (const JSONValue& source : *sources) record.sources.push_back(SourceFolder::fromJSON(source));
    if (std::optional<std::string> newFiles = reader.optionalText("newFiles")) {
        std::optional<NewFileHandling> handling = parseNewFileHandling(*newFiles);
        // A value that is present but unknown is an error and does not fall back to the inbox
        // default.
        if (!handling) reader.fail("newFiles", "unknown value");
        record.newFiles = *handling;
    }
    if (const JSONValue* aiSorting = reader.optional("aiSorting")) {
        record.aiSorting = AISortingSettings::fromJSON(*aiSorting);
    }
    return record;
}

}  // namespace tesselwick
