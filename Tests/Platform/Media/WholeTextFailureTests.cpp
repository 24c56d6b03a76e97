// Whole-text reads tell the file's own failure, recorded for good, from a
// read that could not be made now and is made again later.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "Core/Files/FixtureTree.h"
#include "Platform/Media/HelperSignalSources.h"
#include "Platform/Media/MediaFixtures.h"
#include "Platform/Media/RegularFile.h"
#include "Platform/Media/SchedulerTimes.h"
#include "Support/ProgramPaths.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

using Failure = SignalSources::TextFailure;

const char* nameOf(Failure failure) { return failure == Failure::noText ? "noText" : "unavailable"; }

// While it lives, helpers start as an unprivileged user when the tests run as
// root, so that file permissions bind them as they bind a user's app.
class UnprivilegedStarts {
public:
    UnprivilegedStarts() {
        if (geteuid() == 0) dropped_ = seteuid(65534) == 0;
    }
    ~UnprivilegedStarts() {
        if (dropped_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    UnprivilegedStarts(const UnprivilegedStarts&) = delete;
    UnprivilegedStarts& operator=(const UnprivilegedStarts&) = delete;

private:
    bool dropped_ = false;
};

}  // namespace

// A file that can't be opened now is refused; a link, a FIFO or a folder is
// the file's own answer, whenever it is asked.
TEST(WholeTextFailureTest, OpeningTellsARefusalFromWhatTheFileIs) {
    FixtureTree tree;
    const std::string regular = tree.file("a.pdf");
    struct Case {
        std::string path;
        bool opens, refused;
    };
    const Case cases[] = {
        {regular, true, false},
        {tree.path("missing.pdf"), false, true},
        {tree.path("missing/a.pdf"), false, true},
        {tree.symlink(regular, "link.pdf"), false, false},
        {tree.fifo("fifo.pdf"), false, false},
        {tree.folder("folder.pdf"), false, false},
    };
    for (const Case& c : cases) {
        const RegularFile file = RegularFile::open(c.path);
        EXPECT_EQ(file.isOpen(), c.opens) << c.path;
        EXPECT_EQ(file.wasRefused(), c.refused) << c.path;
    }
}

// Over a second past its time limit, a helper that waited for a CPU more than
// it ran, and for a quarter of the second, was kept from it; one that spun or
// slept was not.
TEST(SchedulerTimesTest, KeptWaitingOnlyWhenTheWaitOutweighsTheRunAndCounts) {
    struct Case {
        double running, waiting;
        bool keptWaiting;
    };
    const Case cases[] = {
        {0.98, 0.01, false},   // spun on the file
        {0.001, 0.002, false}, // slept on the file
        {0.1, 0.2, false},     // mostly slept
        {0.6, 0.4, false},     // mostly ran
        {0.4, 0.6, true},      // shared a CPU with two others
        {0.014, 0.98, true},   // starved
    };
    for (const Case& c : cases) {
        EXPECT_EQ((SchedulerTimes{c.running, c.waiting}.keptWaiting(1)), c.keptWaiting) << c.running << " " << c.waiting;
    }
    // A thread that ended between two readings took its times along.
    const SchedulerTimes passed = SchedulerTimes{1, 1}.since({2, 0.5});
    EXPECT_EQ(passed.running, 0);
    EXPECT_EQ(passed.waiting, 0.5);
    // This process, which has run to get here.
    const auto own = SchedulerTimes::of(getpid());
    ASSERT_TRUE(own);
    EXPECT_GT(own->running, 0);
    EXPECT_FALSE(SchedulerTimes::of(-1));
}

TEST(WholeTextFailureTest, EachHelperFailureIsToldForWhatItIs) {
    struct Case {
        const char* path;
        double timeout;
        Failure failure;
    };
    const Case cases[] = {
        {"crash", 120, Failure::noText},        // aborts on the file's request, on a fresh helper too
        {"garbage", 120, Failure::noText},      // its answer to the file breaks the protocol
        {"hang", 1, Failure::noText},           // blocked on its own through the whole allowance
        {"starve", 1, Failure::unavailable},    // kept from its CPU through the allowance: a busy machine
        {"quit", 120, Failure::unavailable},    // ends by itself, unkilled, on a fresh helper too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HelperSignalSources sources(besideThisProgram(FAKE_MEDIA_HELPER_PATH), 1, c.timeout);
        ASSERT_TRUE(sources.thumbnail("/warm.jpg", 10));  // the request finds its helper started
        const auto read = sources.readWholePDFText(c.path);
        EXPECT_FALSE(read.text);
        EXPECT_EQ(nameOf(read.failure), nameOf(c.failure));
        if (c.timeout > 1) {
            EXPECT_EQ(nameOf(sources.readWholeDocumentText(c.path).failure), nameOf(c.failure));
        }
    }
}

TEST(WholeTextFailureTest, AHelperThatCannotStartLeavesTheFileToReadAgain) {
    HelperSignalSources missing("/nonexistent/helper", 1);
    EXPECT_EQ(nameOf(missing.readWholePDFText("/a.pdf").failure), nameOf(Failure::unavailable));
    EXPECT_EQ(nameOf(missing.readWholeDocumentText("/a.docx").failure), nameOf(Failure::unavailable));

    HelperSignalSources threadless(besideThisProgram(FAKE_MEDIA_HELPER_PATH), 1);
    MediaHelperProcess::failReadingThreadsForTesting(true);
    const auto read = threadless.readWholePDFText("/a.pdf");
    MediaHelperProcess::failReadingThreadsForTesting(false);
    EXPECT_EQ(nameOf(read.failure), nameOf(Failure::unavailable));
}

// The built helper: a file it may not open is worth reading again once it
// may, and is read then; a file it opens and finds no text in is the file's
// own answer.
TEST(WholeTextFailureTest, TheHelperTellsARefusedFileFromOneWithoutText) {
    FixtureTree tree;
    std::filesystem::permissions(tree.root(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::group_exec |
                                                   std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
    const std::string lockedPDF = tree.path("locked.pdf"), lockedDocument = tree.path("locked.docx");
    writeTextPDF(lockedPDF, {"kept from view"});
    writeZip(lockedDocument, {{"word/document.xml", "<w:p><w:t>kept too</w:t></w:p>"}});
    const std::string brokenPDF = tree.file("broken.pdf", "this is no PDF");
    const std::string emptyDocument = tree.path("empty.docx");
    writeZip(emptyDocument, {{"[Content_Types].xml", "<Types/>"}});
    ASSERT_EQ(chmod(lockedPDF.c_str(), 0), 0);
    ASSERT_EQ(chmod(lockedDocument.c_str(), 0), 0);

    std::unique_ptr<HelperSignalSources> sources;
    {
        UnprivilegedStarts unprivileged;
        sources = std::make_unique<HelperSignalSources>(besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), 1);
        const auto pdf = sources->readWholePDFText(lockedPDF);  // starts the helper
        EXPECT_FALSE(pdf.text);
        EXPECT_EQ(nameOf(pdf.failure), nameOf(Failure::unavailable));
    }
    const auto document = sources->readWholeDocumentText(lockedDocument);
    EXPECT_FALSE(document.text);
    EXPECT_EQ(nameOf(document.failure), nameOf(Failure::unavailable));
    EXPECT_EQ(nameOf(sources->readWholePDFText(tree.path("gone.pdf")).failure), nameOf(Failure::unavailable));

    const auto broken = sources->readWholePDFText(brokenPDF);
    EXPECT_FALSE(broken.text);
    EXPECT_EQ(nameOf(broken.failure), nameOf(Failure::noText));
    const auto empty = sources->readWholeDocumentText(emptyDocument);
    EXPECT_FALSE(empty.text);
    EXPECT_EQ(nameOf(empty.failure), nameOf(Failure::noText));

    ASSERT_EQ(chmod(lockedPDF.c_str(), 0644), 0);
    ASSERT_EQ(chmod(lockedDocument.c_str(), 0644), 0);
    const auto readPDF = sources->readWholePDFText(lockedPDF);
    ASSERT_TRUE(readPDF.text);
    ASSERT_EQ(readPDF.text->pages.size(), 1u);
    EXPECT_NE(readPDF.text->pages[0].find("kept from view"), std::string::npos) << readPDF.text->pages[0];
    const auto readDocument = sources->readWholeDocumentText(lockedDocument);
    ASSERT_TRUE(readDocument.text);
    EXPECT_NE(readDocument.text->find("kept too"), std::string::npos) << *readDocument.text;
    // The old calls still give the text alone.
    EXPECT_EQ(sources->wholePDFText(lockedPDF), readPDF.text);
    EXPECT_EQ(sources->helpersStarted(), 1u) << "a refused or empty file took its helper down";
}
