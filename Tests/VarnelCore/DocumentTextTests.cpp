/*
 * Checks how DocumentEngine reads text files and lays text out as PDF pages, and how text
 * documents reach other formats by way of a PDF. Reading and layout are tested apart because they
 * treat bad input differently: reading refuses bytes that aren't UTF-8, while layout still
 * produces a page. Laid-out pages are read back through Poppler and compared word by word, which
 * keeps the checks independent of where lines wrap.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "ImageFixtures.h"
#include "PDFFixtures.h"
#include "TempFolder.h"
#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using namespace varnel::testing;

class DocumentTextTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        work = folder("work");
    }
    // Returns "read" on success, so acceptance and refusal can be compared the same way.
    // Exceptions unrelated to VarnelError pass through.
    std::string textFailure(const std::filesystem::path& path) {
        try {
            DocumentEngine::text(path);
        } catch (const VarnelError& error) {
            return error.what();
        }
        return "read";
    }
    // Every word of every page, in reading order.
    static std::vector<std::string> words(const std::filesystem::path& pdf) {
        std::vector<std::string> result;
        for (const auto& page : popplerPages(pdf)) {
            // Splitting on whitespace drops line breaks and spacing, so just the words and their
            // order count.
            std::istringstream in(page.text);
            for (std::string word; in >> word;) result.push_back(word);
        }
        return result;
    }

    std::filesystem::path work;
    JobControl control;
};

TEST_F(DocumentTextTest, PlainTextIsLimitedTo10MBAndMustBeUTF8) {
    // The limit is inclusive and decimal: 10,000,000 bytes are read, one more is refused.
    file("exact.txt", std::string(10'000'000, 'a'));
    file("over.txt", std::string(10'000'001, 'a'));
    // In UTF-8 the byte E9 opens a three-byte sequence, and here the text ends right after it.
    file("latin1.txt", "caf\xE9");
    file("notes.md", "# Title\n\n*not* interpreted\n");
    EXPECT_EQ(textFailure(root / "exact.txt"), "read");
    EXPECT_EQ(textFailure(root / "over.txt"), texts::kTextTooLarge);
    EXPECT_EQ(textFailure(root / "latin1.txt"), texts::kTextNotUTF8);
    EXPECT_EQ(DocumentEngine::text(root / "notes.md"), "# Title\n\n*not* interpreted\n");
    // A missing file gives a filesystem_error instead of a VarnelError, so textFailure can't be
    // used here.
    EXPECT_THROW(DocumentEngine::text(root / "absent.txt"), std::filesystem::filesystem_error);
    // A pipe without a writer must not stall the job.
    ASSERT_EQ(::mkfifo((root / "pipe.txt").c_str(), 0600), 0);
    // A plain blocking open of a pipe for reading waits for a writer. Here the read must return at
    // once with empty text, and the RTF reader must refuse its pipe.
    EXPECT_EQ(DocumentEngine::text(root / "pipe.txt"), "");
    ASSERT_EQ(::mkfifo((root / "pipe.rtf").c_str(), 0600), 0);
    EXPECT_EQ(textFailure(root / "pipe.rtf"), texts::kRTFUnreadable);
}

TEST_F(DocumentTextTest, AnEmptyTextFileGivesOneBlankA4Page) {
    ConversionOptions options;
    options.format = "pdf";
    DocumentEngine::convert(file("empty.txt", ""), options, work, control);
    auto pages = popplerPages(work / "empty.pdf");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_DOUBLE_EQ(pages[0].width, 595);
    EXPECT_DOUBLE_EQ(pages[0].height, 842);
    EXPECT_EQ(words(work / "empty.pdf"), std::vector<std::string>{});
}

TEST_F(DocumentTextTest, ALongTextFillsPagesAndEveryWordReadsBackOnceInOrder) {
    std::string text;
    std::vector<std::string> expected;
    for (int paragraph = 0; paragraph < 120; ++paragraph) {
        for (int i = 0; i < 12; ++i) {
            // Numbering runs from w0 to w1439, so a lost, repeated or swapped word breaks the
            // comparison.
            expected.push_back("w" + std::to_string(paragraph * 12 + i));
            text += expected.back() + (i == 11 ? "" : " ");
        }
        text += paragraph % 3 == 0 ? "\r\n" : "\n";
    }
    // One word far wider than the frame breaks between characters.
    std::string longWord(400, 'x');
    text += longWord;
    DocumentEngine::textPDF(text, work / "long.pdf", control);
    auto pages = popplerPages(work / "long.pdf");
    EXPECT_GE(pages.size(), 3u);
    std::vector<std::string> read = words(work / "long.pdf");
    // This must stop the test on failure, because the iterator arithmetic below would otherwise
    // run past the end.
    ASSERT_GE(read.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(read.begin(), read.begin() + static_cast<long>(expected.size())), expected);
    std::string tail;
    // The long word comes back as one piece per line, so the pieces are joined before they are
    // compared.
    for (auto it = read.begin() + static_cast<long>(expected.size()); it != read.end(); ++it) tail += *it;
    EXPECT_EQ(tail, longWord);
    EXPECT_EQ(std::vector<std::string>{"long.pdf"}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(work)) names.push_back(entry.path().filename());
        return names;
    }());
}

TEST_F(DocumentTextTest, TextDocumentsConvertThroughTheirPDF) {
    file("report.md", "Quarterly report\nSecond line");
    ConversionOptions options;
    options.format = "pdf";
    EXPECT_EQ(DocumentEngine::convert(root / "report.md", options, work, control),
              std::vector<std::filesystem::path>{work / "report.pdf"});
    EXPECT_EQ(words(work / "report.pdf"), (std::vector<std::string>{"Quarterly", "report", "Second", "line"}));

    // The PDF is removed so that its presence after the JPEG conversion shows that this run wrote
    // it on the way.
    std::filesystem::remove(work / "report.pdf");
    options.format = "jpg";
    EXPECT_EQ(DocumentEngine::convert(root / "report.md", options, work, control),
              std::vector<std::filesystem::path>{work / "report-pages" / "report-page-1.jpg"});
    EXPECT_TRUE(std::filesystem::exists(work / "report.pdf"));

    options.format = "docx";
    EXPECT_EQ(DocumentEngine::convert(root / "report.md", options, work, control),
              std::vector<std::filesystem::path>{work / "report.docx"});
}

TEST_F(DocumentTextTest, TextNotValidUTF8IsStillLaidOut) {
    // The explicit length of 7 keeps the bytes after the embedded NUL, which would otherwise end
    // the string after "a".
    DocumentEngine::textPDF(std::string("a\0b \xFF c", 7), work / "odd.pdf", control);
    EXPECT_EQ(popplerPages(work / "odd.pdf").size(), 1u);
}

}  // namespace
}  // namespace varnel
