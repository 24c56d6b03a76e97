#pragma once

#include <QComboBox>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QSet>
#include <QWidget>
#include <cstdlib>

#include "Views/AISortRulesView.h"
#include "Views/ArrangementHistoryView.h"
#include "Views/QuickSwitcher.h"
#include "Views/ViewStyle.h"
#include "Views/SheetPieces.h"
#include "Views/SheetTexts.h"
#include "Support/PixelProbes.h"
#include "WindowFixture.h"
#include "Support/WidgetScreenshots.h"

namespace tesselwick::testing {

// The main window with the three sheets installed as the app installs them.
class SheetsFixture : public WindowFixture {
public:
    SheetsFixture() { installSheetPieces(pieces, app()); }

    // The dialog of this kind the window shows, or null.
    template <typename Sheet>
    Sheet* shown() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* sheet = dynamic_cast<Sheet*>(widget); sheet && sheet->isVisible()) return sheet;
        return nullptr;
    }
    template <typename Sheet>
    Sheet& require() const {
        Sheet* sheet = shown<Sheet>();
        if (!sheet) throw std::runtime_error("sheet not shown");
        return *sheet;
    }

    AISortRulesView& openRules() {
        board().showAISortRules.set(true);
        return require<AISortRulesView>();
    }
    ArrangementHistoryView& openHistory() {
        board().showHistory.set(true);
        return require<ArrangementHistoryView>();
    }
    QuickSwitcher& openSwitcher() {
        app().showQuickSwitcher.set(true);
        QCoreApplication::processEvents();
        return require<QuickSwitcher>();
    }

    // Runs SQL on the model's database file with the sqlite3 program.
    static void runSQL(const std::string& sql) {
        const std::string command =
            "sqlite3 '" + BoardStore::defaultPath() + "' \"" + sql + "\" >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << sql;
    }

    // The board's record as stored.
    BoardRecord storedRecord(const UUID& id) const {
        for (const BoardRecord& record : openStore()->boards())
            if (record.id == id) return record;
        throw std::runtime_error("no such board");
    }

    // The widgets of a kind inside `parent` whose object name is `name`, in child order.
    template <typename Widget>
    static QList<Widget*> named(QWidget& parent, const char* name) {
        QList<Widget*> found;
        for (Widget* widget : parent.findChildren<Widget*>(name))
            if (widget->isVisibleTo(&parent)) found << widget;
        return found;
    }
    static QStringList items(QComboBox& combo) {
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i) texts << combo.itemText(i);
        return texts;
    }

    // The widget at scale 2, saved as screenshots/sheets-guide/<name>.png.
    static QImage shoot(QWidget& widget, const QString& name) {
        QCoreApplication::processEvents();
        QImage image = renderAt2x(widget, widget.palette().color(QPalette::Window));
        keepScreenshot(image, TESSELWICK_SCREENSHOTS_DIR, name);
        return image;
    }
    // A blank render has one or two colours; a drawn one has text and edges.
    static int colourCount(const QImage& image) {
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
        return static_cast<int>(colours.size());
    }
    static bool hasColourNear(const QImage& image, QRect points, QColor colour, int tolerance = 40) {
        return testing::hasColourNear(image, points, colour, tolerance);
    }
};

}  // namespace tesselwick::testing
