/*
 * Feeds small RTF documents through the reader and compares the plain text or the error message
 * that comes back. Each case is written to a file in the test's own folder, since the reader takes
 * a path. The tests cover decoding, then refusal and the text limit, then whole documents through
 * DocumentEngine, which picks the reader by extension.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "VarnelCore/DocumentEngine.h"
#include "VarnelCore/RTFText.h"
#include "VarnelCore/Model/VarnelError.h"

namespace varnel {
namespace {

using testing::TempFolderTest;

class RTFTextTest : public TempFolderTest {
protected:
    std::string read(const std::string& rtf) { return RTFText::read(file("doc.rtf", rtf)); }
    // Returns the error's message, or "read" when nothing was thrown, so one comparison covers
    // both outcomes. Exceptions of other types pass through and fail the test.
    std::string failure(const std::string& rtf) {
        try {
            read(rtf);
        } catch (const VarnelError& error) {
            return error.what();
        }
        return "read";
    }
};

TEST_F(RTFTextTest, ReadsTextOutOfControlWordsAndGroups) {
    struct Case {
        std::string name, rtf, expected;
    } cases[] = {
        {"plain", R"({\rtf1\ansi Hello world.})", "Hello world."},
        {"paragraphs", "{\\rtf1 One\\par Two\\line Three\\tab Four\\par\n}", "One\nTwo\nThree\tFour\n"},
        {"source line breaks", "{\\rtf1 Split\r\n word}", "Split word"},
        {"nested groups", R"({\rtf1 a{\b b{\i c}d}e})", "abcde"},
        {"escapes", R"({\rtf1 \{x\} \\ y\~z})", "{x} \\ y\u00A0z"},
        {"code page 1252", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'93q\'94})", "caf\u00E9 \u201Cq\u201D"},
        {"code page 1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", "Привет"},
        {"mac roman", R"({\rtf1\mac \'8e})", "\u00E9"},
        {"shift jis pairs", R"({\rtf1\ansi\ansicpg932 \'93\'fa\'96\'7b})", "日本"},
        {"unicode with fallback", R"({\rtf1 \u8364?\u-4064 ? x})", "\u20AC\uF020 x"},
        {"unicode skip count", R"({\rtf1\uc2 \u233\'65\'65 done\uc0 \u233 !})", "\u00E9 done\u00E9!"},
        {"fallback ends with its group", R"({\rtf1 {\u233}X})", "\u00E9X"},
        {"surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600"},
        {"ignorable destination", R"({\rtf1 A{\*\generator Writer 1.0;}B{\*\unknownthing junk}C})", "ABC"},
        {"tables and info", R"({\rtf1{\fonttbl{\f0 Times;}}{\colortbl;\red0\green0\blue0;}{\info{\title T}}Body})",
         "Body"},
        {"picture", R"({\rtf1 Before{\pict\pngblip 89504e470d0a1a0a}After})", "BeforeAfter"},
        {"binary data", std::string("{\\rtf1 X{\\pict\\bin4 }}{}") + "}Y}", "XY"},
        {"fields keep their result", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt Link}}})", "Link"},
        {"named symbols", R"({\rtf1 \emdash\endash\lquote\rquote\bullet})", "\u2014\u2013\u2018\u2019\u2022"},
        {"unterminated", R"({\rtf1 cut off)", "cut off"},
    };
    for (const Case& c : cases) {
        // EXPECT lets the remaining rows run after a mismatch, and the name tells which row
        // failed.
        EXPECT_EQ(read(c.rtf), c.expected) << c.name;
    }
}

TEST_F(RTFTextTest, OnlyRTFIsReadAndItsTextIsLimited) {
    EXPECT_EQ(failure("Hello, not RTF"), texts::kRTFUnreadable);
    // The signature has to start at the first byte; even one space before it is refused.
    EXPECT_EQ(failure(" {\\rtf1 leading space}"), texts::kRTFUnreadable);
    EXPECT_EQ(failure("{\\rt"), texts::kRTFUnreadable);
    EXPECT_EQ(failure(""), texts::kRTFUnreadable);
    // The limit is inclusive: 10,000,000 letters are read, one more is refused.
    EXPECT_EQ(failure("{\\rtf1 " + std::string(10'000'001, 'a') + "}"), texts::kTextTooLarge);
    EXPECT_EQ(failure("{\\rtf1 " + std::string(10'000'000, 'a') + "}"), "read");
}

TEST_F(RTFTextTest, LargePicturesAroundAShortTextAreReadPastTheLimit) {
    // 12 MB of picture data, as a document with photos pasted in carries.
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Caption one\\par";
    std::string hex(1'000'000, 'a');
    for (int i = 0; i < 12; ++i) rtf += "{\\pict\\jpegblip\\picw100\\pich100 " + hex + "}";
    rtf += "Caption two\\par}";
    auto path = file("photos.rtf", rtf);
    // Guards the premise: the file has to be larger than the 10,000,000 allowed for text, or the
    // check below would not show that picture data is left out of the count.
    ASSERT_GT(std::filesystem::file_size(path), 12'000'000u);
    EXPECT_EQ(DocumentEngine::text(path), "Caption one\nCaption two\n");
    // The extension decides, in any case.
    auto upper = file("PHOTOS.RTF", rtf);
    EXPECT_EQ(DocumentEngine::text(upper), "Caption one\nCaption two\n");
}

}  // namespace
}  // namespace varnel
