#pragma once

#include <QGuiApplication>
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace tesselwick {

// Ties the application's life to the delegate: quitting, the session's
// request to save, losing focus, and the signals that end a process
// politely (SIGTERM, SIGINT, SIGHUP), which take the same quit path so the
// board's pending changes are written. One at a time per process.
class QtAppLifecycle : public QObject {
public:
    struct Handlers {
        std::function<void()> willTerminate;
        std::function<void()> willResignActive;
    };

    QtAppLifecycle(QGuiApplication& app, Handlers handlers);
    ~QtAppLifecycle() override;

    void applicationStateChanged(Qt::ApplicationState state);

private:
    void installSignalHandlers();
    void restoreSignalHandlers();
    void signalArrived();

    Handlers handlers_;
    Qt::ApplicationState state_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tesselwick
