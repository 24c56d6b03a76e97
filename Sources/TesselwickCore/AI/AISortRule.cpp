#include "AI/AISortRule.h"

#include "Persistence/StoredJSON.h"

namespace tesselwick {

std::string_view text(AISortRule::Match match) {
    switch (match) {
        case AISortRule::Match::fileType: return "fileType";
        case AISortRule::Match::nameContains: return "nameContains";
        case AISortRule::Match::folderContains: return "folderContains";
    }
    return "fileType";
}

std::optional<AISortRule::Match> parseAISortRuleMatch(std::string_view text) {
    for (auto match : {AISortRule::Match::fileType, AISortRule::Match::nameContains,
                       AISortRule::Match::folderContains}) {
        if (tesselwick::text(match) == text) return match;
    }
    return std::nullopt;
}

JSONValue AISortRule::json() const {
    JSONValue::Object object{
        {"id", id.text()},
        {"match", text(match)},
        {"value", value},
    };
    if (destination) object["destination"] = destination->text();
    return object;
}

AISortRule AISortRule::fromJSON(const JSONValue& json) {
    AISortRule rule;
    rule.id = storedjson::requiredUUID(json, "id");
    std::optional<Match> match = parseAISortRuleMatch(storedjson::requiredText(json, "match"));
    if (!match) throw JSONDecodeError("\"match\" is not a rule match");
    rule.match = *match;
    rule.value = storedjson::requiredText(json, "value");
    rule.destination = storedjson::optionalUUID(json, "destination");
    return rule;
}

}  // namespace tesselwick
