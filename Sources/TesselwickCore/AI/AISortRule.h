#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Foundation/JSONValue.h"
#include "Foundation/UUID.h"

namespace tesselwick {

struct FileInfo;

// One AI sorting rule, stored inside a board's record.
struct AISortRule {
    // What a rule compares, stored as its case name.
    enum class Match { fileType, nameContains, folderContains };

    UUID id;
    Match match = Match::fileType;
    std::string value;
    std::optional<UUID> destination;  // the group that receives matching files

    // The value trimmed of white space and line breaks, then: fileType equals
    // the category's stored text exactly; nameContains and folderContains look
    // for it in the name or the holding folder's whole path, ignoring case by
    // the user's locale. A value that trims to nothing matches nothing.
    bool matches(const FileInfo& info) const;

    JSONValue json() const;
    // Throws JSONDecodeError for a missing key or an unknown match.
    static AISortRule fromJSON(const JSONValue& json);

    friend bool operator==(const AISortRule&, const AISortRule&) = default;
};

std::string_view aiSortRuleMatchText(AISortRule::Match match);
std::optional<AISortRule::Match> parseAISortRuleMatch(std::string_view text);

}  // namespace tesselwick
