#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include "Core/Files/FixtureTree.h"
#include "System/DesktopWorkspace.h"
#include "System/PortalSettings.h"

using namespace tesselwick;
using tesselwick::testing::FixtureTree;

namespace {

// A session bus of our own, so no real file manager is reached or started.
class PrivateBus {
public:
    // Writes a bus configuration into the fixture tree and starts a daemon from it. The
    // configuration names no service folders, so the bus has nothing it could start on demand, and
    // its policy lets a test claim whatever service name it needs.
    PrivateBus() {
        config_ = tree_.file("bus.conf",
                             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                             "<busconfig><type>session</type><listen>unix:dir=" +
                                 tree_.root() +
                                 "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>");
        // With --fork the launched process ends once the daemon is up, so pclose below returns
        // while the bus keeps running. The quotes keep a path with spaces as one shell argument.
        std::string command = "dbus-daemon --fork --print-address=1 --print-pid=1 --config-file='" + config_ + "'";
        FILE* output = popen(command.c_str(), "r");
        // Leaving early keeps pid_ at 0 and address_ empty, which isRunning() reports as no bus.
        if (!output) return;
        char line[512];
        // The address is read first and the process number second, one per line. trimmed() drops
        // the newline that fgets keeps, which would otherwise become part of the address.
        if (std::fgets(line, sizeof line, output)) address_ = QString::fromUtf8(line).trimmed();
        if (std::fgets(line, sizeof line, output)) pid_ = std::atoi(line);
        pclose(output);
    }
    // Runs before tree_ is destroyed, so the daemon is told to stop while the folder with its
    // socket still stands.
    ~PrivateBus() {
        // The test for a positive number matters: kill with 0 would signal the test's own process
        // group.
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    bool isRunning() const { return pid_ > 0 && !address_.isEmpty(); }
    // Qt keeps connections by name for the whole process and returns the existing one when a name
    // is used again. Each test therefore needs names of its own, or it would get a connection to
    // an earlier test's bus.
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address_, name); }

private:
    FixtureTree tree_;
    std::string config_;
    QString address_;
    int pid_ = 0;
};

// Answers ShowItems and keeps the URIs it was given.
class FileManagerStandIn final : public QDBusVirtualObject {
public:
    // Replaced, not extended, by each ShowItems call; empty means that none with items has arrived
    // yet.
    QStringList shown;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // ShowItems carries the list of URIs and a startup identifier, hence two arguments.
        // Returning false leaves any other message unhandled.
        if (message.member() != QStringLiteral("ShowItems") || message.arguments().size() != 2) return false;
        shown = message.arguments().at(0).toStringList();
        // The reply is what tells the caller that a file manager took the request; the reveal test
        // relies on it to see that no folder is opened as well.
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

// Runs the event loop until `done` holds; D-Bus replies are real I/O.
template <typename Predicate>
bool processUntil(Predicate done) {
    // Gives up after ten seconds so that a lost reply fails the test instead of hanging it. Each
    // pass handles events for up to about 20 ms, and the final call of the predicate counts a
    // result that came in during the last pass.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Records what a workspace asks to have opened, in place of launching anything.
class DesktopWorkspaceTest : public ::testing::Test {
protected:
    std::vector<QUrl> opened;
    // What the opener returns: true plays a desktop that took the URL, false one where nothing
    // did. It is read at the time of the call, so a test can change it after making the workspace.
    bool handled = true;
    // The callback holds a pointer to the fixture, so a workspace using it must not call it after
    // the test has ended.
    DesktopWorkspace::URLOpener opener() {
        return [this](const QUrl& url) {
            opened.push_back(url);
            return handled;
        };
    }
};

// Spaces, a semicolon and a shell substitution in the name must come back unchanged from the URL,
// which shows that the path is treated as data and not as part of a command.
TEST_F(DesktopWorkspaceTest, OpenPassesTheFileAsAFileURL) {
    // No connection was ever registered as "none", so this one is not connected and no message can
    // leave the test.
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("none")), opener());
    workspace.open("/tmp/a b/$(rm -rf x);.txt");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), QStringLiteral("/tmp/a b/$(rm -rf x);.txt"));
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("file"));
}

// Open says when nothing took the file, so the board can tell the user.
TEST_F(DesktopWorkspaceTest, OpenReportsAFileNothingTook) {
    FixtureTree tree;
    const std::string notes = tree.file("meeting-3.txt", "agenda");
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("none")), opener());
    EXPECT_TRUE(workspace.open(notes));
    // Stays false for the program below too, so its success cannot come from the opener's answer.
    handled = false;
    EXPECT_FALSE(workspace.open(notes));
    // A program is shown in its folder instead, which is never reported.
    EXPECT_TRUE(workspace.open(tree.file("app.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\n")));
    EXPECT_EQ(opened.back(), QUrl::fromLocalFile(QString::fromStdString(tree.root())));
}

TEST_F(DesktopWorkspaceTest, RevealSendsPercentEncodedFileURIsToTheFileManager) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not installed";
    QDBusConnection server = bus.connect(QStringLiteral("standin"));
    FileManagerStandIn standIn;
    // The name and the object must both be there before reveal sends its message; otherwise the
    // workspace would meet a bus without a file manager.
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn));

    DesktopWorkspace workspace(bus.connect(QStringLiteral("client")), opener());
    // A bare # would start a URL fragment and cut the name short, so it must arrive as %23, and
    // the space as %20. The two UTF-8 bytes C3 A9 of the accented letter become %C3%A9.
    workspace.reveal({"/tmp/x/a b#c.txt", "/tmp/x/\xC3\xA9t\xC3\xA9.txt"});
    ASSERT_TRUE(processUntil([&] { return !standIn.shown.isEmpty(); }));
    EXPECT_EQ(standIn.shown,
              (QStringList{QStringLiteral("file:///tmp/x/a%20b%23c.txt"), QStringLiteral("file:///tmp/x/%C3%A9t%C3%A9.txt")}));
    // Gives the workspace a chance to handle the reply, so that a folder opened wrongly after
    // success would be seen by the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.empty());
    // The named connection outlives this test inside Qt, so the object is taken off it before
    // standIn is destroyed.
    server.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

TEST_F(DesktopWorkspaceTest, WithoutAFileManagerTheFirstFilesFolderIsOpened) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not installed";
    DesktopWorkspace workspace(bus.connect(QStringLiteral("lonely")), opener());
    // The files lie in two folders, but a single folder is expected: /tmp/x, that of the first
    // path.
    workspace.reveal({"/tmp/x/a.txt", "/elsewhere/b.txt"});
    EXPECT_TRUE(opened.empty()) << "the answer is awaited without blocking";
    ASSERT_TRUE(processUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/x"))});

    opened.clear();
    // Without a connection there is no answer to wait for, so the folder is expected as soon as
    // reveal returns, with no events processed in between.
    DesktopWorkspace offline(QDBusConnection(QStringLiteral("none")), opener());
    offline.reveal({"/tmp/y/c.txt"});
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/y"))});
}

// A missing data folder is made first: Qt would otherwise build the trash in
// the current directory.
TEST_F(DesktopWorkspaceTest, TrashingMovesTheFileIntoTheUsersTrashWithItsInfo) {
    for (bool dataFolderExists : {true, false}) {
        SCOPED_TRACE(dataFolderExists ? "data folder exists" : "data folder missing");
        FixtureTree tree;
        std::string data = dataFolderExists ? tree.folder("data") : tree.path("data");
        // Sets where the user's trash lies, so it must come before moveToTrash. In the second
        // round the folder it names has not been made.
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        std::filesystem::path previous = std::filesystem::current_path();
        // An empty folder of the test's own becomes the current one, so anything built there by
        // mistake can be found by the emptiness check below.
        std::filesystem::current_path(tree.folder("cwd"));
        std::string file = tree.file("docs/Report 1.txt", "contents");
        DesktopWorkspace workspace(QDBusConnection(QStringLiteral("none")), opener());
        EXPECT_TRUE(workspace.moveToTrash(file));
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(std::filesystem::exists(tree.path("data/Trash/files/Report 1.txt")));
        std::ifstream info(tree.path("data/Trash/info/Report 1.txt.trashinfo"));
        std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("[Trash Info]"), std::string::npos);
        EXPECT_NE(text.find("Path="), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(tree.path("cwd"))) << "nothing lands in the current directory";

        // A file that is not there cannot be trashed, and the caller is told so by false.
        EXPECT_FALSE(workspace.moveToTrash(tree.path("docs/missing.txt")));
        // Restored before tree goes out of scope, so the process is not left standing in a folder
        // of a finished round.
        std::filesystem::current_path(previous);
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace

// The application object has to exist before the tests run, as they use its event loop. Tests
// defined below this function run as well, because each registers itself before main starts.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

// Answers the settings portal's Reads of the animation setting with `animations`
// and of the contrast setting with `contrast`.
class PortalStandIn final : public QDBusVirtualObject {
public:
    bool animations = true;
    unsigned contrast = 0;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("Read")) return false;
        // Read takes a group and a key, so argument 1 is the key. value(1) gives an invalid
        // variant when it is missing, which then counts as a question about animations.
        const bool asksContrast = message.arguments().value(1).toString() == QStringLiteral("contrast");
        const QVariant value = asksContrast ? QVariant(contrast) : QVariant(animations);
        // The portal's Read answers with a variant inside another variant, so the value is wrapped
        // twice here and the reader must unwrap both layers.
        QDBusMessage reply = message.createReply(
            QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value)))));
        connection.send(reply);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

}  // namespace

// Covers both ways a setting comes in: as the answer to a Read over the bus, and as a change
// passed straight to settingChanged. The two settings run in opposite senses: animations switched
// off means reduced motion, while contrast 1 means increased contrast.
TEST_F(DesktopWorkspaceTest, ReduceMotionAndContrastFollowThePortalsSettings) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not installed";
    QDBusConnection server = bus.connect(QStringLiteral("portal"));
    PortalStandIn portal;
    portal.animations = false;
    portal.contrast = 1;
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    ASSERT_TRUE(server.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal));

    DesktopWorkspace workspace(bus.connect(QStringLiteral("reader")), opener());
    EXPECT_FALSE(workspace.reduceMotion()) << "off until the portal answers";
    ASSERT_TRUE(processUntil([&] { return workspace.reduceMotion(); }));
    ASSERT_TRUE(processUntil([&] { return workspace.increaseContrast(); }));

    // A change of another group is ignored; the animation setting's own turns it back.
    PortalSettings settings(QDBusConnection(QStringLiteral("none")));
    settings.settingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                            QDBusVariant(false));
    EXPECT_TRUE(settings.reduceMotion());
    // Motion is reduced at this point, so accepting this true from the wrong group would flip it
    // and show the mistake.
    settings.settingChanged(QStringLiteral("org.other"), QStringLiteral("enable-animations"), QDBusVariant(true));
    EXPECT_TRUE(settings.reduceMotion());
    settings.settingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                            QDBusVariant(true));
    EXPECT_FALSE(settings.reduceMotion());
    // Higher contrast is the appearance portal's "contrast" at 1; other numbers and types are no preference.
    struct Change {
        QVariant value;
        bool increased;
    };
    // The steps share one object, so order matters: 0 and 2 each come after a step that left
    // contrast increased, which makes their false a real change and not the starting state.
    for (const Change& change : {Change{QVariant(1u), true}, Change{QVariant(0u), false}, Change{QVariant(1u), true},
                                 Change{QVariant(true), true}, Change{QVariant(2u), false}}) {
        settings.settingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("contrast"),
                                QDBusVariant(change.value));
        EXPECT_EQ(settings.increaseContrast(), change.increased) << change.value.toString().toStdString();
    }
    // None of the contrast changes may spill over into the motion setting.
    EXPECT_FALSE(settings.reduceMotion());
    server.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
}

TEST_F(DesktopWorkspaceTest, WithoutAPortalMotionIsNotReduced) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not installed";
    // The workspace and the blocking call below share this one connection; the order of answers
    // holds only because of that.
    QDBusConnection connection = bus.connect(QStringLiteral("alone"));
    DesktopWorkspace workspace(connection, opener());
    // The bus answers in order: once this call returns, the failed Read has been answered too.
    connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(workspace.reduceMotion());
    DesktopWorkspace unconnected(QDBusConnection(QStringLiteral("none")), opener());
    EXPECT_FALSE(unconnected.reduceMotion());
}
