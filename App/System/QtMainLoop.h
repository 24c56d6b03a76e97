#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>

#include "Runtime/MainLoop.h"

namespace tesselwick {

// The app's MainLoop: Qt's event loop on the main thread. Made on the main
// thread after the QApplication, dropped before it.
class QtMainLoop final : public MainLoop {
public:
    QtMainLoop();
    ~QtMainLoop() override;

    void post(Task task) override;
    TimerID schedule(double seconds, Task task) override;
    void cancel(TimerID id) override;
    double now() const override;
    Date date() const override;

private:
    QObject context_;  // lives on the main thread; posted tasks die with it
    QElapsedTimer clock_;
    std::map<TimerID, QPointer<QTimer>> timers_;
    TimerID nextID_ = 1;
};

}  // namespace tesselwick
