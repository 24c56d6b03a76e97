#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include "Core/Persistence/TemporaryFolder.h"
#include "System/QtDialogs.h"

namespace tesselwick::testing {

namespace {

// The first visible top-level widget of type T, once the dialog's own loop runs.
template <typename T>
T* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

}  // namespace

TEST(QtDialogsTest, AConfirmationShowsDataAsPlainTextAndAnswersByItsButtons) {
    QWidget window;
    window.show();
    QtDialogs dialogs([&window] { return &window; });
    for (bool confirm : {true, false}) {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        Qt::WindowModality modality = Qt::NonModal;
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            QMessageBox* box = shownDialog<QMessageBox>();
            if (!box) return;
            text = box->text();
            format = box->textFormat();
            modality = box->windowModality();
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == (confirm ? "Delete &&Tom && Jerry" : "Cancel")) button->click();
        });
        const bool answer = dialogs.confirm({"Delete “<b>Plans</b>”?", "It can’t be undone.", "Delete &Tom & Jerry",
                                             "Cancel", Dialogs::Style::warning});
        EXPECT_EQ(answer, confirm);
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
    bool native = true;
    QTimer::singleShot(0, [&] {
        QFileDialog* chooser = shownDialog<QFileDialog>();
        if (!chooser) return;
        title = chooser->windowTitle();
        prompt = chooser->labelText(QFileDialog::Accept);
        directory = chooser->directory().absolutePath();
        mode = chooser->fileMode();
        native = !chooser->testOption(QFileDialog::DontUseNativeDialog);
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

}  // namespace tesselwick::testing
