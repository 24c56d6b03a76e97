/*
 * Maps file categories to their stored and display texts, and content types to categories. One
 * constant table serves both text directions: by position from category to text, by search from
 * text to category. Classification is a separate chain of conformance tests that ends in a
 * fallback chosen by whether the entry is a directory.
 */
#include "Files/FileCategory.h"

#include <string>

namespace tesselwick {

namespace {

struct CategoryTexts {
    FileCategory category;
    std::string_view text;
    std::string_view displayName;
};

// Rows must stand in the order of the enum's cases, since textsOf uses the case's value as the
// index. A new case needs its row at the same position and a larger array size.
constexpr std::array<CategoryTexts, 13> kTexts{{
    {FileCategory::folder, "folder", "Folders"},
    {FileCategory::image, "image", "Images"},
    {FileCategory::video, "video", "Videos"},
    {FileCategory::audio, "audio", "Audio"},
    {FileCategory::pdf, "pdf", "PDFs"},
    {FileCategory::document, "document", "Documents"},
    {FileCategory::spreadsheet, "spreadsheet", "Spreadsheets"},
    {FileCategory::presentation, "presentation", "Presentations"},
    {FileCategory::code, "code", "Code"},
    {FileCategory::text, "text", "Text"},
    {FileCategory::archive, "archive", "Archives"},
    {FileCategory::application, "application", "Apps"},
    {FileCategory::other, "other", "Other"},
}};

const CategoryTexts& textsOf(FileCategory category) {
    return kTexts[static_cast<std::size_t>(category)];
}

bool conformsToAny(const ContentType& type, std::initializer_list<std::string_view> identifiers) {
    for (auto identifier : identifiers) {
        if (type.conforms(identifier)) return true;
    }
    return false;
}

// Looks at the type's own identifier, not its supertypes. The first two tests match anywhere in
// it, so "org.oasis-open.opendocument.text-template" counts too.
bool isWordProcessing(const std::string& identifier) {
    return identifier.find("word") != std::string::npos ||
           identifier.find("opendocument.text") != std::string::npos ||
           identifier == "com.apple.iwork.pages.sffpages" ||
           identifier == "com.apple.iwork.pages.pages";
}

}  // namespace

// The view points into the constant table's literals, so it stays valid for the whole run.
std::string_view text(FileCategory category) { return textsOf(category).text; }

std::string_view displayName(FileCategory category) { return textsOf(category).displayName; }

std::optional<FileCategory> parseFileCategory(std::string_view text) {
    for (const auto& entry : kTexts) {
        if (entry.text == text) return entry.category;
    }
    return std::nullopt;
}

// The first matching rule decides, so overlapping types (JSON is also text,
// an app bundle is also a directory) land in the earlier category.
FileCategory fileCategoryOf(const ContentType* type, bool isDirectory) {
    const FileCategory fallback = isDirectory ? FileCategory::folder : FileCategory::other;
    if (!type) return fallback;
    const ContentType& t = *type;
    if (conformsToAny(t, {"com.apple.application", "com.apple.application-bundle"})) {
        return FileCategory::application;
    }
    // A directory that conforms to com.apple.package goes on to the rules below, so an .rtfd
    // bundle can become a document; if no rule matches, the fallback still makes it a folder.
    if (isDirectory && !t.conforms("com.apple.package")) return FileCategory::folder;
    if (t.conforms("com.adobe.pdf")) return FileCategory::pdf;
    if (t.conforms("public.image")) return FileCategory::image;
    if (conformsToAny(t, {"public.movie", "public.video"})) return FileCategory::video;
    if (t.conforms("public.audio")) return FileCategory::audio;
    if (t.conforms("public.spreadsheet")) return FileCategory::spreadsheet;
    if (t.conforms("public.presentation")) return FileCategory::presentation;
    if (conformsToAny(t, {"public.source-code", "public.script", "public.json", "public.xml",
                          "public.yaml", "com.apple.property-list"})) {
        return FileCategory::code;
    }
    if (conformsToAny(t, {"public.archive", "public.disk-image"})) return FileCategory::archive;
    // Must come before the public.text rule, since RTF conforms to that as well and would
    // otherwise be filed as text.
    if (conformsToAny(t, {"public.rtf", "com.apple.rtfd"})) return FileCategory::document;
    if (isWordProcessing(t.identifier)) return FileCategory::document;
    if (t.conforms("public.text")) return FileCategory::text;
    return fallback;
}

}  // namespace tesselwick
