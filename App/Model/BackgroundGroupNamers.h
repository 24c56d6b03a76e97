#pragma once

#include <memory>

#include "AI/HTTPClient.h"
#include "AI/OnDeviceLanguageModel.h"
#include "Model/GroupNamers.h"
#include "Runtime/Workers.h"

namespace tesselwick {

// The app's group namers: the on-device namer and the cloud namer, each call
// run on a worker, since both block until their model answers.
class BackgroundGroupNamers final : public GroupNamers {
public:
    // `session` sends the cloud requests; `model` is the on-device model (none
    // on this system).
    BackgroundGroupNamers(std::shared_ptr<Workers> workers, std::shared_ptr<HTTPClient> session,
                          std::shared_ptr<const OnDeviceLanguageModel> model = OnDeviceLanguageModel::system());

    bool onDeviceAvailable() const override;
    void nameOnDevice(std::vector<ClusterSample> samples, Completion done) override;
    void nameInCloud(const CloudNamerSetup& namer, std::vector<ClusterSample> samples, const AISharingPolicy& policy,
                     Completion done) override;

private:
    std::shared_ptr<Workers> workers_;
    std::shared_ptr<HTTPClient> session_;
    std::shared_ptr<const OnDeviceLanguageModel> model_;
};

}  // namespace tesselwick
