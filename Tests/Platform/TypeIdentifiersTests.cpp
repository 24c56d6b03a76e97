#include <gtest/gtest.h>

#include "Files/FileCategory.h"
#include "Platform/TypeIdentifiers.h"

using namespace tesselwick;

// The classifier over our type table: each extension's identifier and category.
TEST(TypeIdentifiersTest, ExtensionsClassifyThroughConformance) {
    struct Case {
        const char* extension;
        const char* identifier;
        FileCategory category;
    };
    const Case cases[] = {
        {"jpg", "public.jpeg", FileCategory::image},
        {"JPEG", "public.jpeg", FileCategory::image},
        {"heic", "public.heic", FileCategory::image},
        {"svg", "public.svg-image", FileCategory::image},
        {"dng", "com.adobe.raw-image", FileCategory::image},
        {"pdf", "com.adobe.pdf", FileCategory::pdf},
        {"mp4", "public.mpeg-4", FileCategory::video},
        {"avi", "public.avi", FileCategory::video},
        {"mp3", "public.mp3", FileCategory::audio},
        {"xlsx", "org.openxmlformats.spreadsheetml.sheet", FileCategory::spreadsheet},
        {"numbers", "com.apple.iwork.numbers.sffnumbers", FileCategory::spreadsheet},
        {"pptx", "org.openxmlformats.presentationml.presentation", FileCategory::presentation},
        {"key", "com.apple.iwork.keynote.sffkey", FileCategory::presentation},
        {"swift", "public.swift-source", FileCategory::code},
        {"py", "public.python-script", FileCategory::code},
        {"js", "com.netscape.javascript-source", FileCategory::code},
        {"json", "public.json", FileCategory::code},
        {"yml", "public.yaml", FileCategory::code},
        {"xml", "public.xml", FileCategory::code},
        {"plist", "com.apple.property-list", FileCategory::code},
        {"zip", "public.zip-archive", FileCategory::archive},
        {"tgz", "org.gnu.gnu-zip-tar-archive", FileCategory::archive},
        {"dmg", "com.apple.disk-image-udif", FileCategory::archive},
        {"rtf", "public.rtf", FileCategory::document},
        {"docx", "org.openxmlformats.wordprocessingml.document", FileCategory::document},
        {"doc", "com.microsoft.word.doc", FileCategory::document},
        {"odt", "org.oasis-open.opendocument.text", FileCategory::document},
        {"pages", "com.apple.iwork.pages.sffpages", FileCategory::document},
        {"txt", "public.plain-text", FileCategory::text},
        {"md", "net.daringfireball.markdown", FileCategory::text},
        {"csv", "public.comma-separated-values-text", FileCategory::text},
        {"html", "public.html", FileCategory::text},
        {"app", "com.apple.application-bundle", FileCategory::application},
    };
    for (const auto& c : cases) {
        const ContentType& type = TypeIdentifiers::forFile(c.extension);
        EXPECT_EQ(type.identifier, c.identifier) << c.extension;
        EXPECT_EQ(fileCategoryOf(&type, false), c.category) << c.extension;
    }
    EXPECT_EQ(TypeIdentifiers::forExtension("unknownext"), nullptr);
    EXPECT_EQ(TypeIdentifiers::forFile("unknownext").identifier, "public.data");
    EXPECT_EQ(fileCategoryOf(&TypeIdentifiers::forFile(""), false), FileCategory::other);
}

TEST(TypeIdentifiersTest, ConformanceIsTransitive) {
    const ContentType* heic = TypeIdentifiers::named("public.heic");
    ASSERT_NE(heic, nullptr);
    EXPECT_TRUE(heic->conforms("public.heif-standard"));
    EXPECT_TRUE(heic->conforms("public.image"));
    EXPECT_TRUE(heic->conforms("public.item"));
    EXPECT_FALSE(heic->conforms("public.text"));
    const ContentType* script = TypeIdentifiers::named("public.shell-script");
    EXPECT_TRUE(script->conforms("public.source-code"));
    EXPECT_TRUE(script->conforms("public.text"));
}

TEST(TypeIdentifiersTest, DirectoriesArePackagesOnlyForPackageTypes) {
    struct Case {
        const char* extension;
        const char* identifier;
        bool isPackage;
        FileCategory category;
    };
    const Case cases[] = {
        {"", "public.folder", false, FileCategory::folder},
        {"jpg", "public.folder", false, FileCategory::folder},
        {"app", "com.apple.application-bundle", true, FileCategory::application},
        {"rtfd", "com.apple.rtfd", true, FileCategory::document},
        {"bundle", "com.apple.bundle", true, FileCategory::other},
    };
    for (const auto& c : cases) {
        const ContentType& type = TypeIdentifiers::forDirectory(c.extension);
        EXPECT_EQ(type.identifier, c.identifier) << c.extension;
        EXPECT_EQ(TypeIdentifiers::isPackageExtension(c.extension), c.isPackage) << c.extension;
        EXPECT_EQ(fileCategoryOf(&type, !c.isPackage), c.category) << c.extension;
    }
}
