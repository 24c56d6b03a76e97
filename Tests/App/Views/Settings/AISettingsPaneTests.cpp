#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Platform/SecretStore.h"
#include "SettingsViewsFixture.h"
#include "Views/Settings/AISettingsPane.h"

namespace tesselwick::testing {
namespace {

class AISettingsPaneTest : public SettingsViewsTest {
protected:
    int cacheClears = 0;
    OnDeviceNamer::Status onDevice = OnDeviceNamer::Status::unsupported();
    AISettingsPane::Services services() {
        return {[this] { ++cacheClears; }, [this] { return onDevice; }};
    }
};

TEST_F(AISettingsPaneTest, TheKeyGoesToTheKeyringAndLeavesTheField) {
    AISettingsPane pane(*settings, services());
    auto* key = named<QLineEdit>(pane, "apiKey");
    auto* save = named<QPushButton>(pane, "saveAPIKey");
    auto* remove = named<QPushButton>(pane, "removeAPIKey");
    auto* status = named<QLabel>(pane, "namingStatus");
    ASSERT_TRUE(key && save && remove && status);
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_EQ(key->placeholderText(), "sk-ant-…");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(remove->isHidden());

    settings->groupNaming.set(GroupNaming::cloud);
    settings->aiPolicy.set({true, true, false});
    EXPECT_EQ(status->text(), "Turn on cloud naming and add a key below. Until then, keyword names are used.");

    QTest::keyClicks(key, "  sk-ant-secret  ");
    EXPECT_TRUE(save->isEnabled());
    save->click();
    EXPECT_EQ(key->text(), "");
    EXPECT_FALSE(key->isUndoAvailable());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(secrets->read(std::string(AppSettings::kAPIKeyAccount)), "sk-ant-secret");
    EXPECT_EQ(key->placeholderText(), "Saved in keyring");
    EXPECT_FALSE(remove->isHidden());
    EXPECT_EQ(status->text(), "Group names come from Anthropic’s API, using only what you allow below.");
    EXPECT_EQ(defaultsText().find("secret"), std::string::npos);

    remove->click();
    EXPECT_FALSE(settings->hasAPIKey.get());
    EXPECT_TRUE(remove->isHidden());
}

TEST_F(AISettingsPaneTest, ReturnInTheKeyFieldPressesNothing) {
    SettingsWindow* window = SettingsWindow::showShared(*settings, services());
    settings->setAPIKey("sk-ant-kept");
    auto* key = named<QLineEdit>(*window, "apiKey");
    ASSERT_TRUE(key);
    for (auto* button : window->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
    }
    QTest::keyClicks(key, "typed");
    QTest::keyClick(key, Qt::Key_Return);
    EXPECT_TRUE(settings->hasAPIKey.get()) << "Remove was pressed";
    EXPECT_EQ(secrets->read(std::string(AppSettings::kAPIKeyAccount)), "sk-ant-kept") << "Save was pressed";
    EXPECT_EQ(cacheClears, 0);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AISettingsPaneTest, CloudTogglesFollowEachOtherWithoutLosingTheirValues) {
    AISettingsPane pane(*settings, services());
    auto* enabled = named<QCheckBox>(pane, "aiPolicy.enabled");
    auto* names = named<QCheckBox>(pane, "aiPolicy.sendFileNames");
    auto* snippets = named<QCheckBox>(pane, "aiPolicy.sendSnippets");
    ASSERT_TRUE(enabled && names && snippets);
    // The default policy: off, names allowed, excerpts not.
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_TRUE(names->isChecked());
    EXPECT_FALSE(names->isEnabled());
    EXPECT_FALSE(snippets->isEnabled());

    enabled->click();
    EXPECT_TRUE(settings->aiPolicy.get().enabled);
    EXPECT_TRUE(names->isEnabled());
    EXPECT_TRUE(snippets->isEnabled());
    names->click();
    EXPECT_FALSE(settings->aiPolicy.get().sendFileNames);
    EXPECT_FALSE(snippets->isEnabled());
    EXPECT_TRUE(settings->aiPolicy.get().enabled);
}

TEST_F(AISettingsPaneTest, ClearingTheCacheHappensOnce) {
    AISettingsPane pane(*settings, services());
    auto* clear = named<QPushButton>(pane, "clearAnalysisCache");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->text(), "Clear Analysis Cache");
    clear->click();
    clear->click();
    EXPECT_EQ(cacheClears, 1);
    EXPECT_EQ(clear->text(), "Cleared");
    EXPECT_FALSE(clear->isEnabled());
}

TEST_F(AISettingsPaneTest, TheNamingLineShowsTheOnDeviceModelsState) {
    onDevice = OnDeviceNamer::Status::notReady("Turn on the on-device model in your system settings.");
    settings->groupNaming.set(GroupNaming::appleIntelligence);
    AISettingsPane pane(*settings, services());
    auto* status = named<QLabel>(pane, "namingStatus");
    auto* picker = named<QComboBox>(pane, "groupNaming");
    ASSERT_TRUE(status && picker);
    EXPECT_EQ(picker->currentText(), "The on-device model (on this computer)");
    EXPECT_EQ(status->text(),
              "Turn on the on-device model in your system settings. Keyword names are used meanwhile.");
    picker->activated(1);
    EXPECT_EQ(settings->groupNaming.get(), GroupNaming::keywords);
    EXPECT_EQ(status->text(), "Groups are named from words their files share. Nothing leaves your computer.");
}

}  // namespace
}  // namespace tesselwick::testing
