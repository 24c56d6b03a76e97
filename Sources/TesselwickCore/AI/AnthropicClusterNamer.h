#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AI/AISharingPolicy.h"
#include "AI/ClusterSample.h"
#include "AI/ClusterSuggestion.h"
#include "AI/CloudNamingModel.h"
#include "AI/HTTPClient.h"

namespace tesselwick {

// Names groups through the cloud messages API, only when the user opted in.
class AnthropicClusterNamer {
public:
    static constexpr std::string_view defaultModel = kDefaultCloudNamingModel;
    static constexpr std::string_view endpoint = "https://api.anthropic.com/v1/messages";
    static constexpr std::string_view apiVersion = "2023-06-01";
    static constexpr int maxTokens = 1500;
    static constexpr std::chrono::seconds timeout{60};

    AnthropicClusterNamer(std::string apiKey, std::string model, std::shared_ptr<HTTPClient> session);

    // One optional suggestion per sample, in order, from one request. Blocks:
    // the caller runs it on a worker. Throws ClusterNamingError (notAllowed and
    // missingKey before anything is sent), HTTPTransportError or JSONDecodeError.
    ClusterSuggestions name(const std::vector<ClusterSample>& samples, const AISharingPolicy& policy) const;

    const std::string& apiKey() const { return apiKey_; }
    const std::string& model() const { return model_; }
    const std::shared_ptr<HTTPClient>& session() const { return session_; }

    // Tests send to a loopback stand-in instead of the provider.
    void overrideEndpointForTesting(std::string url) { endpoint_ = std::move(url); }

private:
    HTTPClient::Request request(const std::vector<ClusterSample>& samples, const AISharingPolicy& policy) const;

    std::string apiKey_;
    std::string model_;
    std::shared_ptr<HTTPClient> session_;
    std::string endpoint_{endpoint};
};

}  // namespace tesselwick
