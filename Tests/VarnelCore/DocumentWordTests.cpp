/*
 * Checks the Word writer by unpacking each .docx and comparing its parts byte for byte with
 * constants kept here. The expected document part is a fixed start, one paragraph per line of
 * text, and a fixed end. Other cases cover what happens on failure: the work folder is listed
 * afterwards to show that no staging data stays and that files already there are untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ArchiveFixtures.h"
#include "TempFolder.h"
#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using testing::readFile;
using testing::TempFolderTest;

const std::string kContentTypes =
    R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
const std::string kRelationships =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/></Relationships>)";
const std::string kDocumentStart =
    R"(<?xml version="1.0" encoding="UTF-8"?><w:document )"
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
const std::string kDocumentEnd = "<w:sectPr/></w:body></w:document>";

// Lines are inserted as they are, so callers pass them already escaped. The preserve attribute
// keeps leading and trailing spaces, which Word may otherwise drop.
std::string paragraphs(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += R"(<w:p><w:r><w:t xml:space="preserve">)" + line + "</w:t></w:r></w:p>";
    return out;
}

class DocumentWordTest : public TempFolderTest {
protected:
    // The package's entries, sorted, with the contents of each part.
    std::map<std::string, std::string> unpack(const std::filesystem::path& docx) {
        // The map is keyed by path, so if an archive held an entry twice, just the last one would
        // be seen.
        std::map<std::string, std::string> parts;
        for (const auto& entry : testing::listArchive(docx)) parts[entry.path] = entry.data;
        return parts;
    }
    // The work folder must exist before this is called, or the directory iterator throws.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root / "work")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    JobControl control;
};

TEST_F(DocumentWordTest, FixedPartsHaveTheirLengths) {
    // The lengths pin the expected text itself, so an accidental edit to a constant shows up here.
    // The end part, for example, is 11 + 9 + 13 = 33 bytes.
    EXPECT_EQ(kContentTypes.size(), 395u);
    EXPECT_EQ(kRelationships.size(), 263u);
    EXPECT_EQ(kDocumentStart.size(), 129u);
    EXPECT_EQ(kDocumentEnd.size(), 33u);
}

TEST_F(DocumentWordTest, PackageHoldsTheThreePartsByteForByte) {
    folder("work");
    auto output = root / "work" / "report.docx";
    DocumentEngine::word("Hello\nWorld", output, control);
    auto parts = unpack(output);
    // The two folders are entries of their own with no data, so they belong in the expected map
    // too.
    EXPECT_EQ(parts, (std::map<std::string, std::string>{
                         {"[Content_Types].xml", kContentTypes},
                         {"_rels/", ""},
                         {"_rels/.rels", kRelationships},
                         {"word/", ""},
                         {"word/document.xml", kDocumentStart + paragraphs({"Hello", "World"}) + kDocumentEnd},
                     }));
    EXPECT_EQ(leftovers(), std::vector<std::string>{"report.docx"}) << "no staging folder, no zip";
}

TEST_F(DocumentWordTest, LinesAndEscaping) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Only a newline splits, so a carriage return stays at the end of its line and a final newline
    // adds an empty paragraph. Existing entities are escaped again, and quotes are left alone.
    // Tabs stay, but other control characters and U+FFFE and U+FFFF are dropped, since XML 1.0
    // doesn't allow them.
    const Case cases[] = {
        {"", {""}},
        {"one\ntwo\n", {"one", "two", ""}},
        {"a & b < c > d", {"a &amp; b &lt; c &gt; d"}},
        {"&lt;", {"&amp;lt;"}},
        {"win\r\ndows\r\n", {"win\r", "dows\r", ""}},
        {"\"quoted\" it's", {"\"quoted\" it's"}},
        {"tab\there", {"tab\there"}},
        {std::string("bell\x07null\0esc\x1b", 14) + "\xEF\xBF\xBE" "\xEF\xBF\xBF" "ok", {"bellnullescok"}},
        {"héllo ✓", {"héllo ✓"}},
    };
    folder("work");
    // Each case needs a file name of its own because the writer refuses to replace an existing
    // output.
    int index = 0;
    for (const auto& c : cases) {
        auto output = root / "work" / ("case" + std::to_string(index++) + ".docx");
        DocumentEngine::word(c.text, output, control);
        EXPECT_EQ(unpack(output)["word/document.xml"], kDocumentStart + paragraphs(c.lines) + kDocumentEnd)
            << c.text;
    }
}

TEST_F(DocumentWordTest, ExistingOutputIsNeverReplaced) {
    auto existing = file("work/report.docx", "keep me");
    EXPECT_THROW(DocumentEngine::word("text", existing, control), std::filesystem::filesystem_error);
    EXPECT_EQ(readFile(existing), "keep me");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"report.docx"});
}

TEST_F(DocumentWordTest, FailuresLeaveNothingBehind) {
    folder("work");
    auto output = root / "work" / "report.docx";
    // The last argument names a zip program that doesn't exist, so starting it fails after the job
    // has begun.
    EXPECT_THROW(DocumentEngine::word("text", output, control, root / "no-zip"), std::system_error);
    EXPECT_TRUE(leftovers().empty());
    // A separate control is cancelled here, so the fixture's own one still works for the last
    // case.
    JobControl cancelled;
    cancelled.cancel();
    EXPECT_THROW(DocumentEngine::word("text", output, cancelled), CancellationError);
    EXPECT_TRUE(leftovers().empty());
    // The archive has the output's name with a .zip extension, in the same folder. The writer must
    // refuse to go on instead of adding its parts to it.
    auto stray = file("work/report.zip", "someone's archive");
    EXPECT_THROW(DocumentEngine::word("text", output, control), std::filesystem::filesystem_error);
    EXPECT_EQ(readFile(stray), "someone's archive") << "zip must not add to an existing archive";
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace varnel
