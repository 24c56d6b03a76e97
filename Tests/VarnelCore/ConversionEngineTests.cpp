/*
 * Runs ConversionEngine on real files in a temporary folder and checks result names, contents,
 * progress values and what is left behind after a failure. Most tests put inputs into the source
 * folder, build a request and run it through the fixture, which records each progress value and
 * then calls an optional hook. That hook is how a test acts in the middle of a run, to cancel it
 * or to plant a file at a known value. The recorded values and the job control are shared by the
 * runs of one test, so the order of runs matters. Export naming is also tested directly, without
 * the fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "ArchiveFixtures.h"
#include "ImageFixtures.h"
#include "MediaFixtures.h"
#include "PDFFixtures.h"
#include "TempFolder.h"
#include "VarnelCore/ConversionEngine.h"
#include "VarnelCore/MediaProbe.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using testing::readFile;
using testing::TempFolderTest;
using ::testing::ElementsAre;
using Paths = std::vector<std::filesystem::path>;
using Names = std::vector<std::string>;

class DispatcherTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        source = folder("source");
    }
    // A picture of a single colour, so it holds no QR code; the readQR failures below rely on
    // that.
    std::filesystem::path photo(const std::string& name = "Holiday.jpg") {
        return testing::saved(testing::solid(40, 30, testing::kRed), source / name);
    }
    // Makes one page for each text, which lets a test recognise pages by their words afterwards.
    std::filesystem::path pdf(const std::string& name, const std::vector<std::string>& pageTexts) {
        std::vector<testing::PageSpec> pages;
        for (const auto& text : pageTexts) pages.push_back({300, 200, {text}});
        testing::writePDF(source / name, pages);
        return source / name;
    }
    // The format is filled in even for tools whose result type is fixed; such tools are expected
    // to ignore it.
    static ConversionRequest request(Paths inputs, FileTool tool, const std::string& format = "png") {
        ConversionRequest request;
        request.inputs = std::move(inputs);
        request.options.tool = tool;
        request.options.format = format;
        return request;
    }
    // The copy step can be replaced, so a test can make it fail at a chosen moment; by default the
    // engine's own is used.
    Paths run(const ConversionRequest& request, const ConversionEngine::CopyContents& copy = ConversionEngine::copyContents) {
        return ConversionEngine::run(request, control, [this](double value) { progressed(value); }, copy);
    }
    // Turns only VarnelError into text. Other exceptions go on to the test, and a run that
    // succeeds gives "no error", which then shows up in the failed comparison.
    std::string failureOf(const ConversionRequest& request) {
        try {
            run(request);
        } catch (const VarnelError& error) {
            return error.what();
        }
        return "no error";
    }
    // Sorted because directory iteration has no defined order. Only the top level is listed, so a
    // result folder counts as one name.
    static Names namesIn(const std::filesystem::path& folder) {
        Names names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Records the value before calling the hook, so a value at which the hook cancels is still in
    // the list.
    virtual void progressed(double value) {
        reported.push_back(value);
        if (onProgress) onProgress(value);
    }

    std::filesystem::path source;
    // One control serves all the runs of a test, so the tests here cancel only in their last run.
    JobControl control;
    std::vector<double> reported;
    // May stay empty; a test that sets it for one run has to replace it before a run that needs
    // something else.
    std::function<void(double)> onProgress;
};

TEST_F(DispatcherTest, RefusedRequestsLeaveNoWorkFolderAndNoFile) {
    auto holiday = photo();
    auto report = pdf("Report.pdf", {"one"});
    auto album = folder("source/Album");
    auto unknown = file("source/notes.xyz");
    struct Case {
        std::string name;
        ConversionRequest request;
        std::string message;
    };
    // NaN compares false with both limits, so a check for "too low or too high" alone would let it
    // through; hence its own case below.
    auto withQuality = [&](double quality) {
        auto r = request({holiday}, FileTool::compress, "jpg");
        r.options.quality = quality;
        return r;
    };
    // Each case is meant to fail for one reason. The file a.mp4 is never created, so the number of
    // inputs must be refused without opening it. In "no kind" the unknown file comes first and a
    // usable picture second.
    const Case cases[] = {
        {"no inputs", request({}, FileTool::convert), texts::kChooseSupportedFile},
        {"no kind", request({unknown, holiday}, FileTool::convert), texts::kChooseSupportedFile},
        {"tool rejects an image", request({holiday}, FileTool::trim, "mp4"), texts::kToolMismatch},
        {"tool rejects a later input", request({holiday, report}, FileTool::makePDF), texts::kToolMismatch},
        {"quality too low", withQuality(0.05), texts::kToolMismatch},
        {"quality too high", withQuality(1.2), texts::kToolMismatch},
        {"quality not a number", withQuality(std::nan("")), texts::kToolMismatch},
        {"one collage picture", request({holiday}, FileTool::collage), texts::kAtLeastTwoFiles},
        {"one PDF to merge", request({report}, FileTool::mergePDF), texts::kAtLeastTwoFiles},
        {"one video to join", request({source / "a.mp4"}, FileTool::joinVideo), texts::kAtLeastTwoFiles},
        {"empty format", request({holiday}, FileTool::convert, ""), texts::kInvalidOutputFormat},
        {"format with a dot", request({holiday}, FileTool::convert, "p.ng"), texts::kInvalidOutputFormat},
        {"format with a blank", request({holiday}, FileTool::convert, "p ng"), texts::kInvalidOutputFormat},
        {"format with a path", request({holiday}, FileTool::convert, "/../x"), texts::kInvalidOutputFormat},
        {"format beyond ASCII", request({holiday}, FileTool::convert, "pñg"), texts::kInvalidOutputFormat},
        {"folder to extract", request({album}, FileTool::extractArchive, "zip"), texts::kAlreadyAFolder},
        {"image without a code", request({holiday}, FileTool::readQR), texts::kNoQRCodesInImage},
    };
    // Taken after the inputs are made, so any further name in the folder would be a leftover of a
    // refused run.
    const Names before = namesIn(source);
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf(c.request), c.message) << c.name;
        EXPECT_EQ(temporaryItems(), Names{}) << c.name;
        EXPECT_EQ(namesIn(source), before) << c.name;
    }
    // Some refused requests above may have reported progress, so the list is emptied before
    // checking that a job cancelled beforehand reports nothing at all.
    reported.clear();
    control.cancel();
    EXPECT_THROW(run(request({holiday}, FileTool::convert)), CancellationError);
    EXPECT_EQ(reported, std::vector<double>{});
}

TEST_F(DispatcherTest, ResultsAreNamedAfterTheFirstInputAndTheTool) {
    auto holiday = photo();
    auto second = photo("Beach.jpg");
    struct Case {
        ConversionRequest request;
        std::string name;
    };
    // 0.1 and 1 are accepted here, while 0.05 and 1.2 are refused in the test above.
    auto lowest = request({holiday}, FileTool::compress, "jpg");
    lowest.options.quality = 0.1;
    auto highest = request({holiday}, FileTool::resize, "png");
    highest.options.quality = 1;
    highest.options.width = 20;
    auto qr = testing::saved(testing::qrCode("https://example.org/a", 200), source / "Code.png");
    // The cases run in this order in one folder and see each other's results: the second convert
    // finds Holiday.png taken and gets Holiday-2.png. "PNG" keeps its case and is a different name
    // on a case-sensitive file system. Making a PDF, a collage or a QR text ignores the requested
    // format, and convert adds no tool name.
    const Case cases[] = {
        {request({holiday}, FileTool::convert, "png"), "Holiday.png"},
        {request({holiday}, FileTool::convert, "png"), "Holiday-2.png"},
        {request({holiday}, FileTool::convert, "PNG"), "Holiday.PNG"},
        {lowest, "Holiday-compress.jpg"},
        {highest, "Holiday-resize.png"},
        {request({holiday}, FileTool::makePDF, "jpg"), "Holiday-makePDF.pdf"},
        {request({holiday}, FileTool::convert, "pdf"), "Holiday.pdf"},
        {request({holiday, second}, FileTool::collage, "jpg"), "Holiday-collage.png"},
        {request({qr}, FileTool::readQR, "png"), "Code-readQR.txt"},
    };
    for (const auto& c : cases) {
        Paths made = run(c.request);
        EXPECT_THAT(made, ElementsAre(source / c.name)) << c.name;
    }
    EXPECT_EQ(readFile(source / "Code-readQR.txt"), "https://example.org/a");
    EXPECT_EQ(testing::qpdfPageCount(source / "Holiday-makePDF.pdf"), 1u);
}

TEST_F(DispatcherTest, ArchivesAndFoldersAreRepackedOrExtracted) {
    testing::writeFixtureArchive(source / "b.tar", testing::FixtureFormat::tar, {{"inside/note.txt", AE_IFREG, "hello"}});
    file("source/Photos/a.txt", "a");
    testing::writeFixtureArchive(source / "Photos.zip", testing::FixtureFormat::zip, {{"a.txt", AE_IFREG, "a"}});
    EXPECT_THAT(run(request({source / "b.tar"}, FileTool::convert, "zip")), ElementsAre(source / "b.zip"));
    // The tar had one entry, for inside/note.txt, and none for the folder; the zip is expected to
    // hold one more.
    EXPECT_EQ(testing::listArchive(source / "b.zip").size(), 2u);
    // With the trailing slash the path has an empty filename(), yet the result must be named after
    // the folder. Photos.zip already exists, hence the -2.
    EXPECT_THAT(run(request({source / "Photos/"}, FileTool::convert, "zip")), ElementsAre(source / "Photos-2.zip"));
    // The extracted folder ends in "-extracted" rather than in the tool's name, and the format
    // plays no part.
    EXPECT_THAT(run(request({source / "Photos.zip"}, FileTool::extractArchive, "zip")),
                ElementsAre(source / "Photos-extracted"));
    EXPECT_EQ(readFile(source / "Photos-extracted/a.txt"), "a");
}

TEST_F(DispatcherTest, WorkFolderIsPrivateWhileRunningAndGoneOnEveryWayOut) {
    auto holiday = photo();
    int seen = 0;
    // Looks at the work folder from inside the run. A failed ASSERT leaves only this lambda, not
    // the test, so the count below also shows whether each call got to its end.
    onProgress = [&](double) {
        Names items = temporaryItems();
        ASSERT_EQ(items.size(), 1u);
        // An upper-case version 4 UUID: the third group starts with 4 and the fourth with 8, 9, A
        // or B.
        EXPECT_THAT(items[0], ::testing::MatchesRegex("Varnel-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"));
        struct stat info {};
        ASSERT_EQ(::stat((root / "tmp" / items[0]).c_str(), &info), 0);
        // The mask drops the file type bits; what remains must give access to the owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ++seen;
    };
    run(request({holiday}, FileTool::convert));
    // The hook runs at 0.02, 0.98 and 1.0, so the work folder must still exist when 1.0 is
    // reported.
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(reported, (std::vector<double>{0.02, 0.98, 1.0}));
    EXPECT_EQ(temporaryItems(), Names{});

    // The picture has no code to read, so this leaves through an error rather than a result.
    EXPECT_THROW(run(request({holiday}, FileTool::readQR)), VarnelError);
    EXPECT_EQ(temporaryItems(), Names{});

    // 0.98 comes after the conversion and before the export, so a cancel here must discard a
    // finished file. Comparing doubles exactly works because the engine reports this very value,
    // as checked above.
    onProgress = [&](double value) {
        if (value == 0.98) control.cancel();
    };
    const Names before = namesIn(source);
    EXPECT_THROW(run(request({holiday}, FileTool::convert, "tif")), CancellationError);
    EXPECT_EQ(temporaryItems(), Names{});
    EXPECT_EQ(namesIn(source), before);
}

TEST_F(DispatcherTest, ANameTakenMeanwhileIsNeverReplaced) {
    auto holiday = photo();
    onProgress = [&](double value) {
        // Takes the name just before the export. The engine must notice this at the moment of
        // writing, as an earlier look at the folder would have found the name free.
        if (value == 0.98) file("source/Holiday.png", "made meanwhile");
    };
    EXPECT_THAT(run(request({holiday}, FileTool::convert)), ElementsAre(source / "Holiday-2.png"));
    EXPECT_EQ(readFile(source / "Holiday.png"), "made meanwhile");
}

TEST_F(DispatcherTest, NamesRunOutAfterTenThousand) {
    auto holiday = photo();
    auto out = folder("out");
    file("out/Holiday.png");
    // Holiday.png and the numbers 2 to 10,000 make 10,000 files, which use up every name the
    // engine will try.
    for (int n = 2; n <= 10'000; ++n) file("out/Holiday-" + std::to_string(n) + ".png");
    auto r = request({holiday}, FileTool::convert);
    r.destination = out;
    EXPECT_EQ(failureOf(r), texts::kTooManyNames);
    EXPECT_EQ(namesIn(out).size(), 10'000u);
    // The "x" is what file() put there, so the existing file wasn't overwritten on the last
    // attempt.
    EXPECT_EQ(readFile(out / "Holiday.png"), "x");
}

TEST_F(DispatcherTest, CopiesThatFailMidwayLeaveNothing) {
    auto holiday = photo();
    auto out = folder("out");
    // Writes four bytes before throwing, so a partly filled target exists when the error passes
    // through the engine.
    auto failing = [](int, int target) {
        ASSERT_EQ(::write(target, "part", 4), 4);
        throw std::system_error(EIO, std::generic_category(), "copy");
    };
    auto r = request({holiday}, FileTool::convert);
    r.destination = out;
    // Caught by hand instead of with EXPECT_THROW, because the error code has to arrive unchanged
    // as well.
    try {
        run(r, failing);
        ADD_FAILURE() << "the copy failed";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EIO);
    }
    // The partial file must be gone, while the destination folder itself stays.
    EXPECT_EQ(namesIn(out), Names{});
    EXPECT_EQ(temporaryItems(), Names{});
}

TEST_F(DispatcherTest, DestinationErrorsKeepTheirErrno) {
    auto holiday = photo();
    struct Case {
        std::filesystem::path destination;
        int error;
    };
    // The first case creates plain-file, and the second needs it to exist; a braced list is
    // evaluated in order. A name of 300 characters exceeds the 255 bytes that common Linux file
    // systems allow.
    const Case cases[] = {
        {file("plain-file"), ENOTDIR},
        {root / "plain-file" / "below", ENOTDIR},
        {root / std::string(300, 'n'), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        auto r = request({holiday}, FileTool::convert);
        r.destination = c.destination;
        try {
            run(r);
            ADD_FAILURE() << c.destination;
        } catch (const std::filesystem::filesystem_error& error) {
            // Equality of error codes includes the category, so the right number in another
            // category would fail.
            EXPECT_EQ(error.code(), std::error_code(c.error, std::generic_category())) << c.destination;
        }
        EXPECT_EQ(temporaryItems(), Names{});
    }
    try {
        // The same rule without a request: exporting directly into a plain file gives the same
        // error.
        ConversionEngine::exportItem(holiday, root / "plain-file");
        ADD_FAILURE() << "exported into a file";
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::error_code(ENOTDIR, std::generic_category()));
    }
}

TEST_F(DispatcherTest, MergeKeepsInputAndPageOrder) {
    auto a = pdf("A.pdf", {"A one", "A two"});
    auto b = pdf("B.pdf", {"B one"});
    auto c = pdf("C.pdf", {"C one", "C two", "C three"});
    // C comes first so that sorting the inputs by name would show up in the page order. The format
    // "docx" must not affect the result.
    Paths made = run(request({c, a, b}, FileTool::mergePDF, "docx"));
    ASSERT_THAT(made, ElementsAre(source / "C-mergePDF.pdf"));
    std::vector<std::string> texts;
    for (const auto& page : testing::popplerPages(made[0])) texts.push_back(page.text);
    EXPECT_THAT(texts, ElementsAre("C one", "C two", "C three", "A one", "A two", "B one"));

    auto locked = source / "Locked.pdf";
    testing::writeLockedCopy(a, locked);
    // One input that can't be opened fails the whole merge, even when the one before it is fine.
    EXPECT_EQ(failureOf(request({a, locked}, FileTool::mergePDF)), texts::kPDFNotOpened);

    // Stopped once the output is named: the page loop sees it.
    onProgress = [&](double value) {
        if (value == 0.02) control.cancel();
    };
    const Names before = namesIn(source);
    EXPECT_THROW(run(request({a, b}, FileTool::mergePDF)), CancellationError);
    EXPECT_EQ(namesIn(source), before);
}

TEST(ExportNames, NextFreeNameKeepsTheExtension) {
    struct Case {
        std::string item;
        std::vector<std::string> taken;
        std::string expected;
    };
    // Numbers start at 2 and the first free one is used; a taken a-2.png doesn't matter while
    // a.png is free. The number goes before the last extension only, so archive.tar.gz becomes
    // archive.tar-2.gz. A leading dot doesn't start an extension, so .profile becomes .profile-2.
    const Case cases[] = {
        {"a.png", {}, "a.png"},
        {"a.png", {"a.png"}, "a-2.png"},
        {"a.png", {"a.png", "a-2.png", "a-3.png"}, "a-4.png"},
        {"a.png", {"a-2.png"}, "a.png"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar-2.gz"},
        {"README", {"README"}, "README-2"},
        {".profile", {".profile"}, ".profile-2"},
        {"clips.d", {"clips.d"}, "clips.d-2"},  // a folder has no extension
    };
    for (const auto& c : cases) {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnel-export-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so the buffer must be writable
        // and holds the real path afterwards. Each case gets a folder of its own, so taken names
        // don't carry over.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        std::filesystem::path root = pattern;
        std::filesystem::create_directories(root / "work");
        std::filesystem::create_directories(root / "out");
        auto item = root / "work" / c.item;
        // Made as a folder with a nested file, so the export has to copy more than the top level.
        if (c.item == "clips.d") {
            std::filesystem::create_directories(item / "inner");
            std::ofstream(item / "inner" / "clip-1.mp4") << "clip";
        } else {
            std::ofstream(item) << "new";
        }
        // Taken names are plain files here, even clips.d: a file also blocks the name for a
        // folder.
        for (const auto& name : c.taken) std::ofstream(root / "out" / name) << "old";
        auto made = ConversionEngine::exportItem(item, root / "out");
        EXPECT_EQ(made, root / "out" / c.expected) << c.item;
        for (const auto& name : c.taken) EXPECT_EQ(readFile(root / "out" / name), "old");
        if (c.item == "clips.d") {
            EXPECT_EQ(readFile(made / "inner" / "clip-1.mp4"), "clip");
        } else {
            EXPECT_EQ(readFile(made), "new");
        }
        std::filesystem::remove_all(root);
    }
}

// Media through the dispatcher, with the real ffmpeg unless a test plants another.
class MediaDispatchTest : public DispatcherTest {
protected:
    // copy_file throws if the target exists, so a test can use each name once. Working on a copy
    // puts results beside it and not beside the shared fixture.
    std::filesystem::path copied(const std::filesystem::path& fixture, const std::string& name) {
        std::filesystem::copy_file(fixture, source / name);
        return source / name;
    }
    testing::MediaFiles& media = testing::MediaFiles::shared();
};

TEST_F(MediaDispatchTest, VideoToolsNameTheirResultsAndReportProgress) {
    auto holiday = copied(media.longVideo(), "Holiday.mp4");
    // Asks for mov, yet the clips are expected as mp4.
    auto splitting = request({holiday}, FileTool::splitVideo, "mov");
    EXPECT_THAT(run(splitting), ElementsAre(source / "Holiday-clips"));
    EXPECT_EQ(namesIn(source / "Holiday-clips"), (Names{"clip-1.mp4", "clip-2.mp4", "clip-3.mp4"}));
    // The three middle values come from the split, one for each clip, and are passed on unscaled.
    // The engine's own 0.98 follows, so the series isn't steadily rising and a listener must
    // accept a step back.
    EXPECT_THAT(reported, ElementsAre(0.02, 1.0 / 3, 2.0 / 3, 1.0, 0.98, 1.0));

    reported.clear();
    auto trimming = request({holiday}, FileTool::trim, "mp4");
    trimming.options.start = 1;
    trimming.options.end = 11;
    EXPECT_THAT(run(trimming), ElementsAre(source / "Holiday-trim.mp4"));
    // How often ffmpeg reports varies, so only the first and the last two values are fixed. The
    // ASSERT also protects the index size() - 2 below.
    ASSERT_GE(reported.size(), 3u);
    EXPECT_EQ(reported.front(), 0.02);
    EXPECT_EQ(reported[reported.size() - 2], 0.98);
    EXPECT_EQ(reported.back(), 1.0);

    auto second = copied(media.silentVideo(), "Other.mp4");
    // The same clip given twice must be joined twice, which the duration of about 4 confirms. The
    // result has a fixed name, not one taken from the first input.
    EXPECT_THAT(run(request({second, second}, FileTool::joinVideo, "mov")), ElementsAre(source / "joined-video.mp4"));
    EXPECT_NEAR(MediaProbe::read(source / "joined-video.mp4").duration, 4, 0.3);
}

TEST_F(MediaDispatchTest, AFolderCopyFailingMidwayIsRemovedWhole) {
    auto holiday = copied(media.longVideo(), "Holiday.mp4");
    int copies = 0;
    // Lets the first copy go through for real and fails the second, so the result folder already
    // holds a complete clip when the error comes.
    auto failingSecond = [&](int from, int to) {
        if (++copies == 2) throw std::system_error(ENOSPC, std::generic_category(), "copy");
        ConversionEngine::copyContents(from, to);
    };
    auto splitting = request({holiday}, FileTool::splitVideo, "mp4");
    splitting.options.splitPoints = "6";
    EXPECT_THROW(run(splitting, failingSecond), std::system_error);
    // The finished first clip and its folder must be removed too, not just the file being copied.
    EXPECT_EQ(namesIn(source), Names{"Holiday.mp4"});
    EXPECT_EQ(temporaryItems(), Names{});
}

TEST_F(MediaDispatchTest, AnEmptyResultIsNotExported) {
    // An ffmpeg that leaves its output empty, as a trim past the end can.
    auto tone = copied(media.tone(), "Tone.mp3");
    // The loop leaves the last argument in "last", and the redirection then empties that file.
    // This relies on the engine passing the output path last; the script exits with 0, so only the
    // empty file can reveal the failure.
    auto fake = file("bin/ffmpeg", "#!/bin/sh\nfor last; do :; done\n: > \"$last\"\n");
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    ::setenv("VARNEL_FFMPEG", fake.c_str(), 1);
    auto trimming = request({tone}, FileTool::trim, "wav");
    trimming.options.start = 0;
    trimming.options.end = 2;
    // The message is kept and checked after the variable is unset, so a failed check can't leave
    // the script in place for later tests.
    std::string message = failureOf(trimming);
    ::unsetenv("VARNEL_FFMPEG");
    EXPECT_EQ(message, texts::kEmptyResult);
    EXPECT_EQ(namesIn(source), Names{"Tone.mp3"});
}

}  // namespace
}  // namespace varnel
