/*
 * Converts strategies to stored text, menu titles and JSON, and back from text or JSON. Both
 * readers end in a comparison against text(), so writing and reading share one set of spellings.
 */
#include "Layout/LayoutStrategy.h"

namespace tesselwick {

std::string_view text(LayoutStrategy strategy) {
    switch (strategy) {
        case LayoutStrategy::type: return "type";
        case LayoutStrategy::dateModified: return "dateModified";
        case LayoutStrategy::folder: return "folder";
        case LayoutStrategy::project: return "project";
        case LayoutStrategy::similarity: return "similarity";
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return "type";
}

std::optional<LayoutStrategy> parseLayoutStrategy(std::string_view value) {
    // A strategy left out of kAllLayoutStrategies could be written but not read back.
    for (LayoutStrategy strategy : kAllLayoutStrategies) {
        if (text(strategy) == value) return strategy;
    }
    return std::nullopt;
}

std::string_view displayName(LayoutStrategy strategy) {
    switch (strategy) {
        case LayoutStrategy::type: return "Type";
        case LayoutStrategy::dateModified: return "Date Modified";
        case LayoutStrategy::folder: return "Folder";
        case LayoutStrategy::project: return "Project";
        case LayoutStrategy::similarity: return "AI Similarity";
    }
    return "Type";
}

JSONValue json(LayoutStrategy strategy) { return JSONValue(text(strategy)); }

std::optional<LayoutStrategy> layoutStrategyFromJSON(const JSONValue& value) {
    const std::string* stored = value.textValue();
    // A null pointer from textValue gives none without being dereferenced.
    return stored ? parseLayoutStrategy(*stored) : std::nullopt;
}

}  // namespace tesselwick
