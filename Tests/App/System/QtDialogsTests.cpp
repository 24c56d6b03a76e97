/*
 * Drives the modal dialogs of QtDialogs without a user and checks what they show and return. Each
 * dialog call blocks in an event loop of its own, so a timer is set beforehand; it fires inside
 * that loop, finds the visible dialog, copies its properties and closes it. The checks follow once
 * the call has returned. A last test starts this same program again with a different home folder
 * to see that the dialogs write nothing into it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <filesystem>

#include "Core/Persistence/TemporaryFolder.h"
#include "System/QtDialogs.h"

namespace tesselwick::testing {

namespace {

// The first visible top-level widget of type T, once the dialog's own loop runs.
template <typename T>
T* shownDialog() {
    // Hidden dialogs are passed over, so one left from an earlier call is not mistaken for the
    // current one. Null means that no such dialog is showing.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

}  // namespace

TEST(QtDialogsTest, AConfirmationShowsDataAsPlainTextAndAnswersByItsButtons) {
    QWidget window;
    window.show();
    // The parent window is supplied by a function, so the dialogs can ask for it when they need
    // it.
    QtDialogs dialogs([&window] { return &window; });
    for (bool confirm : {true, false}) {
        QString text;
        // These starting values differ from the expected ones, so the checks fail if the timer
        // never got to read the dialog.
        Qt::TextFormat format = Qt::AutoText;
        Qt::WindowModality modality = Qt::NonModal;
        QStringList buttons;
        // Must be set before confirm is called, since confirm does not return until the box is
        // answered.
        QTimer::singleShot(0, [&] {
            QMessageBox* box = shownDialog<QMessageBox>();
            if (!box) return;
            text = box->text();
            format = box->textFormat();
            modality = box->windowModality();
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            // Qt reads a single & in a button's text as the mark of a shortcut and && as a plain
            // one, so the label "Delete &Tom & Jerry" must appear here with both signs doubled.
            for (QAbstractButton* button : box->buttons())
                if (button->text() == (confirm ? "Delete &&Tom && Jerry" : "Cancel")) button->click();
        });
        const bool answer = dialogs.confirm({"Delete “<b>Plans</b>”?", "It can’t be undone.", "Delete &Tom & Jerry",
                                             "Cancel", Dialogs::Style::warning});
        EXPECT_EQ(answer, confirm);
        // The tags must arrive as typed, and the plain text format below keeps Qt from drawing
        // them as bold.
        EXPECT_EQ(text, "Delete “<b>Plans</b>”?");
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(modality, Qt::WindowModal);
        EXPECT_TRUE(buttons.contains("Delete &&Tom && Jerry"));
    }
}

TEST(QtDialogsTest, TheFolderChooserCarriesItsMessageAndPromptAndCancelChoosesNothing) {
    QWidget window;
    window.show();
    QtDialogs dialogs([&window] { return &window; });
    TemporaryFolder start;
    QString title, prompt, directory;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // Starts as true so that the later check proves that the option was read from a real chooser.
    // Qt's own dialog is also what makes the chooser reachable as a widget here.
    bool native = true;
    QTimer::singleShot(0, [&] {
        QFileDialog* chooser = shownDialog<QFileDialog>();
        if (!chooser) return;
        title = chooser->windowTitle();
        prompt = chooser->labelText(QFileDialog::Accept);
        directory = chooser->directory().absolutePath();
        mode = chooser->fileMode();
        native = !chooser->testOption(QFileDialog::DontUseNativeDialog);
        // Plays the user's cancel, which ends the blocking call and must give an empty list.
        chooser->reject();
    });
    auto chosen = dialogs.chooseFolders({start.path().string(), "Add to Board", "Choose folders to add."});
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(title, "Choose folders to add.");
    EXPECT_EQ(prompt, "Add to Board");
    EXPECT_EQ(directory.toStdString(), start.path().string());
    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_FALSE(native);
}

// The folder chooser keeps its settings in the home folder. Run under a user's
// own home and XDG folders, this program's tests leave them untouched: every
// test program swaps them for a temporary home before main().
TEST(TemporaryHomeTest, TheFolderChooserLeavesTheUsersOwnFoldersUntouched) {
    TemporaryFolder user;
    // Stands for the user's own home in the child process. The four XDG folders below are placed
    // inside it, so one search of this folder finds whatever was written to any of them.
    const std::filesystem::path home = user.path() / "home";
    std::filesystem::create_directory(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.string()));
    for (const auto& [name, folder] : {std::pair{"XDG_CONFIG_HOME", ".config"}, {"XDG_DATA_HOME", ".local/share"},
                                       {"XDG_CACHE_HOME", ".cache"}, {"XDG_STATE_HOME", ".local/state"}})
        environment.insert(name, QString::fromStdString((home / folder).string()));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter leaves this test out of the child's run, so the program does not start itself
    // again and again.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=QtDialogsTest.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string output = child.readAll().toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output;
    // A filter that matches no test also ends with exit code 0, so the output is searched for
    // proof that the chooser test really ran.
    ASSERT_NE(output.find("[       OK ] QtDialogsTest.TheFolderChooser"), std::string::npos) << output;
    std::string left;
    // Collects the paths and not just a count, so a failure names what was left behind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) left += entry.path().string() + "\n";
    EXPECT_EQ(left, "");
}

}  // namespace tesselwick::testing
