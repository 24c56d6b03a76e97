/*
 * Shows blocking message boxes and folder choosers, each built for one call and parented to
 * whatever window_ returns at that moment. alert and confirm both finish in runBox, while
 * chooseFolder and chooseFolders share runChooser and differ in how many folders may be picked.
 * Text is turned from std::string into QString on the way in, and chosen paths come back as
 * encoded file name bytes.
 */
#include "System/QtDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

namespace tesselwick {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// Plain text, window-modal over `parent`, run until dismissed.
int runBox(QMessageBox& box) {
    // Without this Qt guesses the format, and a message holding something like "<b>" could be
    // rendered as markup instead of shown literally.
    box.setTextFormat(Qt::PlainText);
    // Window modality blocks only the parent's window, so with no parent the box has to block the
    // whole application.
    box.setWindowModality(box.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return box.exec();
}

}  // namespace

QtDialogs::QtDialogs(std::function<QWidget*()> window) : window_(std::move(window)) {}

void QtDialogs::alert(const std::string& message, const std::string& informative) {
    QMessageBox box(QMessageBox::Warning, QString(), text(message), QMessageBox::Ok, window_ ? window_() : nullptr);
    box.setInformativeText(text(informative));
    runBox(box);
}

bool QtDialogs::confirm(const Confirmation& confirmation) {
    QMessageBox box(confirmation.style == Style::warning ? QMessageBox::Warning : QMessageBox::Information, QString(),
                    text(confirmation.message), QMessageBox::NoButton, window_ ? window_() : nullptr);
    box.setInformativeText(text(confirmation.informative));
    // A single ampersand in a button label marks a shortcut key and disappears; doubled, it is
    // shown, so "Copy & Move" is passed as "Copy && Move".
    QString confirmTitle = text(confirmation.confirmButton).replace("&", "&&");
    QString cancelTitle = text(confirmation.cancelButton).replace("&", "&&");
    QPushButton* yes = box.addButton(confirmTitle, QMessageBox::AcceptRole);
    box.addButton(cancelTitle, QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    runBox(box);
    // Dismissing the box with Escape doesn't click the accepting button, so it counts as a
    // refusal.
    return box.clickedButton() == yes;
}

std::vector<std::string> QtDialogs::runChooser(const std::optional<std::string>& start, const std::string& message,
                                               const std::string& prompt, bool several) {
    QFileDialog dialog(window_ ? window_() : nullptr);
    // The view lookup further down needs Qt's own widgets; a native dialog would have no such
    // children to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowTitle(text(message));
    dialog.setLabelText(QFileDialog::Accept, text(prompt));
    dialog.setDirectory(start ? text(*start) : QDir::homePath());
    if (several) {
        // Qt's own dialog lets its views choose several folders at once.
        for (auto* view : dialog.findChildren<QAbstractItemView*>())
            if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // Cancelling gives an empty list, which chooseFolder turns into nullopt.
    if (dialog.exec() != QDialog::Accepted) return {};
    std::vector<std::string> chosen;
    for (const QString& path : dialog.selectedFiles()) chosen.push_back(QFile::encodeName(path).toStdString());
    return chosen;
}

std::optional<std::string> QtDialogs::chooseFolder(const std::string& start, const std::string& message,
                                                   const std::string& prompt) {
    // An empty start is passed on as nullopt, which makes runChooser open at the home folder.
    auto chosen = runChooser(start.empty() ? std::nullopt : std::optional(start), message, prompt, false);
    if (chosen.empty()) return std::nullopt;
    return chosen.front();
}

std::vector<std::string> QtDialogs::chooseFolders(const FolderChooser& chooser) {
    return runChooser(chooser.startingAt, chooser.message, chooser.prompt, true);
}

void QtDialogs::beep() { QApplication::beep(); }

}  // namespace tesselwick
