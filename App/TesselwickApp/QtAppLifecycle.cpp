/*
 * Turns quit requests, session saves, loss of focus and termination signals into two handler
 * calls. A signal handler may do very little, so it only writes a byte into a pipe; a socket
 * notifier then wakes the event loop, which exits normally and reaches willTerminate through
 * aboutToQuit. The pipe is shared by the whole process.
 */
#include "TesselwickApp/QtAppLifecycle.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace tesselwick {

namespace {

constexpr std::array kQuitSignals{SIGTERM, SIGINT, SIGHUP};
int signalPipe[2] = {-1, -1};
struct sigaction previousActions[kQuitSignals.size()];

// Only async-signal-safe work here: one byte into the pipe.
void onQuitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

// Both handlers must be set, as they are called without a check. willTerminate can run twice, once
// for the session's request and again at quit, so it must bear repetition.
QtAppLifecycle::QtAppLifecycle(QGuiApplication& app, Handlers handlers)
    : handlers_(std::move(handlers)), state_(QGuiApplication::applicationState()) {
    connect(&app, &QCoreApplication::aboutToQuit, this, [this] { handlers_.willTerminate(); });
    connect(&app, &QGuiApplication::commitDataRequest, this, [this] { handlers_.willTerminate(); });
    connect(&app, &QGuiApplication::applicationStateChanged, this, &QtAppLifecycle::applicationStateChanged);
    installSignalHandlers();
}

QtAppLifecycle::~QtAppLifecycle() { restoreSignalHandlers(); }

void QtAppLifecycle::applicationStateChanged(Qt::ApplicationState state) {
    // Only leaving the active state counts: active, inactive, hidden calls the handler once.
    const bool resigned = state_ == Qt::ApplicationActive && state != Qt::ApplicationActive;
    state_ = state;
    if (resigned) handlers_.willResignActive();
}

void QtAppLifecycle::installSignalHandlers() {
    // The pipe and notifier come before the handlers, so the first signal already has somewhere to
    // write. Non-blocking ends keep a full pipe from stalling the handler and let the drain loop
    // stop.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { signalArrived(); });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) ::sigaction(kQuitSignals[i], &action, &previousActions[i]);
}

void QtAppLifecycle::restoreSignalHandlers() {
    if (!notifier_) return;
    // Old actions return first, so no signal can write to a closed pipe.
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) ::sigaction(kQuitSignals[i], &previousActions[i], nullptr);
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void QtAppLifecycle::signalArrived() {
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    // exec() returns through aboutToQuit, which writes what is pending.
    QCoreApplication::exit(0);
}

}  // namespace tesselwick
