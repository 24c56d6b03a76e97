#include "AI/AISortingSettings.h"

#include "Persistence/StoredJSON.h"

namespace tesselwick {

JSONValue AISortingSettings::json() const {
    JSONValue::Array ruleValues;
    ruleValues.reserve(rules.size());
    for (const AISortRule& rule : rules) ruleValues.push_back(rule.json());
    return JSONValue::Object{{"onlyInbox", onlyInbox}, {"rules", std::move(ruleValues)}};
}

AISortingSettings AISortingSettings::fromJSON(const JSONValue& json) {
    AISortingSettings settings;
    settings.onlyInbox = storedjson::requiredBool(json, "onlyInbox");
    for (const JSONValue& rule : storedjson::requiredArray(json, "rules")) {
        settings.rules.push_back(AISortRule::fromJSON(rule));
    }
    return settings;
}

}  // namespace tesselwick
