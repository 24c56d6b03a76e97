/*
 * Writes the prompt that asks for group names and reads the model's answer back. The two halves
 * are tied by position: groups are numbered from 0 in sample order, the instructions ask for that
 * number as the id, and parsing uses it to put each proposal at its sample's index. Malformed JSON
 * fails the whole answer, whereas a name that ClusterNameValidator rejects costs only its own
 * group.
 */
#include "AI/ClusterNamingPrompt.h"

#include <cmath>

#include "AI/ClusterNameValidator.h"
#include "AI/ClusterNamingError.h"
#include "Foundation/JSONObjectReader.h"
#include "Foundation/Characters.h"

namespace tesselwick::ClusterNamingPrompt {

namespace {

const char* const kInstructions[] = {
    "You are naming groups of files on a user's spatial file map.",
    "For each group, give a short, specific name (2-4 words, Title Case, no emoji) and one brief, practical "
    "suggestion",
    "for organizing those files (max 14 words), or null if nothing useful comes to mind.",
    R"(Answer with JSON only: {"groups":[{"id":0,"name":"...","suggestion":"..."}]})",
};

void appendGroup(std::string& prompt, std::size_t position, const ClusterSample& sample,
                 const AISharingPolicy& policy) {
    // The current name is written whatever the policy says; the two flags govern only the lists
    // below.
    prompt += "Group " + std::to_string(position) + " (current name: " + sample.localName + ")\n";
    if (policy.sendFileNames) {
        // Of 25 names the first 20 are listed, with no mark that others were left out.
        for (std::size_t i = 0; i < std::min(sample.fileNames.size(), kMaxNamesPerCluster); ++i) {
            prompt += "- " + sample.fileNames[i] + "\n";
        }
    }
    if (policy.sendSnippets) {
        for (std::size_t i = 0; i < std::min(sample.snippets.size(), kMaxSnippetsPerCluster); ++i) {
            prompt += "  excerpt: ";
            // Cutting by characters keeps a multi-byte character from being split at the limit.
            prompt += Characters(sample.snippets[i]).prefix(kMaxSnippetCharacters);
            prompt += "\n";
        }
    }
    prompt += "\n";
}

// The group's position, or none for an id no group has; throws unless the id is an integer.
std::optional<std::size_t> position(const JSONObjectReader& entry, std::size_t count) {
    const JSONValue& id = entry.required("id");
    const std::optional<double> number = id.doubleValue();
    // The number arrives as a double, so 2.0 passes as 2 and 1.5 fails. Infinity equals its own
    // floor, which is why it needs the separate test.
    if (!number || !std::isfinite(*number) || std::floor(*number) != *number) entry.fail("id", "not an integer");
    // The range is checked before the cast, since converting a negative or too large double to
    // size_t is undefined. With count 3, ids 0 to 2 pass, while -1 and 3 give none.
    if (*number < 0 || *number >= static_cast<double>(count)) return std::nullopt;
    return static_cast<std::size_t>(*number);
}

std::vector<std::optional<ClusterNameValidator::Proposal>> proposals(const JSONValue& answer, std::size_t count) {
    const JSONObjectReader reader(answer, "naming answer");
    const JSONValue::Array* groups = reader.required("groups").arrayValue();
    if (groups == nullptr) reader.fail("groups", "not a list");
    // Each position starts absent, so a group the answer skips simply gets no proposal.
    std::vector<std::optional<ClusterNameValidator::Proposal>> result(count);
    for (const JSONValue& group : *groups) {
        const JSONObjectReader entry(group, "naming answer group");
        const std::optional<std::size_t> at = position(entry, count);
        // The texts are read even when the id fits no group, so a malformed entry fails the answer
        // wherever it points.
        std::string name = entry.text("name");
        std::optional<std::string> suggestion = entry.optionalText("suggestion");
        // When an id appears twice, the later entry replaces the earlier one.
        if (at) result[*at] = ClusterNameValidator::Proposal{std::move(name), std::move(suggestion)};
    }
    return result;
}

}  // namespace

std::string build(const std::vector<ClusterSample>& samples, const AISharingPolicy& policy) {
    std::string prompt;
    for (const char* line : kInstructions) prompt += std::string(line) + "\n";
    prompt += "\n";
    for (std::size_t i = 0; i < samples.size(); ++i) appendGroup(prompt, i, samples[i], policy);
    // The lines are joined, not terminated: the empty last line adds no feed of its own.
    prompt.pop_back();
    return prompt;
}

ClusterSuggestions parse(std::string_view answer, std::size_t count) {
    // Taking the outermost braces drops any prose or code fence around the object: 'Sure:
    // {"groups":[]} Done' leaves {"groups":[]}.
    const std::size_t open = answer.find('{');
    const std::size_t close = answer.rfind('}');
    // Braces in the wrong order, as in "} {", are refused too; without that test the length below
    // would wrap around.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        throw ClusterNamingError::invalidResponse();
    }
    const JSONValue object = JSONValue::decode(answer.substr(open, close - open + 1));
    return ClusterNameValidator::validate(proposals(object, count), count);
}

}  // namespace tesselwick::ClusterNamingPrompt
