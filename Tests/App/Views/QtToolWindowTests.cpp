/*
 * Checks how QtToolWindow puts a yes-or-no question on a window and hands the answer to a
 * callback. The fixture owns the main window, gives the tool window a function to look it up, and
 * collects the answers in a vector, so a test can see both their values and their number. The
 * tests cover the look of the box, the ways it can end, and the choice of window when the main one
 * is absent, hidden or busy with a dialog.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Views/QtToolWindow.h"

namespace tesselwick::testing {
namespace {

// The tags are deliberate: a label that treated them as rich text would hide them, so they show
// whether the text stays plain.
const ToolWindow::Question kQuestion{"Allow <b>Claude</b> to convert 1 file to PNG?", "“<i>a</i>.jpg”", "Convert"};

// The lambda looks `main` up on each call, so resetting `main` makes later lookups return null.
// Both lambdas hold `this`, so a fixture must stay where it was built.
struct ToolWindowFixture {
    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
    QtToolWindow tools{[this] { return main.get(); }};
    std::vector<bool> answers;

    ToolWindowFixture() { main->show(); }
    // The body runs before the members are destroyed, so events still waiting are handled while
    // the windows and `answers` exist.
    ~ToolWindowFixture() { QApplication::processEvents(); }

    void ask() { tools.ask(kQuestion, [this](bool confirmed) { answers.push_back(confirmed); }); }

    QAbstractButton* button(const QString& text) const {
        QMessageBox* box = tools.questionBox();
        if (!box) return nullptr;
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text) return button;
        return nullptr;
    }
};

TEST(QtToolWindow, ShowsTheQuestionAsAWindowModalBoxInPlainText) {
    ToolWindowFixture fixture;
    EXPECT_TRUE(fixture.tools.canAsk());
    fixture.tools.activate();
    fixture.ask();
    QMessageBox* box = fixture.tools.questionBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->parentWidget(), fixture.main.get());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->buttons().size(), 2);
    ASSERT_TRUE(fixture.button("Convert"));
    ASSERT_TRUE(fixture.button(QString::fromUtf8("Don’t Allow")));
    EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), fixture.button("Convert"));
    // These are the object names QMessageBox gives its own two labels.
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = box->findChild<QLabel*>(name);
        ASSERT_TRUE(label) << name;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
    }
    EXPECT_EQ(box->text().toStdString(), kQuestion.message);
    EXPECT_EQ(box->informativeText().toStdString(), kQuestion.detail);
    // A question on screen is a modal dialog: no second one.
    EXPECT_FALSE(fixture.tools.canAsk());
}

TEST(QtToolWindow, EveryWayTheQuestionEnds) {
    struct Case {
        const char* name;
        std::function<void(ToolWindowFixture&)> act;
        bool answer;
    };
    const Case cases[] = {
        {"Convert", [](ToolWindowFixture& f) { f.button("Convert")->click(); }, true},
        {"Don’t Allow", [](ToolWindowFixture& f) { f.button(QString::fromUtf8("Don’t Allow"))->click(); }, false},
        {"ended as declined", [](ToolWindowFixture& f) { f.tools.endQuestion(false); }, false},
        {"ended as confirmed", [](ToolWindowFixture& f) { f.tools.endQuestion(true); }, true},
        {"the window closes", [](ToolWindowFixture& f) { f.main->close(); }, false},
        {"the window is deleted", [](ToolWindowFixture& f) { f.main.reset(); }, false},
    };
    for (const Case& c : cases) {
        ToolWindowFixture fixture;
        fixture.ask();
        // The box may be deleted by the action, so it is watched through a QPointer, which then
        // turns null. Hidden and deleted both count as gone below.
        QPointer<QMessageBox> box = fixture.tools.questionBox();
        c.act(fixture);
        QApplication::processEvents();
        // processEvents alone does not promise to carry out deleteLater, so deferred deletions are
        // delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(fixture.answers, std::vector<bool>{c.answer}) << c.name;
        EXPECT_FALSE(fixture.tools.questionBox()) << c.name;
        EXPECT_TRUE(!box || !box->isVisible()) << c.name;
        // Ending again changes nothing.
        fixture.tools.endQuestion(true);
        EXPECT_EQ(fixture.answers.size(), 1u) << c.name;
    }
}

TEST(QtToolWindow, FindsAWindowThatCanTakeAQuestion) {
    // No main window and none other: nobody to ask.
    {
        QtToolWindow tools{[] { return nullptr; }};
        EXPECT_FALSE(tools.canAsk());
        // The optional tells a false answer from no answer. It must be set by the time `ask`
        // returns, as no events are processed here.
        std::optional<bool> answer;
        tools.ask(kQuestion, [&](bool confirmed) { answer = confirmed; });
        EXPECT_EQ(answer, false);
    }
    // A hidden main window gives way to another visible window.
    {
        QWidget hiddenMain;
        QWidget other;
        other.show();
        QtToolWindow tools{[&] { return &hiddenMain; }};
        EXPECT_TRUE(tools.canAsk());
        tools.ask(kQuestion, [](bool) {});
        ASSERT_TRUE(tools.questionBox());
        EXPECT_EQ(tools.questionBox()->parentWidget(), &other);
        tools.endQuestion(false);
    }
    // A dialog already open on the window keeps the question out.
    {
        ToolWindowFixture fixture;
        QDialog dialog(fixture.main.get());
        dialog.open();
        EXPECT_FALSE(fixture.tools.canAsk());
        // Once the dialog is rejected the same window can take a question again, so the earlier
        // refusal must not be remembered.
        dialog.reject();
        EXPECT_TRUE(fixture.tools.canAsk());
    }
}

}  // namespace
}  // namespace tesselwick::testing
