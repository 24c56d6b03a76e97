/*
 * Asks the on-device model for names and tidy-up suggestions, a batch of groups at a time. name()
 * checks availability, then cuts the samples into batches; each batch gets its own session, a
 * numbered prompt and the answer schema, and its answers are matched back by position alone. A
 * failure inside a batch becomes empty slots, while an unavailable model throws before any request
 * is made. The validator runs once, on the proposals of all batches together.
 */
#include "AI/OnDeviceNamer.h"

#include "AI/ClusterNameValidator.h"
#include "AI/ClusterNamingError.h"
#include "Foundation/Characters.h"

namespace tesselwick::OnDeviceNamer {

namespace {

using Reason = OnDeviceLanguageModel::UnavailableReason;
using Proposals = std::vector<std::optional<ClusterNameValidator::Proposal>>;

// One batch's proposals by position; all absent when the request fails.
Proposals batchProposals(std::span<const ClusterSample> batch, const OnDeviceLanguageModel& model) {
    // Sized up front so that an early return still gives one slot per group; a shorter list would
    // shift the proposals of later batches onto the wrong samples.
    Proposals proposals(batch.size());
    try {
        const std::unique_ptr<OnDeviceLanguageModel::Session> session = model.session(instructions());
        if (!session) return proposals;
        const JSONValue answer = session->respond(prompt(batch), GroupNames::schema(), true, kTemperature);
        const GroupNames names = GroupNames::fromJSON(answer);
        // The model may answer with too few or too many groups: with 6 asked and 4 answered, the
        // last two slots stay absent; with 8 answered, the last two answers are ignored.
        for (std::size_t i = 0; i < std::min(batch.size(), names.groups.size()); ++i) {
            proposals[i] = ClusterNameValidator::Proposal{names.groups[i].name, names.groups[i].suggestion};
        }
    } catch (...) {
        // One failing batch never fails the whole call; its groups keep their names.
        return Proposals(batch.size());
    }
    return proposals;
}

}  // namespace

Status status(const OnDeviceLanguageModel* model) {
    if (model == nullptr) return Status::unsupported();
    const auto availability = model->availability();
    if (availability.isAvailable()) return Status::available();
    switch (*availability.unavailableReason) {
        case Reason::deviceNotEligible: return Status::unsupported();
        case Reason::notEnabled:
            return Status::notReady("Turn on the on-device model in your system settings to use it for group names.");
        case Reason::modelNotReady: return Status::notReady("The on-device model is still getting ready. Try again later.");
        case Reason::other: break;
    }
    // Reached for `other`, and for a value outside the listed cases.
    return Status::notReady("The on-device model isn’t available right now.");
}

Status status() { return status(OnDeviceLanguageModel::system().get()); }
bool isAvailable(const OnDeviceLanguageModel* model) { return status(model).statusCase == Status::Case::available; }
bool isAvailable() { return isAvailable(OnDeviceLanguageModel::system().get()); }

const std::string& instructions() {
    static const std::string text =
        "You name groups of files on a person's spatial file board. For each group, in the same order, give a short, "
        "specific name of 2 to 4 words in Title Case that says what the files are about (a project, topic, or kind "
        "of document), not generic words like Files, Documents, Downloads, Misc, or Group. Also give one brief, "
        "practical tidy-up suggestion of at most 14 words, or an empty string if nothing useful comes to mind.";
    return text;
}

std::string prompt(std::span<const ClusterSample> batch) {
    std::vector<std::string> lines;
    for (std::size_t n = 0; n < batch.size(); ++n) {
        const ClusterSample& sample = batch[n];
        // Numbering restarts with each batch: the seventh sample is "Group 1" of the second
        // prompt.
        lines.push_back("Group " + std::to_string(n + 1) + " (current name: " + sample.localName + ")");
        for (std::size_t i = 0; i < std::min(sample.fileNames.size(), kMaxNames); ++i) {
            lines.push_back("- " + sample.fileNames[i]);
        }
        for (std::size_t i = 0; i < std::min(sample.snippets.size(), kMaxSnippets); ++i) {
            lines.push_back("  excerpt: " + std::string(Characters(sample.snippets[i]).prefix(kMaxSnippetCharacters)));
        }
    }
    std::string text;
    // The newline goes in front of each line but the first, so the text has no trailing newline
    // and an empty batch gives an empty text.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\n") + lines[i];
    return text;
}

ClusterSuggestions name(const std::vector<ClusterSample>& samples, const OnDeviceLanguageModel* model) {
    // This also covers a null model, whose status is unsupported, so the dereference in the loop
    // is valid.
    if (!isAvailable(model)) throw ClusterNamingError::onDeviceUnavailable();
    Proposals proposals;
    for (std::size_t start = 0; start < samples.size(); start += kBatchSize) {
        // With 14 samples the batches start at 0, 6 and 12 and hold 6, 6 and 2; the minimum keeps
        // the last span inside the vector.
        const std::span<const ClusterSample> batch(samples.data() + start, std::min(kBatchSize, samples.size() - start));
        for (auto& proposal : batchProposals(batch, *model)) proposals.push_back(std::move(proposal));
    }
    return ClusterNameValidator::validate(proposals, samples.size());
}

ClusterSuggestions name(const std::vector<ClusterSample>& samples) {
    return name(samples, OnDeviceLanguageModel::system().get());
}

}  // namespace tesselwick::OnDeviceNamer
