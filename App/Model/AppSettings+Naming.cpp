/*
 * Turns the current naming settings into a plan, or into nothing when groups get keyword names or
 * the chosen namer cannot be used. namingPlan picks the on-device or the cloud case, and the cloud
 * case leaves the policy and key checks to clusterNamer. The plan's closure hands the samples to
 * the shared namers, with the completion wrapped by onLoop so that the outcome comes back through
 * the main loop.
 */
#include "Model/AppSettings.h"
#include "Model/SettingsTexts.h"

namespace tesselwick {

namespace {

// Hands each answer back to the main loop, as the plan promises.
GroupNamers::Completion onLoop(std::shared_ptr<MainLoop> loop, NamingPlan::Completion done) {
    // The outer closure keeps its own `done` and copies it into the posted task. The inner one is
    // mutable because the outcome is moved on a second time.
    return [loop = std::move(loop), done = std::move(done)](NamingOutcome outcome) {
        loop->post([done, outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
    };
}

}  // namespace

std::optional<CloudNamerSetup> AppSettings::clusterNamer() const {
    if (!aiPolicy.get().allowsRequests()) return std::nullopt;
    auto key = storedKey();
    if (!key || key->empty()) return std::nullopt;
    return CloudNamerSetup{*key, aiModel.get()};
}

std::optional<NamingPlan> AppSettings::namingPlan() const {
    switch (groupNaming.get()) {
        case GroupNaming::keywords: return std::nullopt;
        case GroupNaming::appleIntelligence: {
            if (!namers_->onDeviceAvailable()) return std::nullopt;
            // Captures the shared namers and loop instead of `this`, so a plan can outlive the
            // settings that made it.
            auto run = [namers = namers_, loop = loop_](std::vector<ClusterSample> samples,
                                                        NamingPlan::Completion done) {
                namers->nameOnDevice(std::move(samples), onLoop(loop, std::move(done)));
            };
            return NamingPlan{std::string(SettingsTexts::onDeviceNamingLabel), analyzeContents.get(), run};
        }
        case GroupNaming::cloud: {
            auto namer = clusterNamer();
            if (!namer) return std::nullopt;
            // Fixed now: later changes to the settings do not reach this plan.
            AISharingPolicy policy = aiPolicy.get();
            auto run = [namers = namers_, loop = loop_, namer = *namer, policy](std::vector<ClusterSample> samples,
                                                                               NamingPlan::Completion done) {
                namers->nameInCloud(namer, std::move(samples), policy, onLoop(loop, std::move(done)));
            };
            return NamingPlan{namer->model, policy.sendSnippets, run};
        }
    }
    return std::nullopt;
}

}  // namespace tesselwick
