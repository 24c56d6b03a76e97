/*
 * Writes text as a Word document: three XML parts go into a private staging folder, the zip
 * program packs them, and the archive is moved to the output name. Each line of the escaped text
 * becomes a paragraph. Guards hold the staging folder and the archive while the work runs, and the
 * archive's guard is released only once the move has succeeded.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "VarnelCore/AtomicFile.h"
#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/FileErrors.h"
#include "VarnelCore/Model/Leftover.h"
#include "VarnelCore/LocalProcess.h"
#include "VarnelCore/UUIDText.h"
#include "VarnelCore/Model/VarnelText.h"

namespace varnel::DocumentEngine {
namespace {

// The part name here, the target in the relationships and the path written by word() must all stay
// word/document.xml, or the package does not hold together.
constexpr const char* kContentTypes =
    "<?xml version=\"1.0\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

constexpr const char* kRelationships =
    "<?xml version=\"1.0\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

constexpr const char* kDocumentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
constexpr const char* kDocumentEnd = "<w:sectPr/></w:body></w:document>";
// Without the preserve attribute, Word drops blanks at the start and end of a line, such as
// indentation.
constexpr const char* kParagraphStart = "<w:p><w:r><w:t xml:space=\"preserve\">";
constexpr const char* kParagraphEnd = "</w:t></w:r></w:p>";

// XML 1.0 forbids these characters anywhere, so a document holding one
// cannot be opened at all.
bool isForbiddenInXML(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

// Quotes are left alone because the text goes between tags and not into attributes.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    strings::forEachCodePoint(text, [&](char32_t c) {
        if (isForbiddenInXML(c)) return;
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else strings::appendUTF8(out, c);
    });
    return out;
}

// Escaping first is harmless to the split, as it neither adds nor removes line feeds. "a\n\nb"
// gives three paragraphs with an empty middle one, and empty text gives one empty paragraph.
std::string documentXML(const std::string& text) {
    std::string body = escaped(text);
    std::string out = kDocumentStart;
    std::size_t start = 0;
    while (true) {
        std::size_t end = body.find('\n', start);
        out += kParagraphStart;
        out.append(body, start, end == std::string::npos ? std::string::npos : end - start);
        out += kParagraphEnd;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out + kDocumentEnd;
}

// Moves without ever replacing an existing output.
void moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    // These two errors mean that the flag or the call is unsupported. Others, including EEXIST for
    // a taken name, are final.
    if (errno != EINVAL && errno != ENOSYS) throwFileError(errno, to);
    // File systems without RENAME_NOREPLACE: link() also refuses an existing name.
    if (::link(from.c_str(), to.c_str()) != 0) throwFileError(errno, to);
    ::unlink(from.c_str());
}

}  // namespace

void word(const std::string& text, const std::filesystem::path& output, JobControl& control,
          const std::filesystem::path& zipProgram) {
    std::filesystem::path staging = output.parent_path() / ("word-" + freshUUIDText());
    // Unlike create_directories, mkdir fails on an existing name, and the folder is closed to
    // other users from the start.
    if (::mkdir(staging.c_str(), 0700) != 0) throwFileError(errno, staging);
    Leftover stagingLeftover(staging);
    std::filesystem::create_directories(staging / "_rels");
    std::filesystem::create_directories(staging / "word");
    writeAtomically(staging / "word/document.xml", documentXML(text));
    writeAtomically(staging / "[Content_Types].xml", kContentTypes);
    writeAtomically(staging / "_rels/.rels", kRelationships);

    // Absolute, as zip runs inside the staging folder.
    std::filesystem::path archive = std::filesystem::absolute(output);
    // The archive is built beside the output, report.zip for report.docx, so the move stays within
    // one folder; neither rename nor link can cross file systems.
    archive.replace_extension("zip");
    // zip would add to an existing archive rather than start a new one.
    struct stat existing {};
    // With lstat even a dangling link counts as a taken name. The guard comes after this check so
    // that it never covers an archive made by someone else.
    if (::lstat(archive.c_str(), &existing) == 0) throwFileError(EEXIST, archive);
    Leftover archiveLeftover(archive);
    // Packing "." from inside the staging folder makes the entry names relative to the package
    // root, as Word expects.
    LocalProcess::run(zipProgram, {"-q", "-r", archive.string(), "."}, staging, control);
    moveNoReplace(archive, output);
    archiveLeftover.keep();
}

}  // namespace varnel::DocumentEngine
