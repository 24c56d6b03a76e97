/*
 * Runs the blocking namers on workers and reports each result as one outcome holding either
 * suggestions or an exception. Both naming methods pack what they need into a closure and pass it
 * to runNaming, which calls the completion on the worker. Callers that need another thread must
 * move the outcome there themselves.
 */
#include "Model/BackgroundGroupNamers.h"

#include "AI/AnthropicClusterNamer.h"
#include "AI/OnDeviceNamer.h"

namespace tesselwick {

namespace {

// Runs one blocking naming call on a worker; any failure fails the whole call.
template <typename Call>
void runNaming(Workers& workers, Call call, GroupNamers::Completion done) {
    workers.run(Workers::Priority::userInitiated, [call = std::move(call), done = std::move(done)] {
        NamingOutcome outcome;
        try {
            outcome.suggestions = call();
        } catch (...) {
            // The exception is carried as a value because it could not otherwise cross to the
            // caller's thread. The suggestions stay empty in that case.
            outcome.error = std::current_exception();
        }
        done(std::move(outcome));
    });
}

}  // namespace

BackgroundGroupNamers::BackgroundGroupNamers(std::shared_ptr<Workers> workers, std::shared_ptr<HTTPClient> session,
                                             std::shared_ptr<const OnDeviceLanguageModel> model)
    : workers_(std::move(workers)), session_(std::move(session)), model_(std::move(model)) {}

bool BackgroundGroupNamers::onDeviceAvailable() const { return OnDeviceNamer::isAvailable(model_.get()); }

void BackgroundGroupNamers::nameOnDevice(std::vector<ClusterSample> samples, Completion done) {
    // The closure shares ownership of the model, so the plain pointer given to the namer stays
    // valid for the whole call.
    runNaming(
        *workers_, [model = model_, samples = std::move(samples)] { return OnDeviceNamer::name(samples, model.get()); },
        std::move(done));
}

void BackgroundGroupNamers::nameInCloud(const CloudNamerSetup& namer, std::vector<ClusterSample> samples,
                                        const AISharingPolicy& policy, Completion done) {
    // Built before the work is queued, from the setup's key and model. The closure owns the namer,
    // the samples and a copy of the policy, so the caller's references need not last until the
    // worker runs.
    AnthropicClusterNamer cloud(namer.apiKey, namer.model, session_);
    runNaming(
        *workers_, [cloud = std::move(cloud), samples = std::move(samples), policy] { return cloud.name(samples, policy); },
        std::move(done));
}

}  // namespace tesselwick
