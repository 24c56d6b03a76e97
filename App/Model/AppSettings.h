#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AI/AISharingPolicy.h"
#include "Canvas/GroupAnimation.h"
#include "Model/AppAppearance.h"
#include "Model/GroupNamers.h"
#include "Model/GroupNaming.h"
#include "Model/NamingPlan.h"
#include "Model/SettingsEffects.h"
#include "Platform/Defaults.h"
#include "Platform/SecretStore.h"
#include "Runtime/MainLoop.h"
#include "Runtime/Published.h"

namespace tesselwick {

// Every user setting, on the main thread. Each is read from the defaults when
// the settings are made and stored under its own name on every assignment,
// an equal value too, before its effect runs. Making the settings runs no
// effect: the app applies them at launch.
class AppSettings {
public:
    static constexpr std::string_view kAPIKeyAccount = "anthropic-api-key";
    static constexpr std::int64_t kDefaultMCPPort = 47318;
    static AISharingPolicy defaultPolicy() { return {false, true, false}; }

    AppSettings(std::shared_ptr<Defaults> defaults, std::shared_ptr<SecretStore> secrets,
                std::shared_ptr<GroupNamers> namers, std::shared_ptr<MainLoop> loop);
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Held weakly; until one is attached, effects do nothing.
    void attachEffects(std::weak_ptr<SettingsEffects> effects) { effects_ = std::move(effects); }

    // Stores the key without surrounding blanks (blank text removes it), then
    // reads it back into hasAPIKey. When the secret store refuses, nothing is
    // kept anywhere else and apiKeyMessage says why.
    void setAPIKey(std::string_view key);
    // The cloud namer, when the policy allows requests and a key is stored.
    std::optional<CloudNamerSetup> clusterNamer() const;
    // Nothing when groups get keyword names.
    std::optional<NamingPlan> namingPlan() const;
    void applyAppearance() const;

private:
    std::shared_ptr<Defaults> defaults_;
    std::shared_ptr<SecretStore> secrets_;
    std::shared_ptr<GroupNamers> namers_;
    std::shared_ptr<MainLoop> loop_;
    std::weak_ptr<SettingsEffects> effects_;

public:
    // The settings, bound to by the settings window.
    Published<AISharingPolicy> aiPolicy;
    Published<std::string> aiModel;
    Published<bool> analyzeContents;
    Published<GroupNaming> groupNaming;
    Published<AppAppearance> appearance;
    Published<bool> shelfEdgeReveal;
    Published<bool> includeSubfoldersByDefault;
    Published<GroupAnimation> groupAnimation;
    Published<bool> pinchGroups;
    Published<bool> mcpEnabled;
    Published<std::int64_t> mcpPort;
    // Set only by the settings: whether the secret store holds a key.
    Published<bool> hasAPIKey{false};
    // Why the key could not be stored; nothing after a write that worked.
    Published<std::optional<std::string>> apiKeyMessage;

private:
    void readStoredValues();
    void storeOnAssignment();
    std::shared_ptr<SettingsEffects> effects() const { return effects_.lock(); }
    std::optional<std::string> storedKey() const;

    std::vector<Observation> observations_;
};

}  // namespace tesselwick
