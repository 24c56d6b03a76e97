#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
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
        // Xvfb picks a free display itself and writes its number to our pipe.
        server = std::make_unique<QProcess>();
        server->start(xvfb, {"-displayfd", "1", "-screen", "0", "1440x900x24", "-nolisten", "tcp"});
        QByteArray number;
        if (server->waitForStarted(5000)) {
            while (!number.contains('\n') && server->waitForReadyRead(10000)) number += server->readAllStandardOutput();
        }
        bool parsed = false;
        int display = number.trimmed().toInt(&parsed);
        if (parsed) {
            qputenv("DISPLAY", QString(":%1").arg(display).toUtf8());
            qputenv("QT_QPA_PLATFORM", "xcb");
            tesselwick::testing::gHasX11 = true;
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
