/*
 * Checks how an excerpt, recognised text and an image descriptor are drawn from a file. A test
 * fills the fake sources' maps by path, hands a FileInfo to the code under test and compares the
 * returned optional, where nullopt means that there is no excerpt or print. The fake's call count
 * and its list of requested thumbnail sizes then show what was opened. Plain text bypasses the
 * fake and is read from real files in a temporary folder, while the descriptor tests work on
 * bitmaps made in memory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>

#include "Core/Persistence/TemporaryFolder.h"
#include "FakeSignalSources.h"
#include "FileInfoFixture.h"
#include "Foundation/Characters.h"
#include "Map/ContentSnippet.h"
#include "Map/ImageFeatures.h"
#include "Map/TextRecognition.h"
#include "Map/VectorMath.h"

using namespace tesselwick;
using tesselwick::testing::FakeSignalSources;
using Line = SignalSources::RecognizedLine;
using tesselwick::testing::fileInfo;

namespace {

std::string write(tesselwick::testing::TemporaryFolder& folder, const std::string& name, const std::string& bytes) {
    const std::string path = folder.file(name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

TEST(ContentSnippetTest, Clean) {
    EXPECT_EQ(ContentSnippet::clean("  alpha\n\n\tbeta  "), "alpha beta");
    EXPECT_EQ(ContentSnippet::clean("    "), std::nullopt);
    EXPECT_EQ(ContentSnippet::clean(""), std::nullopt);
    EXPECT_EQ(ContentSnippet::clean(std::string(1500, 'x')), std::string(1200, 'x'));
    // Characters, not bytes: 1500 "é" keep 1200 of them; no-break space is white space.
    std::string accents;
    for (int i = 0; i < 1500; ++i) accents += "é";
    // An é takes two bytes in UTF-8, so 1200 kept characters measure 2400 bytes; a limit counted
    // in bytes would leave 1200.
    EXPECT_EQ(ContentSnippet::clean(accents)->size(), 2400u);
    EXPECT_EQ(ContentSnippet::clean("a\u00a0b\u2003c"), "a b c");
}

TEST(ContentSnippetTest, CategoriesWithoutExcerpts) {
    FakeSignalSources sources;
    for (FileCategory category : {FileCategory::spreadsheet, FileCategory::presentation, FileCategory::audio,
                                  FileCategory::video, FileCategory::archive, FileCategory::folder,
                                  FileCategory::application, FileCategory::other})
        EXPECT_EQ(ContentSnippet::extract(fileInfo("/x/file", category), sources), std::nullopt);
    // The path is unknown to the fake, so nullopt alone could also mean a failed read; the zero
    // count shows that the category is ruled out before a source is asked.
    EXPECT_EQ(sources.calls, 0);
}

// The limit is exclusive and taken from the size in the FileInfo: 19,999,999 bytes are read,
// 20,000,000 are not, although the fake holds text for that path both times.
TEST(ContentSnippetTest, DocumentSizeLimit) {
    FakeSignalSources sources;
    sources.documents["/d/report.docx"] = "  Quarterly\nreport ";
    EXPECT_EQ(ContentSnippet::extract(fileInfo("/d/report.docx", FileCategory::document, 19'999'999), sources),
              "Quarterly report");
    EXPECT_EQ(ContentSnippet::extract(fileInfo("/d/report.docx", FileCategory::document, 20'000'000), sources),
              std::nullopt);
    EXPECT_EQ(sources.calls, 1);  // the large one is never opened
    EXPECT_EQ(ContentSnippet::extract(fileInfo("/d/unreadable.doc", FileCategory::document), sources), std::nullopt);
}

// The excerpt joins the texts of pages 0 and 1 with one space. Page 1 is skipped when the raw text
// of page 0 is long enough: longFirst has 4 + 1300 = 1304 characters, over the limit of 1200, so
// "second" stays out even though cleaning leaves just "word".
TEST(ContentSnippetTest, PDFPages) {
    struct Case {
        const char* label;
        SignalSources::PDFText pdf;
        std::optional<std::string> expected;
    };
    const std::string longFirst = "word" + std::string(1300, ' ');  // over 1200 characters, cleans to one word
    const Case cases[] = {
        {"one page reads page 0 only", {1, {"first"}}, "first"},
        {"two pages", {5, {"first", "second"}}, "first second"},
        {"a long first page skips page 1", {2, {longFirst, "second"}}, "word"},
        {"a missing second text", {2, {"first"}}, "first"},
        {"no text and no page", {0, {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        FakeSignalSources sources;
        sources.pdfs["/p.pdf"] = c.pdf;
        EXPECT_EQ(ContentSnippet::extract(fileInfo("/p.pdf", FileCategory::pdf), sources), c.expected) << c.label;
    }
}

TEST(ContentSnippetTest, ScannedPDFFallsBackToRecognition) {
    FakeSignalSources sources;
    // Spaces clean to nothing, which sends the extraction on to the page image and text
    // recognition. The line's 14 letters and the 100 by 140 page are above the recogniser's
    // minimums.
    sources.pdfs["/scan.pdf"] = {1, {"   "}};
    sources.pages["/scan.pdf"] = FakeSignalSources::solid(100, 140, 255, 255, 255);
    sources.lines = std::vector<Line>{{"Scanned invoice", 0.9f}};
    EXPECT_EQ(ContentSnippet::extract(fileInfo("/scan.pdf", FileCategory::pdf), sources), "Scanned invoice");
    sources.pages.clear();
    EXPECT_EQ(ContentSnippet::extract(fileInfo("/scan.pdf", FileCategory::pdf), sources), std::nullopt);
    EXPECT_EQ(ContentSnippet::extract(fileInfo("/broken.pdf", FileCategory::pdf), sources), std::nullopt);
}

TEST(ContentSnippetTest, ImagesAreRecognisedFromALargeThumbnail) {
    FakeSignalSources sources;
    sources.thumbnails["/i.png"] = FakeSignalSources::solid(200, 100, 0, 0, 0);
    sources.lines = std::vector<Line>{{"Holiday  photos", 0.8f}};
    EXPECT_EQ(ContentSnippet::extract(fileInfo("/i.png", FileCategory::image), sources), "Holiday photos");
    EXPECT_EQ(sources.thumbnailSizes, std::vector<int>{1600});
    EXPECT_EQ(ContentSnippet::extract(fileInfo("/missing.png", FileCategory::image), sources), std::nullopt);
}

// Lines under confidence 0.4 are dropped, the remaining text needs at least eight letters, and the
// image at least 64 pixels on both sides. Digits, spaces and punctuation do not count: "abc 123
// defg !!" has 3 + 4 = 7 letters and fails. In the 0.39 case the four letters of "abcd" remain;
// with both lines there would be 12.
TEST(TextRecognitionTest, ConfidenceLettersAndSize) {
    struct Case {
        const char* label;
        int width, height;
        std::vector<Line> lines;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"lines kept in order", 64, 64, {{"second line", 0.5f}, {"first line", 0.9f}}, "second line first line"},
        {"confidence 0.4 kept", 64, 64, {{"abcdefgh", 0.4f}}, "abcdefgh"},
        {"confidence 0.39 dropped", 64, 64, {{"abcdefgh", 0.39f}, {"abcd", 0.9f}}, std::nullopt},
        {"seven letters", 64, 64, {{"abc 123 defg !!", 0.9f}}, std::nullopt},
        {"eight letters", 64, 64, {{"abc 123 defgh", 0.9f}}, "abc 123 defgh"},
        {"63 wide", 63, 500, {{"plenty of letters here", 1}}, std::nullopt},
        {"63 high", 500, 63, {{"plenty of letters here", 1}}, std::nullopt},
    };
    for (const Case& c : cases) {
        FakeSignalSources sources;
        sources.lines = c.lines;
        EXPECT_EQ(TextRecognition::recognize(FakeSignalSources::solid(c.width, c.height, 9, 9, 9), sources), c.expected)
            << c.label;
    }
    FakeSignalSources failing;  // a failed request
    EXPECT_EQ(TextRecognition::recognize(FakeSignalSources::solid(80, 80, 0, 0, 0), failing), std::nullopt);
}

TEST(ContentSnippetTest, TextFiles) {
    tesselwick::testing::TemporaryFolder folder;
    FakeSignalSources sources;
    auto extract = [&](const std::string& name, const std::string& bytes) {
        const std::string path = write(folder, name, bytes);
        return ContentSnippet::extract(fileInfo(path, FileCategory::text, static_cast<std::int64_t>(bytes.size())), sources);
    };
    EXPECT_EQ(extract("empty.txt", ""), std::nullopt);
    EXPECT_EQ(extract("plain.txt", " hello\n world "), "hello world");
    EXPECT_EQ(extract("latin1.txt", "caf\xe9 cr\xe8me"), "café crème");
    // A UTF-8 file cut inside a character keeps its accents.
    std::string accented("café ");
    // "café " is 6 bytes, and the filling brings the text to 65,535, so the two bytes of the next
    // é sit at offsets 65,535 and 65,536. A prefix of 65,536 bytes ends between them.
    accented.append(65535 - accented.size(), 'a');
    accented.append("é and more");
    const std::optional<std::string> cut = extract("long.txt", accented);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->substr(0, 6), "café ");
    EXPECT_EQ(characterCount(*cut), 1200u);
    // The flag says that the bytes were cut off, so an unfinished character at the end may be
    // dropped: here the first byte of a two-byte one, below the first two of a three-byte one.
    EXPECT_EQ(ContentSnippet::decodeText(std::string("ab\xc3"), true), "ab");
    EXPECT_EQ(ContentSnippet::decodeText(std::string("ab\xe2\x82"), true), "ab");
    EXPECT_EQ(ContentSnippet::decodeText(std::string("ab\xc3"), false), "ab\xc3\x83");  // not cut: Latin 1
    // Bytes that are invalid before the tail cannot be explained by the cut. The input is then
    // Latin 1 as a whole, and the last byte is kept as Ã instead of being dropped.
    EXPECT_EQ(ContentSnippet::decodeText(std::string("\xe9t\xe9\xc3"), true), "\xc3\xa9t\xc3\xa9\xc3\x83");
    EXPECT_EQ(sources.calls, 0);
}

TEST(ContentSnippetTest, OnlyRegularFilesAreRead) {
    tesselwick::testing::TemporaryFolder folder;
    FakeSignalSources sources;
    const std::string fifo = folder.file("pipe.txt");
    // ASSERT stops the test if the pipe cannot be made; otherwise the next line would pass on a
    // missing file. Opening a pipe to read normally blocks until a writer appears.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ContentSnippet::extract(fileInfo(fifo, FileCategory::text, 10), sources), std::nullopt);  // never hangs
    EXPECT_EQ(ContentSnippet::extract(fileInfo(folder.file("missing.txt"), FileCategory::code, 10), sources), std::nullopt);
    EXPECT_EQ(ContentSnippet::readPrefix(folder.path().string(), 10), std::nullopt);  // a folder
}

TEST(ImageFeaturesTest, DescriptorHalves) {
    // 48 is the centre of the second bin of a channel; 0 and 255 lie past the outer centres.
    const std::vector<float> solid = ImageFeatures::descriptor(FakeSignalSources::solid(10, 10, 255, 0, 48));
    ASSERT_EQ(solid.size(), 768u);
    // The colour half has 8 x 8 x 8 = 512 bins, indexed red * 64 + green * 8 + blue. Red 255 goes
    // to bin 7, green 0 to bin 0 and blue 48 to bin 1, which gives 449. A solid image has no
    // gradients, so the other 256 values stay 0.
    const std::size_t bin = 7 * 64 + 0 * 8 + 1;
    for (std::size_t i = 0; i < 768; ++i) EXPECT_FLOAT_EQ(solid[i], i == bin ? 1 / std::sqrt(2.0f) : 0) << i;

    // Black left half, white right half: all gradient mass in orientation bin 0
    // of the middle columns' cells.
    Bitmap edge = FakeSignalSources::solid(8, 8, 0, 0, 0);
    // Pixels are packed row by row, three bytes each without padding. Columns 3 and 4 touch the
    // edge, and with cells two pixels wide they belong to cells 1 and 2.
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) std::memset(&edge.rgb[(y * 8 + x) * 3], 255, 3);
    const std::vector<float> gradients = ImageFeatures::descriptor(edge);
    double squares = 0;
    for (int cellY = 0; cellY < 4; ++cellY)
        for (int cellX = 0; cellX < 4; ++cellX)
            for (int b = 0; b < 16; ++b) {
                const float value = gradients[512 + (cellY * 4 + cellX) * 16 + b];
                const bool expected = b == 0 && (cellX == 1 || cellX == 2);
                EXPECT_EQ(value > 0, expected) << cellX << "," << cellY << " bin " << b;
                squares += value * value;
            }
    EXPECT_NEAR(squares, 0.5, 1e-6);  // the half's length is 1/√2

    // Too small for gradients, and a malformed bitmap: zeros, never a crash.
    const std::vector<float> tiny = ImageFeatures::descriptor(FakeSignalSources::solid(2, 2, 0, 0, 0));
    EXPECT_FLOAT_EQ(tiny[0], 1 / std::sqrt(2.0f));
    EXPECT_EQ(tiny[512], 0);
    EXPECT_EQ(ImageFeatures::descriptor(Bitmap{5, 5, {1, 2, 3}}), std::vector<float>(768, 0.0f));
}

// Swatches of near shades score above every pair of far ones, wherever the
// edges between the histogram's bins fall: two blues that straddle edges in
// every channel, two reds inside one bin, greys and greens across an edge.
TEST(ImageFeaturesTest, NearShadesScoreAboveEveryFarPair) {
    struct Swatch {
        const char* name;
        std::uint8_t r, g, b;
        int family;  // swatches of one family are near shades
    };
    // The greys show why weight has to be shared between neighbouring bins. With bins 32 wide, 95
    // falls in the third and 100 in the fourth, so counting each in one bin would score this near
    // pair 0.
    const Swatch swatches[] = {
        {"blue", 20, 30, 210, 0},  {"paler blue", 30, 40, 190, 0},
        {"red", 220, 20, 20, 1},   {"darker red", 200, 30, 25, 1},
        {"grey", 95, 95, 95, 2},   {"lighter grey", 100, 100, 100, 2},
        {"green", 40, 160, 60, 3}, {"other green", 50, 150, 70, 3},
        {"navy", 20, 30, 110, 4},  {"maroon", 110, 20, 20, 5},
        {"white", 250, 250, 250, 6}, {"yellow", 230, 210, 40, 7},
    };
    auto score = [](const std::vector<float>& a, const std::vector<float>& b) {
        return VectorMath::dot(a, b) / (VectorMath::norm(a) * VectorMath::norm(b));
    };
    std::vector<std::vector<float>> prints;
    for (const Swatch& swatch : swatches)
        prints.push_back(ImageFeatures::descriptor(FakeSignalSources::solid(12, 12, swatch.r, swatch.g, swatch.b)));
    float lowestNear = 1, highestFar = 0;
    std::string scores;
    for (std::size_t i = 0; i < prints.size(); ++i)
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            const float value = score(prints[i], prints[j]);
            // Families 4 to 7 have one swatch each, so 4 of the 66 pairs are near and 62 are far.
            const bool near = swatches[i].family == swatches[j].family;
            if (near)
                lowestNear = std::min(lowestNear, value);
            else
                highestFar = std::max(highestFar, value);
            scores += std::string(swatches[i].name) + " / " + swatches[j].name + (near ? " (near): " : ": ") +
                      std::to_string(value) + "\n";
        }
    EXPECT_GT(lowestNear, highestFar) << scores;
}

TEST(ImageFeaturesTest, FeaturePrintIsTheDescriptorOfTheThumbnail) {
    FakeSignalSources sources;
    sources.thumbnails["/a.jpg"] = FakeSignalSources::solid(30, 20, 10, 200, 30);
    EXPECT_EQ(ImageFeatures::featurePrint("/a.jpg", 360, sources),
              ImageFeatures::descriptor(sources.thumbnails["/a.jpg"]));
    EXPECT_EQ(sources.thumbnailSizes, std::vector<int>{360});
    EXPECT_EQ(ImageFeatures::featurePrint("/none.jpg", 360, sources), std::nullopt);
}
