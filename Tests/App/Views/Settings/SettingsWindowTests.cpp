#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>

#include "SettingsViewsFixture.h"
#include "Views/Settings/GeneralSettingsPane.h"

namespace tesselwick::testing {
namespace {

class SettingsWindowTest : public SettingsViewsTest {
protected:
    void SetUp() override { settings->attachEffects(effects); }
};

TEST_F(SettingsWindowTest, OneWindowAtATimeFreshAfterClosing) {
    SettingsWindow* first = SettingsWindow::showShared(*settings);
    EXPECT_EQ(SettingsWindow::showShared(*settings), first);
    EXPECT_EQ(first->windowTitle(), "Tesselwick Settings");
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->width(), SettingsWindow::kWidth);
    EXPECT_TRUE(first->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(first->tabs()->tabText(0), "General");

    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SettingsWindow::current(), nullptr);
    EXPECT_NE(SettingsWindow::showShared(*settings), nullptr);
}

TEST_F(SettingsWindowTest, ControlsWriteOnlyWhenTheUserActs) {
    GeneralSettingsPane pane(*settings, nullptr);
    auto* reveal = named<QCheckBox>(pane, "shelfEdgeReveal");
    auto* pinch = named<QCheckBox>(pane, "pinchGroups");
    auto* animation = named<QComboBox>(pane, "groupAnimation");
    auto* caption = named<QLabel>(pane, "groupAnimationCaption");
    ASSERT_TRUE(reveal && pinch && animation && caption);
    EXPECT_TRUE(effects->calls.empty()) << "showing the pane writes nothing";

    // The user's click writes, and its effect runs once.
    const bool revealBefore = settings->shelfEdgeReveal.get();
    reveal->click();
    EXPECT_EQ(settings->shelfEdgeReveal.get(), !revealBefore);
    EXPECT_EQ(effects->calls, std::vector<std::string>{!revealBefore ? "edgeReveal on" : "edgeReveal off"});

    // A change made elsewhere (the Appearance menu) shows without being written back.
    effects->calls.clear();
    settings->appearance.set(AppAppearance::dark);
    auto buttons = pane.findChild<QWidget*>("appearance")->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(buttons[2]->isChecked());
    EXPECT_EQ(effects->calls, std::vector<std::string>{"appearance dark"});
    buttons[1]->click();
    EXPECT_EQ(settings->appearance.get(), AppAppearance::light);

    settings->pinchGroups.set(!settings->pinchGroups.get());
    EXPECT_EQ(pinch->isChecked(), settings->pinchGroups.get());

    settings->groupAnimation.set(GroupAnimation::ripple);
    EXPECT_EQ(animation->currentText(), "Ripple");
    EXPECT_EQ(caption->text(), "Cards appear in a wave that spreads out from the ball. With animations turned off, "
                               "groups fade instead.");
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    animation->activated(0);
    EXPECT_EQ(settings->groupAnimation.get(), GroupAnimation::fanOut);
    EXPECT_EQ(stored("groupAnimation"), Defaults::Value(std::string("fanOut")));
}

TEST_F(SettingsWindowTest, TheWindowIsNoTallerThanTheScreen) {
    SettingsWindow* window = SettingsWindow::showShared(*settings);
    const int available = window->screen()->availableGeometry().height();
    EXPECT_LE(window->height(), available);
    EXPECT_GT(window->height(), window->tabs()->tabBar()->sizeHint().height());
}

}  // namespace
}  // namespace tesselwick::testing

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
