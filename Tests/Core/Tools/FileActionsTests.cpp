/*
 * Checks which actions are offered for a set of files and what an action turns into when it is
 * applied. The path runs from the inputs through convertFormats, tools, combined or wheelChoices
 * to a list of titles or formats, and from one action through accepts and requests to the options
 * for each job. A list for several inputs holds what they have in common, so one folder or unknown
 * file among them can empty it. The files are named but not created, so their kind has to come
 * from the extension.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Core/Files/FixtureTree.h"
#include "Tools/FileActions.h"

namespace tesselwick {
namespace {

using testing::FixtureTree;
using varnel::FileTool;
using Paths = std::vector<std::filesystem::path>;
using Strings = std::vector<std::string>;

Strings titles(const std::vector<FileAction>& actions) {
    Strings result;
    for (const auto& action : actions) result.push_back(action.title);
    return result;
}

class FileActionsTest : public ::testing::Test {
protected:
    std::filesystem::path at(const std::string& name) const { return std::filesystem::path(tree.root()) / name; }
    Paths inputs(std::initializer_list<const char*> names) const {
        Paths result;
        for (const char* name : names) result.push_back(at(name));
        return result;
    }
    FixtureTree tree;
};

TEST_F(FileActionsTest, ConvertFormatsIntersectInTheFirstInputsOrder) {
    tree.folder("folder");
    struct Case {
        // The list only points at its names. They last as long as cases because the rows are built
        // in place; a copy of a row would not bring its own names along.
        std::initializer_list<const char*> names;
        Strings formats;
    };
    // A format is offered when each input can become it and none already has it: a PNG can become
    // jpg, but with a JPEG beside it both jpg and png fall out, and webp, heic, tiff and pdf
    // remain. The order is that of the first input.
    const Case cases[] = {
        {{"a.JPEG", "b.png"}, {"webp", "heic", "tiff", "pdf"}},
        {{"a.mp4", "b.mp3"}, {"m4a", "wav"}},
        {{"a.pdf", "b.txt"}, {"png", "jpg", "docx"}},
        {{"a.tif"}, {"png", "jpg", "webp", "heic", "pdf"}},
        {{"a.png", "folder"}, {}},
        {{"a.png", "notes.markdown"}, {}},
        {{"archive.zip"}, {"tar", "tgz", "gz"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileActions::convertFormats(inputs(c.names)), c.formats) << c.names.size();
    }
}

TEST_F(FileActionsTest, ToolsInTheirOrderWithResizeLast) {
    tree.folder("folder");
    struct Case {
        std::initializer_list<const char*> names;
        Strings tools;
    };
    // The four resize actions follow the other image tools and need images alone: with a PDF
    // beside the PNG they go away, while the three shared tools stay.
    const Strings resizes{"Resize to 3840 Wide", "Resize to 1920 Wide", "Resize to 1280 Wide", "Resize to 640 Wide"};
    Strings image{"Compress", "Remove Metadata", "Read QR Codes"};
    image.insert(image.end(), resizes.begin(), resizes.end());
    const Case cases[] = {
        {{"a.png"}, image},
        {{"a.png", "b.pdf"}, {"Compress", "Remove Metadata", "Read QR Codes"}},
        {{"a.pdf"}, {"Compress", "Remove Metadata", "Extract Text", "Read QR Codes", "Split into Pages"}},
        {{"a.mov"}, {"Compress", "Remove Metadata", "Save First Frame", "Remove Audio"}},
        {{"a.wav"}, {"Compress", "Remove Metadata", "Normalize Volume", "Trim Edge Silence"}},
        {{"a.zip"}, {"Extract Archive"}},
        {{"a.txt"}, {}},
        {{"folder"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(titles(FileActions::tools(inputs(c.names))), c.tools);
    auto actions = FileActions::tools(inputs({"a.png"}));
    // Actions 0 to 2 are Compress, Remove Metadata and Read QR Codes, so index 3 is the first
    // resize, the widest. The quality differs by tool: 0.7, 0.82 and 0.9.
    EXPECT_DOUBLE_EQ(actions[0].quality, 0.7);
    EXPECT_DOUBLE_EQ(actions[1].quality, 0.82);
    EXPECT_EQ(actions[3].tool, FileTool::resize);
    EXPECT_EQ(actions[3].width, 3840);
    EXPECT_DOUBLE_EQ(actions[3].quality, 0.9);
    for (const auto& action : actions) {
        // An empty format is filled in later by options, from the tool and the extension of the
        // input.
        EXPECT_EQ(action.format, "");
        EXPECT_EQ(action.mode, FileAction::Mode::each);
        if (action.tool != FileTool::resize) {
            EXPECT_EQ(action.width, 0);
        }
    }
}

TEST_F(FileActionsTest, CombiningActionsNeedTwoInputsOfOneSupport) {
    tree.folder("folder");
    struct Case {
        std::initializer_list<const char*> names;
        Strings combined;
    };
    // Two files are the least, and both must be of one kind: images, PDFs or videos. An image and
    // a PDF share tools but have nothing to combine.
    const Case cases[] = {
        {{"a.png", "b.jpg"}, {"Combine into PDF", "Make a Collage"}},
        {{"a.pdf", "b.PDF"}, {"Merge PDFs"}},
        {{"a.mp4", "b.mkv"}, {"Join Videos"}},
        {{"a.png", "b.pdf"}, {}},
        {{"a.png"}, {}},
        {{"a.png", "folder"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(titles(FileActions::combined(inputs(c.names))), c.combined);
    for (const auto& action : FileActions::combined(inputs({"a.png", "b.png"}))) {
        EXPECT_EQ(action.mode, FileAction::Mode::combined);
        EXPECT_DOUBLE_EQ(action.quality, 0.82);
        EXPECT_EQ(action.format, "");
    }
}

TEST_F(FileActionsTest, ConvertActionCarriesItsFormat) {
    FileAction action = FileActions::convert("webp");
    EXPECT_EQ(action, (FileAction{FileTool::convert, "webp", 0, 0.82, FileAction::Mode::each, "WEBP"}));
    // Equal actions must hash alike, or the set below could keep both copies of the webp action
    // and count 3.
    EXPECT_EQ(std::hash<FileAction>()(action), std::hash<FileAction>()(FileActions::convert("webp")));
    std::unordered_set<FileAction> actions{action, FileActions::convert("png"), FileActions::convert("webp")};
    EXPECT_EQ(actions.size(), 2u);
}

TEST_F(FileActionsTest, DefaultFormatsFillAnEmptyFormat) {
    tree.folder("folder");
    struct Case {
        FileTool tool;
        const char* name;
        const char* format;
    };
    // The tool matters as much as the extension: the same a.tif stays tiff when converted but
    // becomes jpg when compressed. Aliases are resolved on the way, as with JPEG to jpg, and
    // converting a folder or an unknown extension falls back to zip.
    const Case cases[] = {
        {FileTool::convert, "a.tif", "tiff"},     {FileTool::compress, "a.tif", "jpg"},
        {FileTool::metadata, "a.bmp", "png"},     {FileTool::metadata, "a.JPEG", "jpg"},
        {FileTool::trim, "a.aac", "wav"},         {FileTool::trim, "a.AIF", "aiff"},
        {FileTool::compress, "a.flac", "mp3"},    {FileTool::mute, "a.mov", "mp4"},
        {FileTool::extractText, "a.pdf", "pdf"},  {FileTool::convert, "a.rar", "zip"},
        {FileTool::convert, "folder", "zip"},     {FileTool::convert, "a.unknown", "zip"},
    };
    for (const auto& c : cases) {
        FileAction action{c.tool, "", 0, 0.82, FileAction::Mode::each, "x"};
        EXPECT_EQ(action.options(at(c.name)).format, c.format) << c.name;
    }
    FileAction resize{FileTool::resize, "", 1920, 0.9, FileAction::Mode::each, "Resize to 1920 Wide"};
    auto options = resize.options(at("a.png"));
    EXPECT_EQ(options.tool, FileTool::resize);
    EXPECT_EQ(options.width, 1920);
    EXPECT_DOUBLE_EQ(options.quality, 0.9);
    EXPECT_EQ(options.format, "png");
    EXPECT_EQ(options.end, 5) << "other fields keep their defaults";
}

TEST_F(FileActionsTest, WheelPagesWithAndWithoutTheMediaEngine) {
    struct Case {
        std::initializer_list<const char*> names;
        bool tools;
        bool mediaEngine;
        Strings titles;
    };
    // The wheel shows one page at a time, formats or tools, and holds a single resize, to 1920, in
    // place of four. Without the media engine WEBP goes from the formats of a PNG, a WEBP file
    // keeps only Compress and a video offers nothing.
    const Case cases[] = {
        {{"a.png"}, false, true, {"JPG", "WEBP", "HEIC", "TIFF", "PDF"}},
        {{"a.png"}, false, false, {"JPG", "HEIC", "TIFF", "PDF"}},
        {{"a.png"}, true, true, {"Compress", "Remove Metadata", "Read QR Codes", "Resize to 1920 Wide"}},
        {{"a.png"}, true, false, {"Compress", "Remove Metadata", "Read QR Codes", "Resize to 1920 Wide"}},
        {{"a.webp"}, true, false, {"Compress"}},
        {{"a.mp4"}, false, false, {}},
        {{"a.mp4"}, true, false, {}},
        {{"a.mp4"}, false, true, {"MOV", "MKV", "WEBM", "GIF", "MP3", "M4A", "WAV"}},
        {{"a.png", "b.png"}, true, true,
         {"Compress", "Remove Metadata", "Read QR Codes", "Resize to 1920 Wide", "Combine into PDF", "Make a Collage"}},
        {{"a.pdf", "b.PDF"}, false, true, {"PNG", "JPG", "TXT", "DOCX"}},
        {{"a.txt"}, true, true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(titles(FileActions::wheelChoices(inputs(c.names), c.tools, c.mediaEngine)), c.titles)
            << *c.names.begin() << " tools " << c.tools << " media " << c.mediaEngine;
    }
    // No formats in common: the format page falls back to the tools.
    EXPECT_EQ(titles(FileActions::wheelChoices(inputs({"a.mp4", "b.png"}), false, true)),
              (Strings{"Compress", "Remove Metadata"}));
    // One shared format is enough to keep the format page, even though tools are in common too.
    EXPECT_EQ(titles(FileActions::wheelChoices(inputs({"a.pdf", "b.png"}), false, true)), Strings{"JPG"});
}

TEST_F(FileActionsTest, NeedsMediaEngineForMediaInputsOrWebpOutput) {
    FileAction readQR{FileTool::readQR, "", 0, 0.82, FileAction::Mode::each, "Read QR Codes"};
    EXPECT_TRUE(readQR.needsMediaEngine(inputs({"a.webp"})));
    EXPECT_FALSE(readQR.needsMediaEngine(inputs({"a.png"})));
    EXPECT_FALSE(readQR.needsMediaEngine({}));
    EXPECT_TRUE(FileActions::convert("webp").needsMediaEngine(inputs({"a.png"})));
    EXPECT_TRUE(FileActions::convert("png").needsMediaEngine(inputs({"a.png", "b.mp3"})));
    FileAction combinedWebp{FileTool::makePDF, "webp", 0, 0.82, FileAction::Mode::combined, "x"};
    // As a combined PDF action this one does not count as webp output, though its format says so.
    EXPECT_FALSE(combinedWebp.needsMediaEngine(inputs({"a.png", "b.png"})));
}

TEST_F(FileActionsTest, AcceptsByToolAndFormat) {
    tree.folder("folder");
    struct Case {
        FileAction action;
        const char* name;
        bool accepted;
    };
    FileAction extract{FileTool::extractArchive, "", 0, 0.82, FileAction::Mode::each, "Extract Archive"};
    FileAction compress{FileTool::compress, "", 0, 0.7, FileAction::Mode::each, "Compress"};
    // A conversion refuses a file that already has its format, with aliases and case resolved:
    // a.jpeg counts as jpg and a.PNG as png. A folder is refused even for zip and for Extract
    // Archive, although the default format for converting it is zip.
    const Case cases[] = {
        {FileActions::convert("png"), "a.PNG", false}, {FileActions::convert("png"), "a.jpg", true},
        {FileActions::convert("jpg"), "a.jpeg", false}, {FileActions::convert("docx"), "a.txt", true},
        {FileActions::convert("txt"), "a.txt", false},  {FileActions::convert("png"), "a.zip", false},
        {FileActions::convert("zip"), "folder", false}, {FileActions::convert("png"), "a.unknown", false},
        {extract, "a.zip", true},                        {extract, "folder", false},
        {compress, "a.pdf", true},                       {compress, "a.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.action.accepts(at(c.name)), c.accepted) << c.action.title << " " << c.name;
    EXPECT_EQ(FileActions::convert("pdf").accepted(inputs({"a.png", "b.pdf", "c.jpg"})), inputs({"a.png", "c.jpg"}));
}

TEST_F(FileActionsTest, RequestsPerInputOrCombined) {
    auto two = inputs({"a.png", "b.tif"});
    std::optional<std::filesystem::path> destination = at("out");
    FileAction metadata{FileTool::metadata, "", 0, 0.82, FileAction::Mode::each, "Remove Metadata"};
    // In each mode a request holds one input and its own options, so b.tif gets tiff and not the
    // format of a.png.
    auto each = metadata.requests(two, destination);
    ASSERT_EQ(each.size(), 2u);
    EXPECT_EQ(each[0].inputs, Paths{two[0]});
    EXPECT_EQ(each[1].inputs, Paths{two[1]});
    EXPECT_EQ(each[1].options.format, "tiff");
    EXPECT_EQ(each[0].destination, destination);
    FileAction collage{FileTool::collage, "", 0, 0.82, FileAction::Mode::combined, "Make a Collage"};
    auto combined = collage.requests(two, std::nullopt);
    // In combined mode the inputs go into one request, in their order, with one set of options.
    ASSERT_EQ(combined.size(), 1u);
    EXPECT_EQ(combined[0].inputs, two);
    EXPECT_EQ(combined[0].options.format, "png");
    EXPECT_EQ(combined[0].options.tool, FileTool::collage);
    EXPECT_FALSE(combined[0].destination);
    // No inputs means no request, even in combined mode.
    EXPECT_TRUE(collage.requests({}, destination).empty());
}

TEST(FileActionsNormalized, MapsTheAliases) {
    const std::pair<const char*, const char*> cases[] = {
        {"JPEG", "jpg"}, {"jpeg", "jpg"}, {"TIF", "tiff"}, {"aif", "aiff"}, {"PNG", "png"}, {"", ""}, {"Mp3", "mp3"},
    };
    // An extension without an alias is only lowercased, and the empty one stays empty.
    for (const auto& [extension, expected] : cases) EXPECT_EQ(FileActions::normalized(extension), expected);
    // The same order, widest first, in which tools lists the resize actions.
    EXPECT_EQ(FileActions::kResizeWidths, (std::array<std::int64_t, 4>{3840, 1920, 1280, 640}));
}

}  // namespace
}  // namespace tesselwick
