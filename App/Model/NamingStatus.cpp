/*
 * Picks the sentence that tells which namer is in effect. Keywords and cloud are settled from the
 * settings alone; the on-device choice goes on to onDeviceStatus, which looks at the model's
 * state.
 */
#include "Model/NamingStatus.h"

#include "Model/AppSettings.h"

namespace tesselwick {

namespace {

std::string onDeviceStatus(const OnDeviceNamer::Status& status) {
    using Case = OnDeviceNamer::Status::Case;
    switch (status.statusCase) {
    case Case::available:
        return "The on-device model names groups and suggests tidy-ups. It runs entirely on this computer, so it "
               "may read file names and short excerpts.";
    case Case::unsupported:
        return "This computer can’t run the on-device model, so keyword names are used.";
    case Case::notReady:
        break;
    }
    // The status message must be a full sentence, as another follows it: “The model is loading.”
    // becomes “The model is loading. Keyword names are used meanwhile.”
    return status.message + " Keyword names are used meanwhile.";
}

}  // namespace

std::string namingStatus(const AppSettings& settings, const OnDeviceNamer::Status& onDevice) {
    switch (settings.groupNaming.get()) {
    case GroupNaming::keywords:
        return "Groups are named from words their files share. Nothing leaves your computer.";
    case GroupNaming::cloud:
        // Cloud can be chosen before its setup yields a namer, so the choice alone isn't enough to
        // promise cloud names.
        if (!settings.clusterNamer())
            return "Turn on cloud naming and add a key below. Until then, keyword names are used.";
        return "Group names come from Anthropic’s API, using only what you allow below.";
    case GroupNaming::appleIntelligence:
        break;
    }
    return onDeviceStatus(onDevice);
}

}  // namespace tesselwick
