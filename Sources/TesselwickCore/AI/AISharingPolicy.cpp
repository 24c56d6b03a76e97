/*
 * Writes the sharing policy as a JSON object of three booleans and reads it back under the same
 * keys, so a key renamed in one method alone makes stored policies fail to load.
 */
#include "AI/AISharingPolicy.h"

#include "Foundation/JSONObjectReader.h"

namespace tesselwick {

JSONValue AISharingPolicy::json() const {
    return JSONValue::Object{
        {"enabled", enabled},
        {"sendFileNames", sendFileNames},
        {"sendSnippets", sendSnippets},
    };
}

AISharingPolicy AISharingPolicy::fromJSON(const JSONValue& json) {
    JSONObjectReader reader(json, "AISharingPolicy");
    AISharingPolicy policy;
    policy.enabled = reader.boolean("enabled");
    policy.sendFileNames = reader.boolean("sendFileNames");
    policy.sendSnippets = reader.boolean("sendSnippets");
    return policy;
}

}  // namespace tesselwick
