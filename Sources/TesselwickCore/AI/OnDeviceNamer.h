#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "AI/ClusterSample.h"
#include "AI/ClusterSuggestion.h"
#include "AI/OnDeviceLanguageModel.h"
#include "Foundation/JSONValue.h"

// Names groups with the on-device language model, which sees file names and
// excerpts without any sharing policy because nothing leaves the computer.
// This system has no such model, so status() is unsupported and name() throws
// onDeviceUnavailable; the forms that take a model serve the tests.
namespace tesselwick::OnDeviceNamer {

inline constexpr std::size_t kBatchSize = 6;
inline constexpr std::size_t kMaxNames = 12;
inline constexpr std::size_t kMaxSnippets = 3;
inline constexpr std::size_t kMaxSnippetCharacters = 120;
inline constexpr double kTemperature = 0.2;

struct Status {
    enum class Case { available, unsupported, notReady };
    Case statusCase = Case::unsupported;
    std::string message;  // only for notReady

    static Status available() { return {Case::available, {}}; }
    static Status unsupported() { return {Case::unsupported, {}}; }
    static Status notReady(std::string message) { return {Case::notReady, std::move(message)}; }
    friend bool operator==(const Status&, const Status&) = default;
};

// The answer the model is asked to fill, by its schema.
struct GroupName {
    std::string name;
    std::string suggestion;
};
struct GroupNames {
    std::vector<GroupName> groups;

    static const JSONValue& schema();
    // Throws JSONDecodeError unless `json` has this shape.
    static GroupNames fromJSON(const JSONValue& json);
};

Status status(const OnDeviceLanguageModel* model);
Status status();
bool isAvailable(const OnDeviceLanguageModel* model);
bool isAvailable();

// What every session is told.
const std::string& instructions();
// One batch's prompt: each group numbered from 1, its first 12 file names and
// its first 3 excerpts cut to 120 characters; no header, no empty lines.
std::string prompt(std::span<const ClusterSample> batch);

// One optional suggestion per sample, in order. Batches of 6 run one after
// another, each in a new session; a failing batch leaves its groups absent.
// Blocks: the caller runs it on a worker. Throws
// ClusterNamingError::onDeviceUnavailable when the model can't be used.
ClusterSuggestions name(const std::vector<ClusterSample>& samples, const OnDeviceLanguageModel* model);
ClusterSuggestions name(const std::vector<ClusterSample>& samples);

}  // namespace tesselwick::OnDeviceNamer
