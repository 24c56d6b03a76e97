#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "App/MCP/FakeToolWindow.h"
#include "Core/Persistence/TemporaryFolder.h"
#include "ToolsFixture.h"
#include "VarnelCore/ImageEngine.h"

namespace tesselwick::testing {
namespace {

const std::string kCantAsk = ConversionConsent::kCantAsk;
const std::string kDeclined = ConversionConsent::kDeclined;

class ToolConvertTest : public ToolsFixture, public ::testing::Test {
public:
    std::shared_ptr<FakeToolWindow> window = std::make_shared<FakeToolWindow>();
    std::optional<MCPToolResult> result;

    ToolConvertTest() { tools = TesselwickMCPTools::make(*model, loop, window); }

    // Starts a call whose answer may come later.
    void start(const std::string& arguments) {
        result.reset();
        tools->call("convert_files", *JSONValue::decode(arguments).objectValue(), claude,
                    [this](std::optional<MCPToolResult> answer) { result = std::move(answer); });
        loop->runPending();
    }
    std::string files(const std::vector<UUID>& ids, const std::string& format) const {
        return R"({"files":)" + idsJSON(ids) + R"(,"format":)" + quotedJSON(format) + "}";
    }
    std::string outcome() const {
        if (!result) return "(waiting)";
        return (result->isError ? "! " : "") + result->text;
    }
};

TEST_F(ToolConvertTest, RefusalsBeforeTheQuestionAskNothing) {
    const std::string photosOnly = "These files can be converted to: png, webp, heic, tiff, pdf.";
    struct Row {
        std::string arguments;
        std::function<void(ToolConvertTest&)> arrange;
        std::string message;
    };
    auto nothing = [](ToolConvertTest&) {};
    const std::vector<Row> rows = {
        {R"({"files":[],"format":"png"})", nothing, "“files” needs at least one entry."},
        {R"({"format":"png"})", nothing, "“files” needs at least one entry."},
        {R"({"files":["nope.txt"],"format":"png"})", nothing,
         "Not files on the open board: nope.txt. Use ids from list_files or search_files."},
        {files({photoCards[0]}, ""), nothing, "“format” is required."},
        {R"({"files":[")" + photoCards[0].text() + R"("],"format":3})", nothing, "“format” is required."},
        {files({photoCards[0]}, "jpg"), nothing, photosOnly},
        {files({photoCards[0]}, "exe"), nothing, photosOnly},
        {files({photoCards[0], unread}, "png"), nothing, ConversionConsent::kNoCommonFormat},
        {files({photoCards[0]}, "png"), [](ToolConvertTest& t) { t.window->hasWindow = false; }, kCantAsk},
        {files({photoCards[0]}, "png"), [](ToolConvertTest& t) { t.window->showsDialog = true; }, kCantAsk},
    };
    for (const Row& row : rows) {
        window->hasWindow = true;
        window->showsDialog = false;
        window->calls.clear();
        row.arrange(*this);
        start(row.arguments);
        EXPECT_EQ(outcome(), "! " + row.message) << row.arguments;
        EXPECT_TRUE(window->calls.empty()) << row.arguments;
        EXPECT_FALSE(tools->asking()) << row.arguments;
    }
}

TEST_F(ToolConvertTest, TheQuestionNamesTheAppTheCountTheFormatAndTheFiles) {
    struct Row {
        std::vector<UUID> ids;
        std::string format;
        std::string message;
        std::string names;
    };
    const std::vector<Row> rows = {
        {screenCards, ".JPG", "Allow Claude to convert 4 files to JPG?", "“s1.png”, “s2.png”, “s3.png”, “s4.png”"},
        {{photoCards[1]}, " png ", "Allow Claude to convert 1 file to PNG?", "“p2.jpg”"},
        {{screenCards[0], screenCards[1], screenCards[2], screenCards[3], photoCards[0], photoCards[1], photoCards[2]},
         "pdf", "Allow Claude to convert 7 files to PDF?", "“s1.png”, “s2.png”, “s3.png”, “s4.png”, “p1.jpg”, and 2 more"},
    };
    for (const Row& row : rows) {
        start(files(row.ids, row.format));
        ASSERT_TRUE(window->shown) << row.message;
        EXPECT_EQ(window->shown->message, row.message);
        EXPECT_EQ(window->shown->detail,
                  row.names + "\n\nNew files are saved next to the originals. The originals aren’t changed.");
        EXPECT_EQ(window->shown->confirm, "Convert");
        EXPECT_TRUE(tools->asking());
        window->click(false);
        EXPECT_EQ(outcome(), "! " + kDeclined);
        EXPECT_FALSE(tools->asking());
        EXPECT_FALSE(board()->toolJob.get());
    }
}

TEST_F(ToolConvertTest, EveryWayTheQuestionEnds) {
    struct Row {
        const char* name;
        std::function<void(ToolConvertTest&)> act;
        std::string outcome;
    };
    const std::string closed = "! The board was closed in Tesselwick before this finished. Try again.";
    const std::vector<Row> rows = {
        {"declined", [](ToolConvertTest& t) { t.window->click(false); }, "! " + kDeclined},
        {"nobody answers for 240 seconds", [](ToolConvertTest& t) { t.loop->advance(240); }, "! " + kDeclined},
        {"another board opened, then confirmed",
         [](ToolConvertTest& t) {
             t.model->open(t.archive.id);
             t.window->click(true);
         },
         closed},
        {"the board closed, then confirmed",
         [](ToolConvertTest& t) {
             t.model->current.set(nullptr);
             t.window->click(true);
         },
         closed},
        {"confirmed, but the files are not on disk",
         [](ToolConvertTest& t) {
             t.window->click(true);
             for (int step = 0; step < 100 && !t.result; ++step) {
                 t.workers->runAll();
                 t.loop->advance(0.2);
             }
         },
         "! " + std::string(ConversionConsent::kNothingMade)},
    };
    for (const Row& row : rows) {
        ToolConvertTest& fixture = *this;
        if (!model->current.get() || board()->record.get().id != projects.id) model->open(projects.id);
        fixture.start(files({photoCards[0], photoCards[1]}, "png"));
        ASSERT_TRUE(window->shown) << row.name;
        row.act(fixture);
        EXPECT_EQ(outcome(), row.outcome) << row.name;
        EXPECT_FALSE(tools->asking()) << row.name;
        EXPECT_FALSE(window->shown) << row.name;
    }
}

TEST_F(ToolConvertTest, OneQuestionAtATime) {
    start(files({photoCards[0]}, "png"));
    std::optional<MCPToolResult> first = result;
    EXPECT_FALSE(first);
    EXPECT_EQ(refusal("convert_files", files({screenCards[0]}, "jpg")),
              "Tesselwick is already asking the user about another request. Try again after they answer.");
    ASSERT_TRUE(window->shown);
    EXPECT_EQ(window->shown->message, "Allow Claude to convert 1 file to PNG?");
    EXPECT_TRUE(tools->asking());
    window->click(false);
    EXPECT_EQ(outcome(), "! " + kDeclined);
}

// Two PNGs written by the conversion library on a board of their own, and the
// library's own engine run on the workers once the user agrees.
TEST_F(ToolConvertTest, ARealConversionAddsTheNewFilesBesideTheOriginals) {
    TemporaryFolder folder;
    std::vector<CanvasItem> items;
    std::vector<std::string> sources;
    // The fixture's reader knows only the files it was told of: the results too.
    auto know = [this](const std::string& path, const std::string& name) {
        FileInfo info;
        info.path = path;
        info.name = name;
        info.category = FileCategory::image;
        info.size = 100;
        info.modified = kModified;
        reader->files[path] = info;
    };
    for (const char* name : {"a.png", "b.png"}) {
        std::string path = folder.file(name);
        varnel::JobControl control;
        varnel::ImageEngine::encode(varnel::ImageEngine::context(48, 32), path, 0.9, control);
        sources.push_back(path);
        know(path, name);
        know(folder.file(std::string(1, name[0]) + ".jpg"), std::string(1, name[0]) + ".jpg");
        items.push_back(CanvasItem::file(path, {0, 400.0 * items.size()}, CanvasItem::fileCardSize));
    }
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<std::string> before = {bytes(sources[0]), bytes(sources[1])};
    BoardRecord real = seedBoard("Real", 2);
    openStore()->saveItems(real.id, items, {});
    model->reloadBoards();
    model->open(real.id);
    workers->runAll();
    loop->advance(1);

    start(files({items[0].id, items[1].id}, "JPG"));
    ASSERT_TRUE(window->shown) << outcome();
    EXPECT_EQ(window->shown->message, "Allow Claude to convert 2 files to JPG?");
    window->click(true);
    for (int step = 0; step < 300 && !result; ++step) {
        workers->runAll();
        loop->advance(0.2);
    }
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->isError) << result->text;
    const JSONValue answer = JSONValue::decode(result->text);
    const JSONValue::Array& created = *answer["created"]->arrayValue();
    ASSERT_EQ(created.size(), 2u) << result->text;
    const std::vector<std::string> made = {folder.file("a.jpg"), folder.file("b.jpg")};
    for (std::size_t index = 0; index < made.size(); ++index) {
        EXPECT_EQ(created[index]["path"]->stringValue(), made[index]);
        const auto& byPath = document().itemByPath();
        ASSERT_TRUE(byPath.contains(made[index]));
        EXPECT_EQ(created[index]["id"]->stringValue(), byPath.at(made[index]).text());
        EXPECT_EQ(bytes(made[index]).substr(0, 3), "\xff\xd8\xff") << "a JPEG";
        EXPECT_EQ(bytes(sources[index]), before[index]) << "the original is unchanged";
    }
}

}  // namespace
}  // namespace tesselwick::testing
