#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "Model/Updates.h"
#include "Platform/NullUpdater.h"
#include "SettingsViewsFixture.h"
#include "Views/Settings/GeneralSettingsPane.h"

namespace tesselwick::testing {
namespace {

// A single-threaded updater with an update server.
class HostedUpdater final : public Updater {
public:
    bool can = false;
    bool automatic = true;
    int checks = 0;
    std::function<void()> observer;

    bool canCheckForUpdates() const override { return can; }
    Observation observeCanCheck(std::function<void()> changed) override {
        observer = std::move(changed);
        observer();
        return Observation([this] { observer = nullptr; });
    }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override { automatic = on; }
    std::optional<std::string> serverHost() const override { return "updates.tesselwick.org"; }
};

using UpdateSettingsTest = SettingsViewsTest;

TEST_F(UpdateSettingsTest, CheckNowFollowsTheUpdaterAndTheToggleShowsWhatItKept) {
    auto updater = std::make_shared<HostedUpdater>();
    auto updates = Updates::make(updater, loop);
    GeneralSettingsPane pane(*settings, updates);
    auto* checkNow = pane.findChild<QPushButton*>("checkNow");
    auto* automatic = pane.findChild<QCheckBox*>("automaticallyChecksForUpdates");
    auto* caption = pane.findChild<QLabel*>("updatesCaption");
    ASSERT_TRUE(checkNow && automatic && caption);
    EXPECT_EQ(caption->text(),
              "Tesselwick asks updates.tesselwick.org about once a day, sending only its name and "
              "version, and asks you before installing an update.");
    EXPECT_FALSE(checkNow->isEnabled());

    updater->can = true;
    updater->observer();
    EXPECT_FALSE(checkNow->isEnabled()) << "the flag reaches the button only through the main loop";
    loop->runPending();
    EXPECT_TRUE(checkNow->isEnabled());
    checkNow->click();
    EXPECT_EQ(updater->checks, 1);

    EXPECT_TRUE(automatic->isChecked());
    automatic->click();
    EXPECT_FALSE(updater->automatic);
    EXPECT_FALSE(automatic->isChecked());
}

TEST_F(UpdateSettingsTest, WithTheSystemsPackagesNothingIsCheckedHere) {
    auto updates = Updates::make(std::make_shared<NullUpdater>(), loop);
    loop->runPending();
    GeneralSettingsPane pane(*settings, updates);
    auto* automatic = pane.findChild<QCheckBox*>("automaticallyChecksForUpdates");
    auto* caption = pane.findChild<QLabel*>("updatesCaption");
    ASSERT_TRUE(automatic && caption);
    EXPECT_EQ(caption->text(), "Updates come with your system’s packages; Tesselwick doesn’t check for them itself.");
    EXPECT_FALSE(pane.findChild<QPushButton*>("checkNow")->isEnabled());
    // The updater keeps automatic checks off: the toggle reads that back.
    automatic->click();
    EXPECT_FALSE(automatic->isChecked());
}

}  // namespace
}  // namespace tesselwick::testing
