/*
 * Stores the sorting settings as a flag and an array of rules, each converted by AISortRule
 * itself. Array order is kept both ways, because the first matching rule wins.
 */
#include "AI/AISortingSettings.h"

#include "Foundation/JSONObjectReader.h"

namespace tesselwick {

JSONValue AISortingSettings::json() const {
    JSONValue::Array ruleValues;
    ruleValues.reserve(rules.size());
    for (const AISortRule& rule : rules) ruleValues.push_back(rule.json());
    return JSONValue::Object{{"onlyInbox", onlyInbox}, {"rules", std::move(ruleValues)}};
}

AISortingSettings AISortingSettings::fromJSON(const JSONValue& json) {
    JSONObjectReader reader(json, "AISortingSettings");
    AISortingSettings settings;
    settings.onlyInbox = reader.boolean("onlyInbox");
    const JSONValue::Array* rules = reader.required("rules").arrayValue();
    // An empty array passes and gives no rules; any other kind of value stops here, before the
    // pointer is dereferenced.
    if (!rules) reader.fail("rules", "expected an array");
    for (const JSONValue& rule : *rules) {
        settings.rules.push_back(AISortRule::fromJSON(rule));
    }
    return settings;
}

}  // namespace tesselwick
