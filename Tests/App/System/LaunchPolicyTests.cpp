/*
 * Checks which files may be opened directly and which are shown in their folder because opening
 * them could run a program. Each sample file is put to LaunchPolicy and then to
 * DesktopWorkspace::open, so the rule and its use are tested together. A recorder registered with
 * QDesktopServices as the handler for file URLs catches what would have gone to the desktop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <filesystem>

#include "Core/Files/FixtureTree.h"
#include "System/DesktopWorkspace.h"
#include "System/LaunchPolicy.h"

using namespace tesselwick;
using tesselwick::testing::FixtureTree;

// Stands in for the desktop's handler of file URLs.
class URLRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by name through Qt's meta-object system, so it must be a slot
    // and its name must match the string given to setUrlHandler.
    void openURL(const QUrl& url) { opened.append(url); }
};

namespace {

// Adds the bits for owner and group to those already set, so the file stays readable.
void makeExecutable(const std::string& path) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
}

std::string jpegBytes() {
    // The length is given because the data contains zero bytes; built from the pointer alone, the
    // string would end after the first four of its 22 bytes.
    return std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);
}

// Neither the execute bit nor the content decides alone. A script opens without the bit and is
// held back with it, a JPEG opens despite the bit, and the desktop entry, .exe, .jar and AppImage
// are held back with no bit set by the test.
TEST(LaunchPolicyTest, ProgramsAreRevealedAndDocumentsOpen) {
    FixtureTree tree;
    struct Case {
        const char* name;
        std::string path;
        bool opens;
    };
    std::string elf = tree.path("tool");
    std::filesystem::copy_file("/bin/true", elf);
    makeExecutable(elf);
    std::string script = tree.file("run.sh", "#!/bin/sh\necho hello\n");
    makeExecutable(script);
    std::string scriptWithoutBit = tree.file("plain.sh", "#!/bin/sh\necho hello\n");
    std::string photo = tree.file("photo.jpg", jpegBytes());
    makeExecutable(photo);
    std::vector<Case> cases{
        {"a desktop entry", tree.file("app.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\n"), false},
        {"an executable ELF", elf, false},
        {"an executable script", script, false},
        {"a script without the bit", scriptWithoutBit, true},
        {"a JPEG with an execute bit", photo, true},
        {"a Windows program", tree.file("setup.exe", "MZ\x90\x00"), false},
        {"a Java archive", tree.file("tool.jar", "PK\x03\x04"), false},
        {"an AppImage", tree.file("App.AppImage", "x"), false},
        {"a text file", tree.file("notes.txt", "hello"), true},
    };
    URLRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "openURL");
    // No opener is passed, so opening takes the default way through QDesktopServices and reaches
    // the recorder.
    DesktopWorkspace workspace(QDBusConnection(QStringLiteral("none")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LaunchPolicy::mayOpen(c.path), c.opens);
        // Cleared for each case, so the size check shows exactly one URL per open, whether for the
        // file or for its folder.
        recorder.opened.clear();
        workspace.open(c.path);
        ASSERT_EQ(recorder.opened.size(), 1);
        // Without a file manager on the bus, revealing opens the folder.
        QString expected = c.opens ? QString::fromStdString(c.path) : QString::fromStdString(tree.root());
        EXPECT_EQ(recorder.opened[0].toLocalFile(), expected);
    }
    // The handler is registered for the whole process and points to a local object, so it is
    // removed before recorder is destroyed.
    QDesktopServices::unsetUrlHandler("file");
}

}  // namespace

// The application object must exist before the tests make bus connections and deliver slots.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "LaunchPolicyTests.moc"
