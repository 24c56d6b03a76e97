#include <gtest/gtest.h>
#include <signal.h>

#include <QGuiApplication>
#include <QTimer>

#include "TesselwickApp/QtAppLifecycle.h"

namespace tesselwick::testing {
namespace {

class QtAppLifecycleTest : public ::testing::Test {
protected:
    std::vector<std::string> calls;
    QtAppLifecycle::Handlers recording() {
        return {[this] { calls.push_back("willTerminate"); }, [this] { calls.push_back("willResignActive"); }};
    }
    QGuiApplication& app() { return *qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }
};

TEST_F(QtAppLifecycleTest, APoliteSignalQuitsThroughTheDelegate) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        calls.clear();
        QtAppLifecycle lifecycle(app(), recording());
        QTimer::singleShot(0, [signal] { ::raise(signal); });
        EXPECT_EQ(app().exec(), 0) << signal;
        EXPECT_EQ(calls, std::vector<std::string>{"willTerminate"}) << signal;
    }
    // The handlers go with the lifecycle: the previous ones are back.
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

TEST_F(QtAppLifecycleTest, OnlyLeavingTheActiveStateCountsAsResigning) {
    QtAppLifecycle lifecycle(app(), recording());
    const Qt::ApplicationState states[] = {Qt::ApplicationActive,   Qt::ApplicationInactive, Qt::ApplicationHidden,
                                           Qt::ApplicationActive,   Qt::ApplicationSuspended, Qt::ApplicationActive,
                                           Qt::ApplicationActive};
    for (auto state : states) lifecycle.applicationStateChanged(state);
    EXPECT_EQ(calls, (std::vector<std::string>{"willResignActive", "willResignActive"}));
}

}  // namespace
}  // namespace tesselwick::testing
