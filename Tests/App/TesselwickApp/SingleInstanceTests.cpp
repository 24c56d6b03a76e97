#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <chrono>
#include <future>

#include "Core/Persistence/TemporaryFolder.h"
#include "Support/ScopedEnvironment.h"
#include "TesselwickApp/SingleInstance.h"

namespace tesselwick::testing {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    TemporaryFolder runtime;
    TemporaryFolder temporary;
    ScopedEnvironment runtimeDir{"XDG_RUNTIME_DIR", runtime.path().string()};
    ScopedEnvironment tmpDir{"TMPDIR", temporary.path().string()};
    const QString dataFolder = QStringLiteral("/home/someone/.local/share/Tesselwick");
    std::vector<std::string> events;

    SingleInstance::Handlers recording() {
        SingleInstance::Handlers handlers;
        handlers.openURLs = [this](const QStringList& urls) {
            events.push_back("open " + urls.join(QLatin1Char(' ')).toStdString());
        };
        handlers.activate = [this] { events.push_back("activate"); };
        handlers.log = [this](const QString& line) { events.push_back("log " + line.toStdString()); };
        return handlers;
    }

    // Runs `work` on another thread while this one serves, as a second process would.
    template <typename Work>
    auto whileServing(Work work) {
        auto result = std::async(std::launch::async, work);
        while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        return result.get();
    }

    SingleInstance::Role secondStart(const QStringList& urls) {
        return whileServing([this, urls] { return SingleInstance(dataFolder, {}).claim(urls); });
    }
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsURLsOrActivationToTheFirst) {
    SingleInstance first(dataFolder, recording());
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    ASSERT_TRUE(first.isServing());
    const QString socket = SingleInstance::socketPath(runtime.path().c_str(), dataFolder);
    struct stat info {};
    ASSERT_EQ(::lstat(socket.toUtf8().constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));

    EXPECT_EQ(secondStart({"tesselwick://shelf/show", "tesselwick://a\nb"}), SingleInstance::Role::forwarded);
    EXPECT_EQ(secondStart({}), SingleInstance::Role::forwarded);
    EXPECT_EQ(secondStart({"tesselwick://shelf/hide"}), SingleInstance::Role::forwarded);
    EXPECT_EQ(events, (std::vector<std::string>{"open tesselwick://shelf/show tesselwick://a%0Ab", "activate",
                                                "open tesselwick://shelf/hide"}));

    // Another data folder is another instance.
    SingleInstance other(QStringLiteral("/elsewhere"), {});
    EXPECT_EQ(other.claim({}), SingleInstance::Role::primary);
    EXPECT_TRUE(other.isServing());
}

TEST_F(SingleInstanceTest, AFloodIsCutOffAndTheNextStartIsServed) {
    SingleInstance first(dataFolder, recording());
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    const QString path = SingleInstance::socketPath(runtime.path().c_str(), dataFolder);

    const bool cutOff = whileServing([path] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(2000)) return false;
        socket.write(QByteArray(1024 * 1024, 'x'));
        while (socket.state() == QLocalSocket::ConnectedState && socket.bytesToWrite() > 0)
            if (!socket.waitForBytesWritten(3000)) break;
        return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(3000);
    });
    EXPECT_TRUE(cutOff);
    // Cut off by the size limit, not by the time limit.
    EXPECT_EQ(events, std::vector<std::string>{"log A start sent too much; closed"});

    EXPECT_EQ(secondStart({"tesselwick://after"}), SingleInstance::Role::forwarded);
    EXPECT_EQ(events.back(), "open tesselwick://after");
}

TEST_F(SingleInstanceTest, ASocketLeftByADeadProcessDoesNotBlock) {
    const QString path = SingleInstance::socketPath(runtime.path().c_str(), dataFolder);
    // Bound but never listening: connecting is refused, as after a crash.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.toUtf8().constData());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    SingleInstance first(dataFolder, recording());
    EXPECT_EQ(first.claim({}), SingleInstance::Role::primary);
    EXPECT_TRUE(first.isServing());
    EXPECT_EQ(secondStart({}), SingleInstance::Role::forwarded);
    EXPECT_EQ(events, std::vector<std::string>{"activate"});
}

TEST_F(SingleInstanceTest, TheSocketLivesOnlyInAPrivateFolderOfOurs) {
    namespace fs = std::filesystem;
    const fs::path open = runtime.path() / "open";
    const fs::path link = runtime.path() / "link";
    const fs::path privateFolder = runtime.path() / "private";
    fs::create_directory(open);
    fs::permissions(open, fs::perms(0755));
    fs::create_directory(privateFolder);
    fs::permissions(privateFolder, fs::perms(0700));
    fs::create_directory_symlink(privateFolder, link);
    const std::string fallback = (temporary.path() / ("tesselwick-" + std::to_string(::getuid()))).string();

    struct Case {
        std::string runtimeDir;
        std::string expected;
    };
    for (const Case& c : {Case{privateFolder.string(), privateFolder.string()}, Case{open.string(), fallback},
                          Case{link.string(), fallback}, Case{"relative/run", fallback}, Case{"", fallback}}) {
        ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        const auto folder = SingleInstance::socketFolder();
        ASSERT_TRUE(folder) << c.runtimeDir;
        EXPECT_EQ(folder->toStdString(), c.expected) << c.runtimeDir;
    }
    EXPECT_EQ(fs::status(fallback).permissions() & fs::perms::all, fs::perms::owner_all);

    // A fallback someone made into a link, or opened up, is not used.
    ScopedEnvironment openRuntime("XDG_RUNTIME_DIR", open.string());
    fs::remove(fallback);
    fs::create_directory_symlink(privateFolder, fallback);
    EXPECT_FALSE(SingleInstance::socketFolder());
    fs::remove(fallback);
    fs::create_directory(fallback);
    fs::permissions(fallback, fs::perms(0777));
    EXPECT_FALSE(SingleInstance::socketFolder());

    // Without one the program still runs, alone.
    SingleInstance alone(dataFolder, {});
    EXPECT_EQ(alone.claim({}), SingleInstance::Role::primary);
    EXPECT_FALSE(alone.isServing());
}

TEST(SingleInstanceNameTest, TheSocketIsNamedByTheDataFolder) {
    EXPECT_EQ(SingleInstance::socketPath("/run/user/1000", ""), "/run/user/1000/tesselwick-cbf29ce484222325.sock");
    EXPECT_NE(SingleInstance::socketPath("/r", "/a"), SingleInstance::socketPath("/r", "/b"));
}

}  // namespace
}  // namespace tesselwick::testing
