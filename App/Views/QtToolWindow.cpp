/*
 * Asks the user one yes-or-no question at a time in a message box and reports the answer through a
 * callback. ask stores the callback, opens the box without blocking and watches the window it
 * belongs to. A click, endQuestion, the hiding of that window or the destruction of the box leads
 * to answer, which clears the shared state before it calls back, so a question is answered at most
 * once.
 */
#include "Views/QtToolWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace tesselwick {

namespace {

// A file or app name must never render as markup.
void showAsPlainText(QMessageBox& box) {
    // The labels are found by the object names Qt gives them. The informative label exists only
    // once its text is set, so this must run after both texts are in place.
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
        if (auto* label = box.findChild<QLabel*>(QString::fromLatin1(name))) label->setTextFormat(Qt::PlainText);
}

bool isOrdinaryWindow(const QWidget* widget) {
    return widget->isWindow() && widget->isVisible() && widget->windowType() == Qt::Window &&
           !qobject_cast<const QDialog*>(widget);
}

bool showsModalDialog(const QWidget* window) {
    if (QApplication::activeModalWidget()) return true;
    for (const QDialog* dialog : window->findChildren<QDialog*>())
        if (dialog->isVisible() && dialog->isModal()) return true;
    return false;
}

}  // namespace

QtToolWindow::QtToolWindow(MainWindow mainWindow) : mainWindow_(std::move(mainWindow)) {}

QtToolWindow::~QtToolWindow() {
    if (asked_) asked_->removeEventFilter(this);
    if (box_) {
        // Disconnected first, so that deleting the box does not run answer; a pending callback is
        // dropped uncalled.
        box_->disconnect(this);
        delete box_.data();
    }
}

QWidget* QtToolWindow::window() const {
    if (QWidget* main = mainWindow_ ? mainWindow_() : nullptr; main && main->isVisible()) return main;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isOrdinaryWindow(widget)) return widget;
    return nullptr;
}

void QtToolWindow::activate() {
    QWidget* target = window();
    if (!target) return;
    target->raise();
    target->activateWindow();
    // Until the user turns to the window.
    QApplication::alert(target, 0);
}

bool QtToolWindow::canAsk() const {
    const QWidget* target = window();
    return target && !showsModalDialog(target);
}

void QtToolWindow::ask(const Question& question, std::function<void(bool confirmed)> done) {
    QWidget* target = window();
    // A filled done_ marks a question in progress: a second one is declined at once and the first
    // stays on screen.
    if (!target || done_) {
        if (done) done(false);
        return;
    }
    done_ = std::move(done);
    asked_ = target;
    auto* box = new QMessageBox(target);
    box_ = box;
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    box->setText(QString::fromStdString(question.message));
    box->setInformativeText(QString::fromStdString(question.detail));
    showAsPlainText(*box);
    QPushButton* confirm = box->addButton(QString::fromStdString(question.confirm), QMessageBox::AcceptRole);
    QPushButton* decline = box->addButton(QString::fromUtf8(kDeclineTitle), QMessageBox::RejectRole);
    box->setDefaultButton(confirm);
    box->setEscapeButton(decline);
    confirm_ = confirm;
    decline_ = decline;
    QObject::connect(box, &QMessageBox::finished, this, [this, box] {
        // Finishing in another way than by the confirm button, such as with Escape, counts as a
        // decline.
        if (box == box_) answer(box->clickedButton() && box->clickedButton() == confirm_);
    });
    // The window and its box may go without an answer.
    QObject::connect(box, &QObject::destroyed, this, [this] { answer(false); });
    target->installEventFilter(this);
    box->open();
}

void QtToolWindow::endQuestion(bool confirmed) {
    if (!box_) return;
    QAbstractButton* button = confirmed ? confirm_.data() : decline_.data();
    if (button) {
        // A click takes the same path as the user's own: the box finishes and its handler calls
        // answer.
        button->click();
    } else {
        answer(false);
    }
}

bool QtToolWindow::eventFilter(QObject* watched, QEvent* event) {
    // Closing hides the window; a minimised window's hide comes from the window system and is spontaneous.
    if (watched == asked_ && event->type() == QEvent::Hide && !event->spontaneous()) answer(false);
    return QObject::eventFilter(watched, event);
}

void QtToolWindow::answer(bool confirmed) {
    if (!done_) return;
    // Taken out and cleared before the call, so a repeated answer returns early and done may
    // itself ask the next question.
    std::function<void(bool)> done = std::move(done_);
    done_ = nullptr;
    if (asked_) asked_->removeEventFilter(this);
    asked_ = nullptr;
    // When the box itself is being destroyed, the QPointer is already null and this part is
    // skipped.
    if (QMessageBox* box = box_) {
        box_ = nullptr;
        box->disconnect(this);
        box->hide();
        // answer may be running inside a signal of this very box, so the deletion waits for the
        // event loop.
        box->deleteLater();
    }
    done(confirmed);
}

}  // namespace tesselwick
