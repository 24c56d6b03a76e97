#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include "App/Model/SettingsFakes.h"
#include "Views/Settings/SettingsWindow.h"

namespace tesselwick::testing {

// Real settings over a temporary config folder; the shared window goes with each test.
class SettingsViewsTest : public ::testing::Test, public SettingsFixture {
protected:
    std::unique_ptr<AppSettings> settings = makeSettings();

    void TearDown() override { delete SettingsWindow::current(); }

    template <typename Widget>
    static Widget* named(QWidget& root, const char* name) {
        auto* found = root.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

}  // namespace tesselwick::testing
