/*
 * Loads the settings from the defaults, then keeps the defaults and the running app in step with
 * later assignments. The constructor reads the stored values first and registers the observers
 * afterwards. From then on an assignment goes through its observer, which writes the value and,
 * for some settings, calls the attached effects. The API key takes another path: it lives in the
 * secret store, and the settings publish just whether one is there and why a write failed.
 */
#include "Model/AppSettings.h"

#include "AI/AnthropicClusterNamer.h"
#include "Foundation/JSONValue.h"
#include "Foundation/TextTrimming.h"

namespace tesselwick {

namespace {

// Missing data and data that does not decode both give the default policy, so a damaged entry
// cannot stop the settings from being made.
AISharingPolicy readPolicy(const Defaults& defaults) {
    auto data = defaults.data("aiPolicy");
    if (!data) return AppSettings::defaultPolicy();
    try {
        return AISharingPolicy::fromJSON(JSONValue::decode(*data));
    } catch (const JSONDecodeError&) {
        return AppSettings::defaultPolicy();
    }
}

// The stored value only when it is a boolean.
bool storedFlag(const Defaults& defaults, std::string_view key, bool fallback) {
    auto value = defaults.object(key);
    const bool* flag = value ? std::get_if<bool>(&*value) : nullptr;
    return flag ? *flag : fallback;
}

// A value of another type counts as missing: the text "8080" stored under mcpPort yields the
// fallback 47318, not 8080.
std::int64_t storedInteger(const Defaults& defaults, std::string_view key, std::int64_t fallback) {
    auto value = defaults.object(key);
    const std::int64_t* integer = value ? std::get_if<std::int64_t>(&*value) : nullptr;
    return integer ? *integer : fallback;
}

// Absent text and text that `parse` does not know end in the same fallback, so an unknown case
// name in the defaults does no harm.
template <typename Enum>
Enum storedCase(const Defaults& defaults, std::string_view key, std::optional<Enum> (*parse)(std::string_view),
                Enum fallback) {
    auto text = defaults.string(key);
    return text ? parse(*text).value_or(fallback) : fallback;
}

}  // namespace

AppSettings::AppSettings(std::shared_ptr<Defaults> defaults, std::shared_ptr<SecretStore> secrets,
                         std::shared_ptr<GroupNamers> namers, std::shared_ptr<MainLoop> loop)
    : defaults_(std::move(defaults)), secrets_(std::move(secrets)), namers_(std::move(namers)), loop_(std::move(loop)) {
    // Loading has to come before observing. With the observers in place first, each loaded value
    // would be written straight back and could run its effect while the settings are still being
    // built.
    readStoredValues();
    storeOnAssignment();
}

void AppSettings::readStoredValues() {
    const Defaults& stored = *defaults_;
    aiPolicy.set(readPolicy(stored));
    // The default model replaces a missing entry, not an empty one: a stored empty string is kept
    // as it is.
    aiModel.set(stored.string("aiModel").value_or(std::string(AnthropicClusterNamer::defaultModel)));
    analyzeContents.set(storedFlag(stored, "analyzeContents", true));
    groupNaming.set(storedCase(stored, "groupNaming", parseGroupNaming, GroupNaming::appleIntelligence));
    appearance.set(storedCase(stored, "appearance", parseAppAppearance, AppAppearance::system));
    shelfEdgeReveal.set(storedFlag(stored, "shelfEdgeReveal", true));
    includeSubfoldersByDefault.set(stored.boolReading("includeSubfoldersByDefault"));
    groupAnimation.set(storedCase(stored, "groupAnimation", parseGroupAnimation, GroupAnimation::fanOut));
    pinchGroups.set(storedFlag(stored, "pinchGroups", true));
    mcpEnabled.set(stored.boolReading("mcpEnabled"));
    mcpPort.set(storedInteger(stored, "mcpPort", kDefaultMCPPort));
    auto key = storedKey();
    hasAPIKey.set(key && !key->empty());
}

// Registered before any view can observe, so every other observer sees the
// value already stored and its effect applied.
void AppSettings::storeOnAssignment() {
    // The observers hold this plain reference. It stays valid because defaults_ keeps the object
    // alive and observations_, declared last in the class, is destroyed before it.
    Defaults& stored = *defaults_;
    // The key is captured as a view, not copied, so callers must pass text that lives as long as
    // the observer, such as a string literal.
    auto storeFlag = [&stored, this](Published<bool>& setting, std::string_view key) {
        observations_.push_back(setting.observe([&stored, key](bool on) { stored.set(key, on); }));
    };
    observations_.push_back(aiPolicy.observe([&stored](const AISharingPolicy& policy) {
        try {
            stored.set("aiPolicy", Defaults::Data{policy.json().encodedOrThrow()});
        } catch (const JSONEncodeError&) {
            // Removing the entry makes the next launch start from the default policy instead of an
            // older one that no longer matches what was chosen.
            stored.remove("aiPolicy");
        }
    }));
    observations_.push_back(aiModel.observe([&stored](const std::string& model) { stored.set("aiModel", model); }));
    storeFlag(analyzeContents, "analyzeContents");
    observations_.push_back(groupNaming.observe([&stored](GroupNaming naming) {
        stored.set("groupNaming", std::string(groupNamingText(naming)));
    }));
    observations_.push_back(appearance.observe([&stored, this](AppAppearance value) {
        stored.set("appearance", std::string(appAppearanceText(value)));
        applyAppearance();
    }));
    observations_.push_back(shelfEdgeReveal.observe([&stored, this](bool on) {
        stored.set("shelfEdgeReveal", on);
        if (auto effects = this->effects()) effects->setShelfEdgeReveal(on);
    }));
    storeFlag(includeSubfoldersByDefault, "includeSubfoldersByDefault");
    observations_.push_back(groupAnimation.observe([&stored](GroupAnimation animation) {
        stored.set("groupAnimation", std::string(groupAnimationText(animation)));
    }));
    storeFlag(pinchGroups, "pinchGroups");
    observations_.push_back(mcpEnabled.observe([&stored, this](bool on) {
        stored.set("mcpEnabled", on);
        if (auto effects = this->effects()) on ? effects->startMCP() : effects->stopMCP();
    }));
    observations_.push_back(mcpPort.observe([&stored, this](std::int64_t port) {
        stored.set("mcpPort", port);
        // While the server is switched off a new port is just stored, ready for the next start.
        // While it is on, startMCP is called again with no stopMCP before it, so an effects object
        // must accept a start when already started.
        if (auto effects = this->effects(); effects && mcpEnabled.get()) effects->startMCP();
    }));
}

void AppSettings::applyAppearance() const {
    if (auto effects = this->effects()) effects->applyAppearance(appearance.get());
}

// Asks the secret store on each call, so the key itself is not kept in the settings.
std::optional<std::string> AppSettings::storedKey() const { return secrets_->read(std::string(kAPIKeyAccount)); }

void AppSettings::setAPIKey(std::string_view key) {
    std::string trimmed(trimmingWhitespaceAndNewlines(key));
    bool stored = secrets_->write(trimmed, std::string(kAPIKeyAccount));
    apiKeyMessage.set(stored ? std::nullopt : std::optional<std::string>(secrets_->failureMessage()));
    // The flag follows what can be read, not the result of the write: if a new key is refused
    // while an older one is still stored, hasAPIKey stays true next to the failure message.
    auto readBack = storedKey();
    hasAPIKey.set(readBack && !readBack->empty());
}

}  // namespace tesselwick
