#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Persistence/TemporaryFolder.h"
#include "Model/AppSettings.h"
#include "Platform/InMemorySecretStore.h"
#include "Runtime/ManualLoop.h"

namespace tesselwick::testing {

// Records each effect as a line: "appearance dark", "edgeReveal off", "startMCP", "stopMCP".
class FakeSettingsEffects final : public SettingsEffects {
public:
    std::vector<std::string> calls;

    void applyAppearance(AppAppearance appearance) override {
        calls.push_back("appearance " + std::string(appAppearanceText(appearance)));
    }
    void setShelfEdgeReveal(bool on) override { calls.push_back(on ? "edgeReveal on" : "edgeReveal off"); }
    void startMCP() override { calls.push_back("startMCP"); }
    void stopMCP() override { calls.push_back("stopMCP"); }
};

// Keeps each naming request with its completion, to be answered by the test.
class FakeGroupNamers final : public GroupNamers {
public:
    struct Request {
        std::optional<CloudNamerSetup> namer;  // none for the on-device namer
        std::vector<ClusterSample> samples;
        std::optional<AISharingPolicy> policy;
        Completion done;
    };
    bool available = false;
    std::vector<Request> requests;

    bool onDeviceAvailable() const override { return available; }
    void nameOnDevice(std::vector<ClusterSample> samples, Completion done) override {
        requests.push_back({std::nullopt, std::move(samples), std::nullopt, std::move(done)});
    }
    void nameInCloud(const CloudNamerSetup& namer, std::vector<ClusterSample> samples,
                     const AISharingPolicy& policy, Completion done) override {
        requests.push_back({namer, std::move(samples), policy, std::move(done)});
    }
};

// A temporary XDG_CONFIG_HOME holding a real defaults file, with the
// settings' other ports as fakes.
class SettingsFixture {
public:
    TemporaryFolder config;
    std::string defaultsPath = (config.path() / "Tesselwick" / "defaults.json").string();
    std::shared_ptr<ManualLoop> loop = std::make_shared<ManualLoop>();
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::shared_ptr<FakeGroupNamers> namers = std::make_shared<FakeGroupNamers>();
    std::shared_ptr<FakeSettingsEffects> effects = std::make_shared<FakeSettingsEffects>();

    // The file as a person or another version might have left it.
    void writeDefaults(const std::string& json) const {
        std::filesystem::create_directories(config.path() / "Tesselwick");
        std::ofstream(defaultsPath, std::ios::binary) << json;
    }
    std::string defaultsText() const {
        std::ifstream file(defaultsPath, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // What a fresh reader of the file finds under `key`.
    std::optional<Defaults::Value> stored(std::string_view key) const { return Defaults(defaultsPath).object(key); }

    std::shared_ptr<Defaults> defaults() const { return std::make_shared<Defaults>(defaultsPath); }
    std::unique_ptr<AppSettings> makeSettings(std::shared_ptr<Defaults> shared = nullptr) const {
        return std::make_unique<AppSettings>(shared ? shared : defaults(), secrets, namers, loop);
    }
};

}  // namespace tesselwick::testing
