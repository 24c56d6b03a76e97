#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDBusConnection>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>

#include "AppFixture.h"
#include "TesselwickApp/QtAppearance.h"
#include "Support/WidgetScreenshots.h"

namespace tesselwick::testing {
namespace {

// The widget at device pixel ratio 2 over the window colour, saved as screenshots/first-hour/<name>.png.
QImage shootFirstHour(QWidget& widget, const QString& name) {
    QCoreApplication::processEvents();
    QImage image = renderAt2x(widget, QApplication::palette().color(QPalette::Window));
    keepScreenshot(image, TESSELWICK_FIRST_HOUR_SCREENSHOTS_DIR, name);
    return image;
}

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The ink of a drawing: the pixel of `area` (in points) that stands out most from `background`.
QColor ink(const QImage& image, QRect area, QColor background) {
    QColor found = background;
    for (int y = area.top() * 2; y < (area.bottom() + 1) * 2 && y < image.height(); ++y)
        for (int x = area.left() * 2; x < (area.right() + 1) * 2 && x < image.width(); ++x)
            if (distance(image.pixelColor(x, y), background) > distance(found, background))
                found = image.pixelColor(x, y);
    return found;
}

// The average colour of `area` (in points).
QColor average(const QImage& image, QRect area) {
    double red = 0, green = 0, blue = 0;
    int count = 0;
    for (int y = area.top() * 2; y < (area.bottom() + 1) * 2 && y < image.height(); ++y)
        for (int x = area.left() * 2; x < (area.right() + 1) * 2 && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red(), green += c.green(), blue += c.blue();
            ++count;
        }
    if (count == 0) return {};
    return QColor(int(red / count), int(green / count), int(blue / count));
}

QRect placeIn(QWidget& root, QWidget& part) { return QRect(part.mapTo(&root, QPoint()), part.size()); }

class LiveAppearanceTest : public AppFixture {
public:
    ~LiveAppearanceTest() override { useAppearance(false); }

    QtAppearance appearance{*qApp, QDBusConnection(QStringLiteral("no bus"))};

    SettingsWindow& openSettings() {
        menus().action(AppCommand::settings)->trigger();
        return *SettingsWindow::current();
    }
    static QColor text() { return QApplication::palette().color(QPalette::WindowText); }
    static QColor window() { return QApplication::palette().color(QPalette::Window); }
};

TEST_F(LiveAppearanceTest, TheToolbarAndSettingsFollowASwitchWhileOpen) {
    launch();
    loop->advance(2);
    SettingsWindow& settingsWindow = openSettings();
    QToolBar* toolbar = mainWindow().toolbar();
    BoardToolbar* content = mainWindow().boardView()->toolbar();
    ASSERT_TRUE(toolbar && content);
    const std::pair<AppAppearance, const char*> steps[] = {
        {AppAppearance::light, "light"}, {AppAppearance::dark, "dark"}, {AppAppearance::light, "light-again"}};
    for (const auto& [look, name] : steps) {
        appearance.apply(look);
        const QImage bar = shootFirstHour(*toolbar, QStringLiteral("toolbar-%1").arg(name));
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(content->addFolderButton()),
                                        static_cast<QAbstractButton*>(content->historyButton()),
                                        static_cast<QAbstractButton*>(content->toolButton(CanvasTool::hand)),
                                        static_cast<QAbstractButton*>(content->toolButton(CanvasTool::lasso))}) {
            const QRect place = placeIn(*toolbar, *button);
            const QSize icon = button->iconSize();
            const QRect drawing(place.center() - QPoint(icon.width() / 2, icon.height() / 2), icon);
            // Drawn symbols are scaled down, so their darkest pixel is a little short of the ink.
            EXPECT_LT(distance(ink(bar, drawing, window()), text()), 100)
                << name << " " << button->accessibleName().toStdString();
        }

        for (int tab = 0; tab < settingsWindow.tabs()->count(); ++tab) {
            settingsWindow.tabs()->setCurrentIndex(tab);
            const QImage shown = shootFirstHour(settingsWindow, QStringLiteral("settings-%1-%2").arg(tab).arg(name));
            auto* area = qobject_cast<QScrollArea*>(settingsWindow.tabs()->currentWidget());
            ASSERT_TRUE(area);
            // Just inside the pane's padding, where nothing but the pane's background shows.
            const QPoint corner = area->widget()->mapTo(&settingsWindow, QPoint(4, 4));
            EXPECT_LT(distance(shown.pixelColor(corner * 2), window()), 12) << name << " tab " << tab;
            // The first section, its own fill and the ink of its first row.
            auto* section = area->widget()->findChild<QWidget*>("settingsSection");
            ASSERT_TRUE(section);
            const QPoint inside = section->mapTo(&settingsWindow, QPoint(4, section->height() / 2));
            EXPECT_LT(distance(shown.pixelColor(inside * 2), QApplication::palette().color(QPalette::AlternateBase)), 12)
                << name << " tab " << tab;
            auto* label = section->findChild<QLabel*>();
            ASSERT_TRUE(label);
            const QColor fill = QApplication::palette().color(QPalette::AlternateBase);
            EXPECT_LT(distance(ink(shown, placeIn(settingsWindow, *label), fill), text()), 120)
                << name << " " << label->text().toStdString();
            const QRect tabBar = placeIn(settingsWindow, *settingsWindow.tabs()->tabBar());
            const QRect firstTab = settingsWindow.tabs()->tabBar()->tabRect(0).translated(tabBar.topLeft());
            const QRect iconArea(firstTab.topLeft(), QSize(firstTab.height(), firstTab.height()));
            EXPECT_LT(distance(ink(shown, iconArea.adjusted(2, 2, -2, -2), window()), text()), 120)
                << name << " tab icon";
        }
        settingsWindow.tabs()->setCurrentIndex(0);
        const QImage general = shootFirstHour(settingsWindow, QStringLiteral("settings-%1").arg(name));
        auto* segments = settingsWindow.findChild<QWidget*>("appearance");
        ASSERT_TRUE(segments);
        const auto buttons = segments->findChildren<QAbstractButton*>();
        ASSERT_EQ(buttons.size(), 3);
        // The segment of the look now shown, as a user picking it leaves it.
        const int picked = look == AppAppearance::dark ? 2 : 1;
        buttons[picked]->setChecked(true);
        const QImage chosen = shootFirstHour(settingsWindow, QStringLiteral("settings-segments-%1").arg(name));
        const QColor selected = average(chosen, placeIn(settingsWindow, *buttons[picked]));
        for (int other = 0; other < 3; ++other) {
            if (other == picked) continue;
            EXPECT_GT(distance(selected, average(chosen, placeIn(settingsWindow, *buttons[other]))), 90)
                << name << " segment " << other;
        }
    }
}

}  // namespace
}  // namespace tesselwick::testing
