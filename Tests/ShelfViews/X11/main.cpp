#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace tesselwick::testing {
bool gHasX11 = false;
}

// A private X server for the whole program, started before Qt connects. Without
// Xvfb the tests skip, under the offscreen platform.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QProcess> server;
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    bool listing = false;
    for (int index = 1; index < argc; ++index) listing |= QString(argv[index]).startsWith("--gtest_list_tests");
    if (!xvfb.isEmpty() && !listing) {
        // A display number of our own, from the process id, checked free by its lock file.
        int display = 90 + static_cast<int>(QCoreApplication::applicationPid() % 400);
        while (QFile::exists(QString("/tmp/.X%1-lock").arg(display))) ++display;
        server = std::make_unique<QProcess>();
        server->start(xvfb, {QString(":%1").arg(display), "-screen", "0", "1440x900x24", "-nolisten", "tcp"});
        if (server->waitForStarted(5000)) {
            // Ready once its socket exists.
            const QString socket = QString("/tmp/.X11-unix/X%1").arg(display);
            for (int tries = 0; tries < 100 && !QFile::exists(socket); ++tries) QThread::msleep(50);
            if (QFile::exists(socket)) {
                qputenv("DISPLAY", QString(":%1").arg(display).toUtf8());
                qputenv("QT_QPA_PLATFORM", "xcb");
                tesselwick::testing::gHasX11 = true;
            }
        }
    }
    if (!tesselwick::testing::gHasX11) qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (server) {
        server->terminate();
        server->waitForFinished(5000);
    }
    return result;
}
