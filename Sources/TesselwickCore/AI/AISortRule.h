#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Foundation/JSONValue.h"
#include "Foundation/UUID.h"

namespace tesselwick {

// One AI sorting rule, stored inside a board's record.
struct AISortRule {
    // What a rule compares, stored as its case name.
    enum class Match { fileType, nameContains, folderContains };

    UUID id;
    Match match = Match::fileType;
    std::string value;
    std::optional<UUID> destination;  // the group that receives matching files

    JSONValue json() const;
    // Throws JSONDecodeError for a missing key or an unknown match.
    static AISortRule fromJSON(const JSONValue& json);

    friend bool operator==(const AISortRule&, const AISortRule&) = default;
};

std::string_view aiSortRuleMatchText(AISortRule::Match match);
std::optional<AISortRule::Match> parseAISortRuleMatch(std::string_view text);

}  // namespace tesselwick
