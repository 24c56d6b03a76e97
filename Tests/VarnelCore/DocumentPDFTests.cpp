/*
 * Checks the PDF side of DocumentEngine by writing small PDFs and images, running them through the
 * engine, and reading the results back with Poppler or libvips. Inputs lie directly under the
 * temporary root and converted outputs in a work folder inside it, so a listing of that folder
 * shows what a job left behind. Conversions share the fixture's one JobControl; once a test
 * cancels it, its later calls start cancelled. Expected refusals are compared by message text.
 */
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "PDFFixtures.h"
#include "TempFolder.h"
#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using namespace varnel::testing;

class DocumentPDFTest : public TempFolderTest {
protected:
    // The base setup runs first because the work folder is made inside its temporary root. libvips
    // must be started before a test builds or loads an image.
    void SetUp() override {
        TempFolderTest::SetUp();
        startVips();
        work = folder("work");
    }
    // A document whose page n (from 1) reads "Page n text".
    std::filesystem::path numberedPDF(int count, const std::string& name = "doc.pdf") {
        std::vector<PageSpec> pages;
        // The distinct text lets a test tell which source page ended up where, even after
        // reordering.
        for (int i = 1; i <= count; ++i) pages.push_back(PageSpec{595, 842, {"Page " + std::to_string(i) + " text"}});
        writePDF(root / name, pages);
        return root / name;
    }
    // An empty pages string selects the whole document.
    std::vector<std::filesystem::path> run(const std::filesystem::path& input, FileTool tool, const std::string& format,
                                           const std::string& pages = "") {
        ConversionOptions options;
        options.tool = tool;
        options.format = format;
        options.pages = pages;
        return DocumentEngine::convert(input, options, work, control);
    }
    // An action that doesn't throw yields "no failure", which then shows up as a mismatched
    // message. Only VarnelError is caught, so an exception of an unrelated type escapes and fails
    // the test.
    std::string failure(const std::function<void()>& action) {
        try {
            action();
        } catch (const VarnelError& error) {
            return error.what();
        }
        return "no failure";
    }
    // Directory order is unspecified, so the names are sorted to allow an exact comparison.
    // Subfolders are listed by name but not entered.
    std::vector<std::string> names(const std::filesystem::path& directory) {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) result.push_back(entry.path().filename());
        std::sort(result.begin(), result.end());
        return result;
    }

    std::filesystem::path work;
    JobControl control;
};

TEST_F(DocumentPDFTest, PagesRenderAtTheirSizeOnWhite) {
    struct Case {
        // Points become pixels by dpi / 72, rounded up: at 150 dpi 842 points give 1754.17, so
        // 1755 rows, and 100.2 points give 208.75, so 209 columns. 612 by 792 comes out whole and
        // must not gain a pixel.
        double width, height;
        int pixelsWide, pixelsHigh;
    } cases[] = {{595, 842, 1240, 1755}, {612, 792, 1275, 1650}, {100.2, 50, 209, 105}};
    for (const Case& c : cases) {
        writePDF(root / "sized.pdf", {PageSpec{c.width, c.height, {"Hi"}}});
        PDFDocument document = DocumentEngine::pdf(root / "sized.pdf");
        Image image = DocumentEngine::render(*document.page(0), 150);
        EXPECT_EQ(image.width(), c.pixelsWide) << c.width;
        EXPECT_EQ(image.height(), c.pixelsHigh) << c.height;
        EXPECT_EQ(image.bands(), 3);
        // Rounding up can leave the last row and column only partly covered by the page, so the
        // exact white is checked one pixel further in.
        EXPECT_TRUE(near(pixel(image, c.pixelsWide - 2, c.pixelsHigh - 2), kWhite, 0));
    }
    // The text sits at the top left, not mirrored to the bottom.
    writePDF(root / "ink.pdf", {PageSpec{200, 200, {"MMMMMMMM"}}});
    Image image = DocumentEngine::render(*DocumentEngine::pdf(root / "ink.pdf").page(0), 72);
    vips::VImage pixels(image.vipsImage(), vips::NOSTEAL);
    // At 72 dpi one point is one pixel, and areas are given as left, top, width, height. Rows 48
    // to 59 must hold dark ink and rows 120 to 199 none; a vertically flipped page would fail both
    // checks.
    EXPECT_LT(pixels.extract_area(40, 48, 80, 12).min(), 100);
    EXPECT_EQ(pixels.extract_area(0, 120, 200, 80).min(), 255);
}

TEST_F(DocumentPDFTest, PageImagesAreOneFileOrTheFolder) {
    auto input = numberedPDF(3);
    // One selected page comes back as the image file itself, inside the pages folder. Several
    // pages come back as the folder.
    auto single = run(input, FileTool::convert, "png", "2");
    ASSERT_EQ(single, std::vector<std::filesystem::path>{work / "doc-pages" / "doc-page-2.png"});
    EXPECT_EQ(loaded(single[0]).width(), 1240);

    std::filesystem::remove_all(work / "doc-pages");
    auto every = run(input, FileTool::convert, "jpg");
    ASSERT_EQ(every, std::vector<std::filesystem::path>{work / "doc-pages"});
    EXPECT_EQ(names(work / "doc-pages"),
              (std::vector<std::string>{"doc-page-1.jpg", "doc-page-2.jpg", "doc-page-3.jpg"}));
    EXPECT_EQ(loaderOf(work / "doc-pages" / "doc-page-3.jpg"), "jpegload");
}

TEST_F(DocumentPDFTest, SplitWritesOnePDFPerSelectedPageNamedBySourceNumber) {
    auto input = numberedPDF(5);
    // The range includes both ends, and the numbers come from the source document: the first
    // output is page-3.pdf, not page-1.pdf.
    auto result = run(input, FileTool::splitPDF, "pdf", "3-4");
    ASSERT_EQ(result, std::vector<std::filesystem::path>{work / "doc-pages"});
    EXPECT_EQ(names(work / "doc-pages"), (std::vector<std::string>{"page-3.pdf", "page-4.pdf"}));
    for (int n : {3, 4}) {
        auto pages = popplerPages(work / "doc-pages" / ("page-" + std::to_string(n) + ".pdf"));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NE(pages[0].text.find("Page " + std::to_string(n) + " text"), std::string::npos);
    }
    std::filesystem::remove_all(work / "doc-pages");
    EXPECT_EQ(run(input, FileTool::splitPDF, "pdf", "5"),
              std::vector<std::filesystem::path>{work / "doc-pages" / "page-5.pdf"});
}

TEST_F(DocumentPDFTest, RewriteKeepsTheSelectionInOrderWithoutDocumentInformation) {
    auto input = numberedPDF(4);
    // If the source had no information entries, finding none after the rewrite would prove
    // nothing.
    ASSERT_FALSE(infoKeys(input).empty());  // cairo records its name and the date
    for (FileTool tool : {FileTool::metadata, FileTool::compress}) {
        // Selection order is output order, so page 3 comes first. The space after the comma is
        // accepted.
        auto result = run(input, tool, "pdf", "3, 1");
        std::string name = tool == FileTool::metadata ? "doc-metadata.pdf" : "doc-compress.pdf";
        ASSERT_EQ(result, std::vector<std::filesystem::path>{work / name});
        EXPECT_EQ(infoKeys(result[0]), std::vector<std::string>{});
        auto pages = popplerPages(result[0]);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_NE(pages[0].text.find("Page 3 text"), std::string::npos);
        EXPECT_NE(pages[1].text.find("Page 1 text"), std::string::npos);
    }
}

TEST_F(DocumentPDFTest, ExtractedTextJoinsPagesWithABlankLine) {
    // The middle page has no text and is skipped, not joined as an empty piece, so a single
    // separator stands between Alpha and Beta.
    writePDF(root / "ab.pdf", {PageSpec{595, 842, {"Alpha"}}, PageSpec{595, 842, {}}, PageSpec{595, 842, {"Beta"}}});
    auto result = run(root / "ab.pdf", FileTool::extractText, "txt");
    ASSERT_EQ(result, std::vector<std::filesystem::path>{work / "ab.txt"});
    std::string text = readFile(result[0]);
    auto pages = popplerPages(root / "ab.pdf");
    EXPECT_EQ(text, pages[0].text + "\n\n" + pages[2].text);
    EXPECT_NE(text.find("Alpha"), std::string::npos);

    auto docx = run(root / "ab.pdf", FileTool::convert, "docx");
    EXPECT_EQ(docx, std::vector<std::filesystem::path>{work / "ab.docx"});
    EXPECT_TRUE(std::filesystem::is_regular_file(work / "ab.docx"));

    // A page holding just a space counts as having no text, like an empty one.
    writePDF(root / "blank.pdf", {PageSpec{595, 842, {" "}}, PageSpec{595, 842, {}}});
    EXPECT_EQ(failure([&] { run(root / "blank.pdf", FileTool::convert, "txt"); }), texts::kNoSelectableText);
}

TEST_F(DocumentPDFTest, QRCodesAreListedByPageNumber) {
    auto first = saved(qrCode("first", 300), root / "q1.png");
    auto blank = saved(solid(300, 300, kWhite), root / "blank.png");
    auto third = saved(qrCode("third", 300).join(qrCode("third b", 300), VIPS_DIRECTION_HORIZONTAL), root / "q3.png");
    DocumentEngine::imagesPDF({first, blank, third}, root / "codes.pdf", control);
    auto result = run(root / "codes.pdf", FileTool::readQR, "txt");
    ASSERT_EQ(result, std::vector<std::filesystem::path>{work / "codes-qr.txt"});
    std::string text = readFile(result[0]);
    // The order of codes found on one page isn't fixed, so both orders pass. Page 2 has no code
    // and gives no line, but page 3 keeps its number.
    EXPECT_TRUE(text == "Page 1: first\nPage 3: third\nPage 3: third b" ||
                text == "Page 1: first\nPage 3: third b\nPage 3: third")
        << text;
    EXPECT_TRUE(std::filesystem::is_directory(work / "codes-pages"));

    EXPECT_EQ(failure([&] { run(root / "codes.pdf", FileTool::readQR, "txt", "2"); }), texts::kNoQRCodes);
}

TEST_F(DocumentPDFTest, LockedBrokenAndEmptyPDFsAreRefused) {
    writeLockedCopy(numberedPDF(1), root / "locked.pdf");
    // A PDF header alone isn't enough to open. Locked, damaged, foreign and absent files share one
    // message, while a PDF without pages has its own.
    file("fake.pdf", "%PDF-1.4 this is not really a document");
    file("words.pdf", "hello");
    writeEmptyPDF(root / "empty.pdf");
    struct Case {
        const char* name;
        std::string message;
    } cases[] = {
        {"locked.pdf", texts::kPDFNotOpened}, {"fake.pdf", texts::kPDFNotOpened},
        {"words.pdf", texts::kPDFNotOpened},  {"absent.pdf", texts::kPDFNotOpened},
        {"empty.pdf", texts::kPDFNoPages},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failure([&] { DocumentEngine::pdf(root / c.name); }), c.message) << c.name;
    }
}

TEST_F(DocumentPDFTest, PagesOutsideTheDocumentAreRefusedByTheSelection) {
    auto input = numberedPDF(2);
    // The message carries the page count: asking for page 3 of a two-page document reports 2.
    EXPECT_EQ(failure([&] { run(input, FileTool::splitPDF, "pdf", "3"); }),
              std::string(texts::kPagesPrefix) + "2" + texts::kPagesSuffix);
}

TEST_F(DocumentPDFTest, ImagesBecomePagesOfTheirPixelSize) {
    // Two strips of 60 by 80 make a 120 by 80 picture, and one pixel becomes one point.
    vips::VImage photo = strips(60, 80, {kRed, kGreen});
    auto jpeg = saved(photo, root / "photo.jpg");
    auto png = saved(solid(30, 20, {0, 0, 255, 128}), root / "clear.png");
    // Copying a VImage shares the underlying image, so the orientation set next marks photo as
    // well. photo.jpg has to be written before this to stay upright.
    vips::VImage turned = photo;
    // Orientation 6 calls for a quarter turn, so the 120 by 80 picture becomes an 80 by 120 page.
    turned.set("orientation", 6);
    auto rotated = saved(turned.copy(), root / "turned.jpg");
    DocumentEngine::imagesPDF({jpeg, png, rotated}, work / "album.pdf", control);
    auto pages = popplerPages(work / "album.pdf");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_DOUBLE_EQ(pages[0].width, 120);
    EXPECT_DOUBLE_EQ(pages[0].height, 80);
    EXPECT_DOUBLE_EQ(pages[1].width, 30);
    EXPECT_DOUBLE_EQ(pages[2].width, 80);  // upright
    EXPECT_DOUBLE_EQ(pages[2].height, 120);
    // The upright JPEG is embedded byte for byte; the turned one is not.
    std::string pdf = readFile(work / "album.pdf");
    EXPECT_NE(pdf.find(readFile(jpeg)), std::string::npos);
    EXPECT_EQ(pdf.find(readFile(rotated)), std::string::npos);
    EXPECT_EQ(names(work), std::vector<std::string>{"album.pdf"});
}

TEST_F(DocumentPDFTest, ImagesCairoCannotHoldAndCancelledJobsLeaveNothing) {
    // Cairo image surfaces end at 32,767 pixels a side, so this width is one too many.
    auto wide = saved(solid(32'768, 2, kRed), root / "wide.png");
    auto small = saved(solid(4, 4, kRed), root / "small.png");
    // The good image comes first, so the failure concerns the second page. The listing at the end
    // shows that no partial PDF remains.
    EXPECT_EQ(failure([&] { DocumentEngine::imagesPDF({small, wide}, work / "wide.pdf", control); }),
              texts::kImageNotEmbeddable);
    EXPECT_EQ(failure([&] { DocumentEngine::imagesPDF({small, root / "absent.png"}, work / "gone.pdf", control); }),
              texts::kImageNotDecoded);
    control.cancel();
    EXPECT_THROW(DocumentEngine::imagesPDF({small}, work / "cancelled.pdf", control), CancellationError);
    EXPECT_THROW(DocumentEngine::textPDF("words", work / "cancelled-text.pdf", control), CancellationError);
    EXPECT_THROW(run(numberedPDF(2), FileTool::splitPDF, "pdf"), CancellationError);
    EXPECT_THROW(run(numberedPDF(2, "more.pdf"), FileTool::metadata, "pdf"), CancellationError);
    // Splitting creates its folder before the cancellation stops it, so an empty doc-pages stays.
    // The other calls leave no entry.
    EXPECT_EQ(names(work), std::vector<std::string>{"doc-pages"});
    EXPECT_EQ(names(work / "doc-pages"), std::vector<std::string>{});
}

TEST_F(DocumentPDFTest, WritingIntoAMissingFolderFailsWithTheWritersMessages) {
    auto small = saved(solid(4, 4, kRed), root / "small.png");
    auto missing = root / "missing";
    EXPECT_EQ(failure([&] { DocumentEngine::imagesPDF({small}, missing / "a.pdf", control); }), texts::kPDFNotSaved);
    EXPECT_EQ(failure([&] { DocumentEngine::textPDF("x", missing / "b.pdf", control); }), texts::kPDFWriterNotStarted);
    PDFDocument copy;
    // The index counts from 0, so 1 takes the second page, while selection strings count from 1.
    // The source is a temporary that is gone after this statement.
    copy.append(DocumentEngine::pdf(numberedPDF(2)), 1);
    EXPECT_EQ(copy.pageCount(), 1);
    // A failed write must leave the copy usable, since the same object is written again below.
    EXPECT_EQ(failure([&] { copy.write(missing / "c.pdf"); }), texts::kPDFNotSaved);
    // The copy outlives the document it came from.
    copy.write(work / "copy.pdf");
    auto pages = popplerPages(work / "copy.pdf");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].text.find("Page 2 text"), std::string::npos);
}

}  // namespace
}  // namespace varnel
