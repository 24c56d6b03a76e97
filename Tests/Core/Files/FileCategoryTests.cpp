/*
 * Checks the category table and the classifier that turns a content type plus a directory flag
 * into one category. The first test walks all categories and ties index, stored text and display
 * name together, then parses the text back. The second runs a table of identifiers with their
 * supertypes through the classifier, where many rows match several rules at once, so the expected
 * value fixes which rule comes first. It ends with the answers for a missing content type.
 */
#include <gtest/gtest.h>

#include "Files/FileCategory.h"

using namespace tesselwick;

namespace {

// Lets a table row be written as an identifier and an optional list of supertypes. Both are taken
// by value and moved into the result.
ContentType type(std::string identifier, std::vector<std::string> supertypes = {}) {
    return ContentType{std::move(identifier), std::move(supertypes)};
}

}  // namespace

TEST(FileCategoryTest, TextsAndDisplayNamesInDeclarationOrder) {
    // Both arrays are indexed by the category's numeric value, so they need one entry per category
    // in declaration order. Index 4, for example, pairs "pdf" with "PDFs", and index 11 pairs
    // "application" with "Apps".
    const char* texts[] = {"folder", "image", "video", "audio", "pdf", "document", "spreadsheet",
                           "presentation", "code", "text", "archive", "application", "other"};
    const char* names[] = {"Folders", "Images", "Videos", "Audio", "PDFs", "Documents",
                           "Spreadsheets", "Presentations", "Code", "Text", "Archives", "Apps",
                           "Other"};
    for (std::size_t i = 0; i < kAllFileCategories.size(); ++i) {
        // The enumerator's value must equal its position in the list, otherwise the array lookups
        // below would compare against another category.
        EXPECT_EQ(static_cast<std::size_t>(kAllFileCategories[i]), i);
        EXPECT_EQ(text(kAllFileCategories[i]), texts[i]);
        EXPECT_EQ(displayName(kAllFileCategories[i]), names[i]);
        // Parsing has to invert the text, not the display name: "application" is accepted here,
        // while "Apps" is only shown.
        EXPECT_EQ(parseFileCategory(texts[i]), kAllFileCategories[i]);
    }
    // Parsing is case-sensitive and has no fallback: an unknown or empty text gives no value
    // rather than the category other.
    EXPECT_EQ(parseFileCategory("Image"), std::nullopt);
    EXPECT_EQ(parseFileCategory(""), std::nullopt);
}

TEST(FileCategoryTest, ClassifierRulesInOrder) {
    struct Case {
        ContentType type;
        bool isDirectory;
        FileCategory expected;
    };
    // Rows with several matching supertypes pin the precedence. The SVG row conforms to both image
    // and text and must be an image, and the Swift row conforms to plain text and source code and
    // must be code. JSON, YAML and RTF list only public.text, so their identifiers have to be
    // recognised before the text rule. In the last row the directory flag decides although
    // com.apple.package is among the supertypes.
    const Case cases[] = {
        {type("com.apple.application-bundle", {"com.apple.application", "com.apple.bundle", "com.apple.package", "public.directory"}), true, FileCategory::application},
        {type("com.apple.application-bundle", {"com.apple.bundle", "com.apple.package"}), false, FileCategory::application},
        {type("public.folder", {"public.directory", "public.item"}), true, FileCategory::folder},
        // A directory flagged as one wins over any content rule unless it is a package.
        {type("public.jpeg", {"public.image"}), true, FileCategory::folder},
        {type("com.adobe.pdf", {"public.data", "public.composite-content"}), false, FileCategory::pdf},
        {type("public.jpeg", {"public.image", "public.data"}), false, FileCategory::image},
        {type("public.svg-image", {"public.image", "public.xml", "public.text"}), false, FileCategory::image},
        {type("public.mpeg-4", {"public.movie", "public.audiovisual-content"}), false, FileCategory::video},
        {type("public.avi", {"public.video"}), false, FileCategory::video},
        {type("public.mp3", {"public.audio"}), false, FileCategory::audio},
        {type("org.openxmlformats.spreadsheetml.sheet", {"public.spreadsheet"}), false, FileCategory::spreadsheet},
        {type("org.oasis-open.opendocument.presentation", {"public.presentation"}), false, FileCategory::presentation},
        {type("public.swift-source", {"public.source-code", "public.plain-text", "public.text"}), false, FileCategory::code},
        {type("public.shell-script", {"public.script", "public.text"}), false, FileCategory::code},
        {type("public.json", {"public.text"}), false, FileCategory::code},
        {type("public.yaml", {"public.text"}), false, FileCategory::code},
        {type("com.apple.property-list", {"public.data"}), false, FileCategory::code},
        {type("public.zip-archive", {"public.archive"}), false, FileCategory::archive},
        {type("com.apple.disk-image-udif", {"public.disk-image"}), false, FileCategory::archive},
        {type("public.rtf", {"public.text"}), false, FileCategory::document},
        // An RTFD is a package: read passes false for the directory flag.
        {type("com.apple.rtfd", {"com.apple.package", "public.directory"}), false, FileCategory::document},
        {type("org.openxmlformats.wordprocessingml.document", {"public.data"}), false, FileCategory::document},
        {type("com.microsoft.word.doc", {"public.data"}), false, FileCategory::document},
        {type("org.oasis-open.opendocument.text", {"public.data"}), false, FileCategory::document},
        {type("com.apple.iwork.pages.sffpages", {"com.apple.package"}), false, FileCategory::document},
        {type("com.apple.iwork.pages.pages", {"public.data"}), false, FileCategory::document},
        {type("com.example.Word", {"public.data"}), false, FileCategory::other},  // case-sensitive
        {type("public.plain-text", {"public.text"}), false, FileCategory::text},
        {type("net.daringfireball.markdown", {"public.plain-text", "public.text"}), false, FileCategory::text},
        {type("public.data", {"public.item"}), false, FileCategory::other},
        // An unclassifiable package ends as other, never folder.
        {type("com.apple.package", {"public.directory"}), false, FileCategory::other},
        {type("public.data", {"public.item", "com.apple.package"}), true, FileCategory::folder},
    };
    for (const auto& c : cases) {
        // The type is passed by address because the classifier also accepts null. The identifier
        // and flag are printed on failure, since some identifiers appear twice with different
        // flags.
        EXPECT_EQ(fileCategoryOf(&c.type, c.isDirectory), c.expected)
            << c.type.identifier << " dir=" << c.isDirectory;
    }
    // Without a content type only the directory flag is left to decide.
    EXPECT_EQ(fileCategoryOf(nullptr, true), FileCategory::folder);
    EXPECT_EQ(fileCategoryOf(nullptr, false), FileCategory::other);
}
