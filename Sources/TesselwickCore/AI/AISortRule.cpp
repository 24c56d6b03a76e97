/*
 * Turns one sorting rule into a JSON object and back, with the match kind stored as a word. Both
 * directions rest on aiSortRuleMatchText, as the parser compares its input with what that function
 * returns.
 */
#include "AI/AISortRule.h"

#include "Foundation/JSONObjectReader.h"

namespace tesselwick {

std::string_view aiSortRuleMatchText(AISortRule::Match match) {
    switch (match) {
        case AISortRule::Match::fileType: return "fileType";
        case AISortRule::Match::nameContains: return "nameContains";
        case AISortRule::Match::folderContains: return "folderContains";
    }
    return "fileType";
}

std::optional<AISortRule::Match> parseAISortRuleMatch(std::string_view text) {
    // A new match kind must join this list as well as the switch above, or it would be written but
    // rejected on reading.
    for (auto match : {AISortRule::Match::fileType, AISortRule::Match::nameContains,
                       AISortRule::Match::folderContains}) {
        if (aiSortRuleMatchText(match) == text) return match;
    }
    return std::nullopt;
}

JSONValue AISortRule::json() const {
    JSONValue::Object object{
        {"id", id.text()},
        {"match", aiSortRuleMatchText(match)},
        {"value", value},
    };
    // Without a destination the key is left out, not written as null.
    if (destination) object["destination"] = destination->text();
    return object;
}

AISortRule AISortRule::fromJSON(const JSONValue& json) {
    JSONObjectReader reader(json, "AISortRule");
    AISortRule rule;
    rule.id = reader.uuid("id");
    std::optional<Match> match = parseAISortRuleMatch(reader.text("match"));
    // fail has to throw here: the next line dereferences match without another check.
    if (!match) reader.fail("match", "unknown value");
    rule.match = *match;
    rule.value = reader.text("value");
    rule.destination = reader.optionalUUID("destination");
    return rule;
}

}  // namespace tesselwick
