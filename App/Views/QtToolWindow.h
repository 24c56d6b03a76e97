#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

#include "MCP/ToolWindow.h"

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace tesselwick {

// The agent tools' questions as a window-modal message box on the app's
// main window (or, without one, its first visible ordinary window). Texts are
// shown as plain text. Main thread only; needs a QApplication.
class QtToolWindow final : public QObject, public ToolWindow {
public:
    // Gives the app's main window, or null when there is none.
    using MainWindow = std::function<QWidget*()>;

    static constexpr const char* kDeclineTitle = "Don’t Allow";

    explicit QtToolWindow(MainWindow mainWindow);
    ~QtToolWindow() override;

    void activate() override;
    bool canAsk() const override;
    void ask(const Question& question, std::function<void(bool confirmed)> done) override;
    void endQuestion(bool confirmed) override;

    // The box on screen, or null.
    QMessageBox* questionBox() const { return box_; }

protected:
    // A window closed under the question declines it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window() const;
    void answer(bool confirmed);

    MainWindow mainWindow_;
    QPointer<QWidget> asked_;
    QPointer<QMessageBox> box_;
    QPointer<QAbstractButton> confirm_;
    QPointer<QAbstractButton> decline_;
    std::function<void(bool)> done_;
};

}  // namespace tesselwick
