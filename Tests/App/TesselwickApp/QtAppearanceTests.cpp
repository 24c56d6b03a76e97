#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QStyle>

#include "TesselwickApp/QtAppearance.h"

namespace tesselwick::testing {
namespace {

class QtAppearanceTest : public ::testing::Test {
protected:
    QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }
    QColor window() const { return QApplication::palette().color(QPalette::Active, QPalette::Window); }
    void TearDown() override { app().setPalette(QtAppearance::lightPalette()); }
};

QDBusConnection noBus() { return QDBusConnection(QStringLiteral("no bus")); }
QDBusVariant scheme(uint value) { return QDBusVariant(QVariant::fromValue(value)); }

TEST_F(QtAppearanceTest, LightAndDarkAreFixedSystemFollowsThePortal) {
    app().setPalette(QtAppearance::lightPalette());
    QtAppearance appearance(app(), noBus());
    EXPECT_EQ(app().style()->name().toLower(), "fusion");
    const QColor atStart = window();

    appearance.apply(AppAppearance::dark);
    EXPECT_LT(window().lightnessF(), 0.25);
    EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightnessF(), 0.8);
    appearance.apply(AppAppearance::light);
    EXPECT_EQ(window(), QtAppearance::lightPalette().color(QPalette::Window));
    EXPECT_GT(window().lightnessF(), 0.8);

    // Without a portal "system" keeps the palette found at start.
    appearance.apply(AppAppearance::system);
    EXPECT_FALSE(appearance.systemPrefersDark());
    EXPECT_EQ(window(), atStart);

    struct Step {
        const char* group;
        const char* key;
        uint value;
        bool dark;
    };
    const Step steps[] = {
        {"org.freedesktop.appearance", "color-scheme", 1, true},
        {"org.freedesktop.appearance", "accent-color", 0, true},  // another key changes nothing
        {"org.freedesktop.appearance", "color-scheme", 2, false},
        {"org.freedesktop.appearance", "color-scheme", 1, true},
        {"org.freedesktop.appearance", "color-scheme", 0, false},
        {"org.gnome.desktop.interface", "color-scheme", 1, false},
    };
    for (const Step& step : steps) {
        appearance.settingChanged(step.group, step.key, scheme(step.value));
        EXPECT_EQ(window().lightnessF() < 0.25, step.dark) << step.key << " " << step.value;
    }

    // A chosen look stays when the desktop changes.
    appearance.apply(AppAppearance::light);
    appearance.settingChanged("org.freedesktop.appearance", "color-scheme", scheme(1));
    EXPECT_GT(window().lightnessF(), 0.8);
    // And comes back when the choice returns to the system's.
    appearance.apply(AppAppearance::system);
    EXPECT_LT(window().lightnessF(), 0.25);
}

TEST_F(QtAppearanceTest, ThePortalsAnswerMayComeWrappedInVariants) {
    QtAppearance appearance(app(), noBus());
    appearance.apply(AppAppearance::system);
    const QVariant wrapped = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))));
    appearance.settingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(wrapped));
    EXPECT_TRUE(appearance.systemPrefersDark());
}

}  // namespace
}  // namespace tesselwick::testing
