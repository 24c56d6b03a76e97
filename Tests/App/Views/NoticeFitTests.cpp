/*
 * Checks that the bars of the board show their longest texts without cutting a line. Each text is
 * put on the board's controller, the bar's animation is run to its end, and the label, its capsule
 * and the board are compared as rectangles. This is repeated for two board sizes in the light and
 * the dark appearance, and each combination is saved as a picture. A separate test covers
 * ViewParts::fitText alone, when the same label is fitted more than once.
 */
#include <QDir>
#include <functional>

#include "Model/BoardControllerTexts.h"
#include "Model/OrganizeTexts.h"
#include "VarnelCore/Model/JobControl.h"
#include "Views/InboxBar.h"
#include "Views/MaterialCapsule.h"
#include "Views/OrganizeBar.h"
#include "Views/ViewParts.h"
#include "WindowFixture.h"
#include "Support/WidgetScreenshots.h"

namespace tesselwick::testing {

namespace {

// The widget at device pixel ratio 2, saved as screenshots/first-hour/<name>.png.
void shoot(QWidget& widget, const QString& name) {
    QImage image = renderAt2x(widget, widget.palette().color(QPalette::Window));
    keepScreenshot(image, TESSELWICK_FIRST_HOUR_SCREENSHOTS_DIR, name);
}

// Gives the part's rectangle in the root's coordinates, so that rectangles of widgets at different
// depths can be compared. The part has to lie inside the root, as mapTo requires.
QRect placeIn(QWidget& root, QWidget& part) { return QRect(part.mapTo(&root, QPoint()), part.size()); }

// Whether every line of the label's text fits the label as it is sized.
bool showsEveryLine(const QLabel& label) {
    const QSize wanted = label.sizeHint();
    // The height of a word-wrapped label depends on the width it was given, so its size hint would
    // be the wrong measure. The width is compared only without word wrap, since a wrapping label
    // folds its text to the width it has.
    const int height = label.wordWrap() ? label.heightForWidth(label.width()) : wanted.height();
    return height <= label.height() && (label.wordWrap() || wanted.width() <= label.width());
}

// Turns line breaks back into spaces, so that a text broken over several lines still compares
// equal to the text that was put on the board. It works on a copy and leaves the label alone.
QString shownText(const QLabel& label) { return label.text().replace(QChar('\n'), QChar(' ')); }

}  // namespace

class NoticeFitTest : public WindowFixture {
public:
    // Goes back to the light appearance, so that a dark run does not leave its setting on for
    // later tests.
    ~NoticeFitTest() override { useAppearance(false); }

    // The longest texts each bar of the board shows, on a board of the default
    // window and on the narrowest one: each shows whole, inside its capsule,
    // and the capsule inside the board.
    void expectTheLongestTextsShowEveryLine(bool dark);
};

TEST_F(NoticeFitTest, TheLongestTextsShowEveryLineInLight) { expectTheLongestTextsShowEveryLine(false); }

TEST_F(NoticeFitTest, TheLongestTextsShowEveryLineInDark) { expectTheLongestTextsShowEveryLine(true); }

// A bar fitted while its board is briefly narrow (as a window opens) and then
// at its real width: each fit sizes the label for its own width alone.
TEST(FittedText, EachFitSizesTheLabelForItsOwnWidth) {
    const QString text = "2 new files in the Inbox";
    QLabel oneLine(text);
    // The size hint of a label that was never fitted is the measure for one whole line.
    const QSize whole = oneLine.sizeHint();
    struct Case {
        const char* name;
        int firstWidth;
        int secondWidth;
        QSize expected;
    };
    // At width 1 the text has to break, so ending at the one-line size shows that the second fit
    // kept nothing of the first. The other case shows that fitting again at the same width changes
    // nothing.
    const Case cases[] = {
        {"narrow, then wide enough", 1, 1000, whole},
        {"wide, then wide enough again", 1000, 1000, whole},
    };
    for (const Case& c : cases) {
        QLabel label;
        ViewParts::fitText(&label, text, c.firstWidth);
        ViewParts::fitText(&label, text, c.secondWidth);
        EXPECT_EQ(label.size(), c.expected) << c.name;
        EXPECT_FALSE(label.wordWrap()) << c.name;
    }
    // Wrapped at one width, then at a wider one: the height is the new lines', not the old.
    QLabel label;
    ViewParts::fitText(&label, text, 1);
    const int tall = label.height();
    // Half the line plus 20 is still too narrow for the whole text once the line is wider than 40:
    // a line of 150 would get 95. So at least two lines are needed, but fewer than at width 1.
    ViewParts::fitText(&label, text, whole.width() / 2 + 20);
    EXPECT_LT(label.height(), tall);
    EXPECT_GE(label.height(), whole.height() * 2);
}

void NoticeFitTest::expectTheLongestTextsShowEveryLine(bool dark) {
    // The appearance is set before the window opens, so its widgets are built under it.
    useAppearance(dark);
    openWindow();
    BoardView& view = boardView();
    using namespace OrganizeTexts;
    // The show function puts the text on the controller and label finds the widget that displays
    // it. The label is looked up only after the text is shown, so a case holds no widget pointer
    // from an earlier state.
    struct Case {
        const char* name;
        std::string text;
        std::function<void(BoardController&, const std::string&)> show;
        std::function<QLabel*(BoardView&)> label;
        bool whole;  // false where the bar cuts the text to its one line by design
    };
    auto organize = [](BoardView& v) { return v.organizeBar()->message(); };
    auto notice = [](BoardView& v) { return v.inboxBar()->noticeLabel(); };
    auto failed = [](BoardController& b, const std::string& t) { b.organizeState.set(OrganizeState::failed(t)); };
    auto preview = [](BoardController& b, const std::string& t) { b.organizeState.set(OrganizeState::preview(t)); };
    auto shown = [](BoardController& b, const std::string& t) { b.notice.set(t); };
    // The large counts and long names make the texts as wide as they get. Texts of the organize
    // bar, the inbox bar and the status label go through the same checks, although each is driven
    // by a different value of the controller.
    const Case cases[] = {
        {"organize-layout-refused", std::string(needTwoFiles), failed, organize, true},
        {"organize-sorted-inbox", sortedInbox(12, 40, 4, 24), preview, organize, true},
        {"organize-sorted-inbox-large", sortedInbox(1234, 20000, 15, 18751), preview, organize, true},
        {"organize-arranged", arranged(20000, "Date Modified", 120), preview, organize, true},
        {"organize-by-map", "Organized 20000 files into 120 groups by similarity.", preview, organize, true},
        {"organize-running", sortingInbox(20000),
         [](BoardController& b, const std::string& t) { b.organizeState.set(OrganizeState::running(0.3, t)); },
         organize, false},
        {"inbox-notice-namer", std::string(onDeviceUnavailable), shown, notice, true},
        {"inbox-notice-sorted", sortedInbox(1234, 20000, 15, 18751), shown, notice, true},
        {"inbox-notice-history",
         std::string(BoardControllerTexts::restoredFrom) + "Before Lay Out by Date Modified, Tuesday 15 December 2026 at 16:45" +
             std::string(BoardControllerTexts::undoWithShortcut),
         shown, notice, true},
        {"inbox-count", "", [](BoardController& b, const std::string&) { b.inboxCount.set(20000); },
         [](BoardView& v) { return v.inboxBar()->inboxLabel(); }, true},
        {"inbox-conversion", "Converting 2000 files from “Quarterly planning documents for the regional offices” to PDF",
         [](BoardController& b, const std::string& t) {
             b.toolJob.set(BoardController::ToolJob{t, 0.5, std::make_shared<varnel::JobControl>()});
         },
         [](BoardView& v) { return v.inboxBar()->jobTitle(); }, true},
        {"status", BoardControllerTexts::showingTheFirstFiles("Quarterly planning documents for the regional offices", 20000),
         [](BoardController& b, const std::string& t) { b.scanStatus.set(t); },
         [](BoardView& v) { return v.statusLabel(); }, true},
    };
    const std::pair<QSize, const char*> boards[] = {{QSize(1160, 760), "wide"}, {QSize(540, 480), "narrow"}};
    for (const auto& [size, width] : boards) {
        // The view is resized once per size, and all cases then run at that size in the same
        // window, which is why each case has to clean up after itself.
        view.resize(size);
        for (const Case& c : cases) {
            c.show(board(), c.text);
            // Advances the loop by the whole length of the bar's spring, so the geometry is read
            // at rest and not halfway through the animation.
            loop->advance(ViewStyle::kBarSpring.duration());
            const std::string at = std::string(c.name) + (dark ? " dark " : " light ") + width;
            QLabel* label = c.label(view);
            ASSERT_TRUE(label) << at;
            ASSERT_TRUE(label->isVisibleTo(&view)) << at;
            EXPECT_TRUE(showsEveryLine(*label)) << at << ": " << label->text().toStdString();
            // Two kinds of case skip the comparison: the running text, which may be shortened, and
            // the inbox count, whose text comes from a number and is left empty in the table. Both
            // still have to fit.
            if (c.whole && !c.text.empty()) {
                EXPECT_EQ(shownText(*label).toStdString(), c.text) << at;
            }
            // The label has to sit directly in a capsule; one nested deeper would give null here
            // and stop the test.
            auto* capsule = dynamic_cast<MaterialCapsule*>(label->parentWidget());
            ASSERT_TRUE(capsule) << at;
            const QRect text = placeIn(view, *label), around = placeIn(view, *capsule);
            // Containment is checked in two steps, text in capsule and capsule in board, both in
            // the view's coordinates. Together they show that the text lies inside the board.
            EXPECT_TRUE(around.contains(text)) << at;
            EXPECT_TRUE(view.rect().contains(around)) << at;
            // The bar around the capsule, which draws the capsule's shadow.
            QWidget* bar = capsule->parentWidget() == &view ? capsule : capsule->parentWidget();
            shoot(*bar, QStringLiteral("%1-%2-%3").arg(c.name, dark ? "dark" : "light", width));
            // Resets all five values, whichever one the case used, so that no bar of this case is
            // still set when the next is measured.
            board().organizeState.set(OrganizeState::idle());
            board().notice.set(std::nullopt);
            board().inboxCount.set(0);
            board().toolJob.set(std::nullopt);
            board().scanStatus.set(std::nullopt);
        }
    }
}

}  // namespace tesselwick::testing
