/*
 * Builds the JSON schema for a naming answer and turns such an answer back into plain structs. The
 * property names in the schema are the same keys that the decoding reads, so a renamed key has to
 * change in both places. Decoding checks neither word counts nor the number of groups; the limits
 * in the descriptions are only requests to the model.
 */
#include "AI/OnDeviceNamer.h"
#include "Foundation/JSONObjectReader.h"

namespace tesselwick::OnDeviceNamer {

namespace {

JSONValue textProperty(const char* description) {
    return JSONValue::object({{"type", "string"}, {"description", description}});
}

}  // namespace

const JSONValue& GroupNames::schema() {
    static const JSONValue groupName = JSONValue::object({
        {"type", "object"},
        {"title", "GroupName"},
        {"properties", JSONValue::object({
                           {"name", textProperty("A specific 2 to 4 word Title Case name for the group")},
                           {"suggestion",
                            textProperty("A brief tidy-up suggestion of at most 14 words, or an empty string")},
                       })},
        {"required", JSONValue::array({"name", "suggestion"})},
    });
    static const JSONValue schema = JSONValue::object({
        {"type", "object"},
        {"title", "GroupNames"},
        {"properties",
         JSONValue::object({
             {"groups", JSONValue::object({
                            {"type", "array"},
                            {"description", "One entry per group, in the same order as the groups were listed"},
                            {"items", groupName},
                        })},
         })},
        {"required", JSONValue::array({"groups"})},
    });
    return schema;
}

GroupNames GroupNames::fromJSON(const JSONValue& json) {
    const JSONObjectReader reader(json, "GroupNames");
    const JSONValue::Array* list = reader.required("groups").arrayValue();
    // fail has to leave by throwing, since the loop below dereferences the pointer.
    if (list == nullptr) reader.fail("groups", "not a list");
    GroupNames names;
    for (const JSONValue& element : *list) {
        const JSONObjectReader entry(element, "GroupName");
        // Order matters: the caller pairs entry i with group i, so a skipped entry would shift the
        // later names onto the wrong groups.
        names.groups.push_back({entry.text("name"), entry.text("suggestion")});
    }
    return names;
}

}  // namespace tesselwick::OnDeviceNamer
