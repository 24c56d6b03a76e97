/*
 * Checks the model's lookups, default options and input rules, largely with tables of inputs and
 * expected results. A path leads to a file kind, and the kind decides which tools and output
 * formats are offered. Apart from one real folder, the paths are not created, so the name alone
 * has to give the answer. Ids are compared by position, which puts the order of kAllFileKinds and
 * kAllFileTools under test too. Refused input must throw VarnelError with the exact text.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "VarnelCore/Model/ConversionOptions.h"
#include "VarnelCore/Model/ConversionRequest.h"
#include "VarnelCore/Model/FileKind.h"
#include "VarnelCore/FileRules.h"
#include "VarnelCore/Model/FileTool.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using testing::TempFolderTest;
using Strings = std::vector<std::string>;

class ModelTest : public TempFolderTest {};

TEST_F(ModelTest, ExtensionsIdentifyKindsWhateverTheirCase) {
    struct Case {
        const char* name;
        std::optional<FileKind> kind;
    };
    // The case of letters doesn't matter, but the extension must be a known one: "md" is a
    // document, while "markdown" gives no kind at all.
    const Case cases[] = {
        {"a.JPEG", FileKind::image},  {"a.Png", FileKind::image},    {"a.svg", FileKind::image},
        {"a.M4V", FileKind::video},   {"a.webm", FileKind::video},   {"a.AIF", FileKind::audio},
        {"a.aac", FileKind::audio},   {"a.PDF", FileKind::document}, {"a.md", FileKind::document},
        {"a.tar.gz", FileKind::archive}, {"a.7z", FileKind::archive}, {"a.markdown", std::nullopt},
        {"noextension", std::nullopt}, {"a.docx", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identifyFileKind(root / c.name), c.kind) << c.name;
    }
}

TEST_F(ModelTest, UnknownKindsRejectEveryToolConvertIncluded) {
    for (const char* name : {"notes.markdown", "README"}) {
        for (FileTool tool : kAllFileTools) EXPECT_FALSE(supports(tool, root / name)) << name << text(tool);
    }
}

TEST_F(ModelTest, AFolderIsAnArchiveWhateverItsName) {
    // `this->` is needed because the new variable hides the member function of the same name, even
    // in its own initializer. Going by the extension first would make this folder an image.
    auto folder = this->folder("x.png");
    EXPECT_EQ(identifyFileKind(folder), FileKind::archive);
    for (FileTool tool : kAllFileTools) {
        bool expected = tool == FileTool::convert || tool == FileTool::extractArchive;
        EXPECT_EQ(supports(tool, folder), expected) << text(tool);
    }
    EXPECT_EQ(formats(FileKind::archive, folder), (Strings{"zip", "tar", "tgz", "gz"}));
}

TEST_F(ModelTest, SupportMatrixFollowsKinds) {
    // Columns: image, video, audio, pdf, txt, archive.
    const std::vector<std::string> inputs{"a.jpg", "a.mp4", "a.mp3", "a.pdf", "a.txt", "a.zip"};
    struct Row {
        FileTool tool;
        // One flag per entry of `inputs`, in the same order. The pdf and txt files are both
        // documents but get separate columns, because tools such as compress and readQR take the
        // PDF and refuse the text file.
        std::array<bool, 6> supported;
    };
    const Row rows[] = {
        {FileTool::convert, {1, 1, 1, 1, 1, 1}},        {FileTool::compress, {1, 1, 1, 1, 0, 0}},
        {FileTool::resize, {1, 0, 0, 0, 0, 0}},         {FileTool::crop, {1, 1, 0, 0, 0, 0}},
        {FileTool::metadata, {1, 1, 1, 1, 0, 0}},       {FileTool::makePDF, {1, 0, 0, 0, 0, 0}},
        {FileTool::collage, {1, 0, 0, 0, 0, 0}},        {FileTool::readQR, {1, 0, 0, 1, 0, 0}},
        {FileTool::trim, {0, 1, 1, 0, 0, 0}},           {FileTool::mute, {0, 1, 0, 0, 0, 0}},
        {FileTool::speed, {0, 1, 0, 0, 0, 0}},          {FileTool::snapshot, {0, 1, 0, 0, 0, 0}},
        {FileTool::normalize, {0, 0, 1, 0, 0, 0}},      {FileTool::channels, {0, 0, 1, 0, 0, 0}},
        {FileTool::mergePDF, {0, 0, 0, 1, 0, 0}},       {FileTool::splitPDF, {0, 0, 0, 1, 0, 0}},
        {FileTool::extractText, {0, 0, 0, 1, 0, 0}},    {FileTool::extractArchive, {0, 0, 0, 0, 0, 1}},
        {FileTool::joinVideo, {0, 1, 0, 0, 0, 0}},      {FileTool::splitVideo, {0, 1, 0, 0, 0, 0}},
        {FileTool::audioVideo, {0, 0, 1, 0, 0, 0}},     {FileTool::silence, {0, 0, 1, 0, 0, 0}},
    };
    // A tool added without a row fails here.
    ASSERT_EQ(std::size(rows), kAllFileTools.size());
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_EQ(supports(row.tool, root / inputs[i]), row.supported[i]) << text(row.tool) << " " << inputs[i];
        }
    }
}

TEST_F(ModelTest, FormatsDependOnKindAndOnPDFOrNot) {
    EXPECT_EQ(formats(FileKind::image, root / "a.png"), (Strings{"png", "jpg", "webp", "heic", "tiff", "pdf"}));
    EXPECT_EQ(formats(FileKind::video, root / "a.mov"),
              (Strings{"mp4", "mov", "mkv", "webm", "gif", "mp3", "m4a", "wav"}));
    EXPECT_EQ(formats(FileKind::audio, root / "a.wav"), (Strings{"mp3", "m4a", "wav", "flac", "ogg", "aiff"}));
    // A PDF can become text but isn't offered PDF again; the other documents get PDF and no txt.
    // Order counts too, since vectors are compared element by element.
    EXPECT_EQ(formats(FileKind::document, root / "a.PDF"), (Strings{"png", "jpg", "txt", "docx"}));
    EXPECT_EQ(formats(FileKind::document, root / "a.txt"), (Strings{"pdf", "png", "jpg", "docx"}));
    EXPECT_EQ(formats(FileKind::document, root / "a.rtf"), (Strings{"pdf", "png", "jpg", "docx"}));
}

TEST(FileKindCases, OrderTextsAndRawValuesRoundTrip) {
    const Strings ids{"image", "video", "audio", "document", "archive"};
    const Strings titles{"Images", "Video", "Audio", "Documents", "Archives"};
    const Strings symbols{"photo", "film", "waveform", "doc.text", "archivebox"};
    for (std::size_t i = 0; i < kAllFileKinds.size(); ++i) {
        EXPECT_EQ(text(kAllFileKinds[i]), ids[i]);
        EXPECT_EQ(title(kAllFileKinds[i]), titles[i]);
        EXPECT_EQ(symbol(kAllFileKinds[i]), symbols[i]);
        EXPECT_EQ(parseFileKind(ids[i]), kAllFileKinds[i]);
    }
    // Raw values must match exactly, unlike file extensions, where case is ignored.
    EXPECT_EQ(parseFileKind("Image"), std::nullopt);
    EXPECT_EQ(parseFileKind(""), std::nullopt);
}

TEST(FileToolCases, OrderTextsAndRawValuesRoundTrip) {
    const Strings ids{"convert", "compress", "resize", "crop", "metadata", "makePDF", "collage", "readQR",
                      "trim", "mute", "speed", "snapshot", "normalize", "channels", "mergePDF", "splitPDF",
                      "extractText", "extractArchive", "joinVideo", "splitVideo", "audioVideo", "silence"};
    ASSERT_EQ(ids.size(), kAllFileTools.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(text(kAllFileTools[i]), ids[i]);
        EXPECT_EQ(parseFileTool(ids[i]), kAllFileTools[i]);
    }
    EXPECT_EQ(parseFileTool("Convert"), std::nullopt);
    EXPECT_EQ(title(FileTool::convert), "Convert format");
    EXPECT_EQ(title(FileTool::silence), "Trim edge silence");
    EXPECT_EQ(symbol(FileTool::makePDF), symbol(FileTool::mergePDF));
    EXPECT_EQ(symbol(FileTool::trim), "scissors");
    EXPECT_EQ(symbol(FileTool::splitVideo), "rectangle.split.2x1");
    EXPECT_EQ(symbol(FileTool::normalize), symbol(FileKind::audio));
    // Filled in the order of kAllFileTools, so the expected list has to follow that order.
    Strings groups;
    for (FileTool tool : kAllFileTools) {
        if (isGroup(tool)) groups.emplace_back(text(tool));
    }
    EXPECT_EQ(groups, (Strings{"makePDF", "collage", "mergePDF", "joinVideo"}));
}

TEST(ConversionOptionsDefaults, MatchTheRecord) {
    // The media tests start from these defaults and set little more than the tool, so a changed
    // value can alter their results too.
    ConversionOptions options;
    EXPECT_EQ(options.tool, FileTool::convert);
    EXPECT_EQ(options.format, "png");
    EXPECT_DOUBLE_EQ(options.quality, 0.82);
    EXPECT_EQ(options.width, 0);
    EXPECT_EQ(options.height, 0);
    EXPECT_EQ(options.aspect, "1:1");
    EXPECT_DOUBLE_EQ(options.cropX, 0.5);
    EXPECT_DOUBLE_EQ(options.cropY, 0.5);
    EXPECT_FALSE(options.cropRect);
    EXPECT_EQ(options.start, 0);
    EXPECT_EQ(options.end, 5);
    EXPECT_EQ(options.speed, 2);
    EXPECT_EQ(options.channels, 1);
    EXPECT_EQ(options.pages, "");
    EXPECT_EQ(options.columns, 2);
    EXPECT_EQ(options.gap, 16);
    EXPECT_EQ(options.splitPoints, "5, 10");
    EXPECT_FALSE(options.coverImage);
    ConversionRequest request{{"/a/b.png"}, std::nullopt, options};
    EXPECT_EQ(request.inputs.size(), 1u);
}

TEST(FileRulesImageSize, BoundsPerSideAndInTotal) {
    struct Case {
        std::int64_t width, height;
        bool passes;
    };
    // 32768 x 2441 is 79,986,688 pixels and passes; one row more makes 80,019,456 and fails, so
    // the limit on the total lies between them. 32769 x 1 is small but breaks the limit per side.
    // INT64_MAX squared overflows, and wrapped to 64 bits it would be 1, so a wrapped product must
    // not decide.
    const Case cases[] = {
        {1, 1, true},         {32768, 2441, true},  {32768, 2442, false}, {0, 10, false},
        {10, 0, false},       {32769, 1, false},    {-5, 10, false},      {1, 32768, true},
        {INT64_MAX, INT64_MAX, false},
    };
    for (const auto& c : cases) {
        if (c.passes) {
            EXPECT_NO_THROW(FileRules::imageSize(c.width, c.height)) << c.width << "x" << c.height;
        } else {
            try {
                FileRules::imageSize(c.width, c.height);
                ADD_FAILURE() << c.width << "x" << c.height;
            } catch (const VarnelError& error) {
                EXPECT_STREQ(error.what(), texts::kImageSize);
            }
        }
    }
}

TEST(FileRulesPages, ListsAndFailures) {
    struct Case {
        std::string ranges;
        std::int64_t count;
        std::vector<std::int64_t> result;
    };
    // Input counts from 1, results from 0. "3-5, 4, 1" gives 2, 3, 4 for the range, skips the
    // second mention of page 4, then adds 0: pages keep the order in which they were first named.
    // Blank input means all pages, which is an empty list when there are none.
    const Case passes[] = {
        {"", 3, {0, 1, 2}},       {"  ", 3, {0, 1, 2}},     {"", 0, {}},           {"\n\t", 2, {0, 1}},
        {"1, 3-5", 10, {0, 2, 3, 4}}, {"3-5, 4, 1", 10, {2, 3, 4, 0}}, {"2 - 3", 5, {1, 2}}, {"+2", 5, {1}},
        {"10", 10, {9}},          {"2-2", 3, {1}},
    };
    for (const auto& c : passes) EXPECT_EQ(FileRules::pages(c.ranges, c.count), c.result) << "'" << c.ranges << "'";
    // With 10 pages, "5-3" runs backwards, "0" and "11" lie outside, and "1," has an empty item.
    // The newline in " 1\n" is refused, although a text of nothing but white space counts as
    // blank.
    for (const char* ranges : {"5-3", "0", "11", "1,", "1-2-3", "-3", "3-", "a", "1.5", " 1\n", "++1", "1, ,2"}) {
        try {
            FileRules::pages(ranges, 10);
            ADD_FAILURE() << ranges;
        } catch (const VarnelError& error) {
            EXPECT_STREQ(error.what(), "Choose pages between 1 and 10, such as 1, 3-5.") << ranges;
        }
    }
    // No page can be named in an empty document, whereas blank input passed above with a count of
    // 0.
    EXPECT_THROW(FileRules::pages("1", 0), VarnelError);
}

TEST(FileRulesArchivePaths, CleanedOrRefused) {
    // Backslashes become slashes, and "." and empty parts drop out, so "./a//./b" shrinks to
    // "a/b". A colon in a later part is kept; in "C:x" below it is refused.
    const std::pair<std::string, std::string> cleaned[] = {
        {"a\\b\\c.txt", "a/b/c.txt"}, {"./a//./b", "a/b"}, {"a/b:c", "a/b:c"}, {"dir/", "dir"}, {"a", "a"},
    };
    for (const auto& [path, expected] : cleaned) EXPECT_EQ(FileRules::safeArchivePath(path), expected) << path;
    // "//" is refused with the message for unsafe paths, not the one for empty ones, so its
    // leading slash must be noticed before empty parts drop out. "a/../b" is refused although it
    // would resolve to "b". The string with a zero byte needs its length given, or it would end
    // there as plain "a", which passes.
    const std::pair<std::string, const char*> refused[] = {
        {"/etc/x", texts::kUnsafeArchivePath},   {"\\\\server\\x", texts::kUnsafeArchivePath},
        {"a/../b", texts::kUnsafeArchivePath},   {"C:/x", texts::kUnsafeArchivePath},
        {"C:x", texts::kUnsafeArchivePath},      {"..", texts::kUnsafeArchivePath},
        {std::string("a\0b", 3), texts::kUnsafeArchivePath},
        {"", texts::kEmptyArchivePath},          {".", texts::kEmptyArchivePath},
        {"./.", texts::kEmptyArchivePath},       {"//", texts::kUnsafeArchivePath},
    };
    for (const auto& [path, message] : refused) {
        try {
            FileRules::safeArchivePath(path);
            ADD_FAILURE() << path;
        } catch (const VarnelError& error) {
            EXPECT_STREQ(error.what(), message) << path;
        }
    }
}

}  // namespace
}  // namespace varnel
