// What only the inside of a file tells, asked of the built program on a
// virtual X server: words that only a PDF, a DOCX or an ODT holds, through
// the search field and search_files; notes told apart only by their text and
// pictures only by their colours, through find_similar and Organize by Map.
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "AppProgram/AppWindowFixture.h"
#include "Foundation/JSONValue.h"
#include "Platform/Media/MediaFixtures.h"
#include "Platform/WalkKey.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

std::string docx(const std::string& text) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
           R"(<w:p><w:r><w:t>)" + text + R"(</w:t></w:r></w:p></w:body></w:document>)";
}

std::string odt(const std::string& text) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">)"
           R"(<office:body><office:text><text:p>)" + text + R"(</text:p></office:text></office:body>)"
           R"(</office:document-content>)";
}

// A tool's answer: the JSON inside the text of a tools/call response; null
// when the call failed or the response is no such answer.
JSONValue toolAnswer(const std::string& response) {
    try {
        const auto body = response.find("\r\n\r\n");
        if (body == std::string::npos) return {};
        const JSONValue message = JSONValue::decode(std::string_view(response).substr(body + 4));
        const JSONValue* result = message["result"];
        if (!result) return {};
        if (const JSONValue* failed = (*result)["isError"]; failed && failed->boolValue().value_or(false)) return {};
        const JSONValue* content = (*result)["content"];
        if (!content || !content->arrayValue() || content->arrayValue()->empty()) return {};
        const JSONValue* text = content->arrayValue()->front()["text"];
        return text && text->textValue() ? JSONValue::decode(*text->textValue()) : JSONValue();
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<std::string> namesIn(const JSONValue* files) {
    std::vector<std::string> names;
    if (!files || !files->arrayValue()) return names;
    for (const JSONValue& file : *files->arrayValue()) names.push_back(file["name"] ? file["name"]->stringValue().value_or("") : "");
    return names;
}

class ContentsTest : public WindowProgramFixture {
protected:
    std::filesystem::path folder = home.path() / "Desk";
    std::uint16_t port = 0;
    std::string session;
    QProcess* app = nullptr;
    unsigned long window = 0;

    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (IsSkipped()) return;
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        if (app && app->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
            EXPECT_EQ(finish(*app), 0);
        }
    }

    // The program over a board of the folder, its window shown and its endpoint answering.
    void startOnTheFolder() {
        port = freePort();
        enableMCP(port);
        seedBoardOver(folder, "Desk", {});
        app = &start();
        ASSERT_TRUE(eventually([&] { return (window = windowNamed("Desk")) != 0; }, 30s)) << errors(*app);
        ASSERT_TRUE(eventually([&] { return token().size() == 43; })) << errors(*app);
        session = sessionHeader(post(port, token(), kInitialize));
        ASSERT_FALSE(session.empty());
    }
    std::string tool(const std::string& name, const std::string& arguments) {
        return post(port, token(), call(name, arguments), session);
    }
    bool focusWindow() const { return xdotool("windowfocus --sync " + std::to_string(window)); }
    static bool click(QPoint at) {
        return xdotool("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
    }
    // Typed into the search field, Return selects the first match; Escape
    // clears the field, a second Escape gives the board the keys, and Space
    // previews what is selected. Tried again with a longer wait for the
    // content search on a slow machine.
    bool previewedThroughTheSearchField(const std::string& word, const std::string& file) {
        for (auto wait : {2s, 4s, 8s}) {
            if (!focusWindow() || !click(searchField()) || !xdotool("key ctrl+a") ||
                !xdotool("type --delay 20 " + word))
                return false;
            std::this_thread::sleep_for(wait);
            xdotool("key Return");
            std::this_thread::sleep_for(300ms);
            xdotool("key Escape");
            xdotool("key Escape");
            xdotool("key space");
            if (eventually([&] { return windowNamed(file) != 0; }, 5s)) return true;
        }
        return false;
    }
    // The search field, the last control at the right end of the toolbar.
    QPoint searchField() const {
        const QRect frame = windowRect(window);
        return QPoint(frame.right() - 110, frame.top() + 34);
    }
};

struct InsideWord {
    const char* file;
    const char* word;
};

// The plain note shows that the search field is driven right.
const std::vector<InsideWord> kInsideWords{
    {"readme.txt", "wherewithal"},
    {"report.pdf", "zanzibarite"},
    {"letter.docx", "quorrelmint"},
    {"minutes.odt", "plenturbine"},
};

TEST_F(ContentsTest, AWordOnlyAPDFADOCXOrAnODTHoldsIsFoundThroughSearchFilesAndTheSearchField) {
    writeTextPDF((folder / "report.pdf").string(), {"Quarterly figures", "Output of the zanzibarite mine rose."});
    writeZip((folder / "letter.docx").string(),
             {{"[Content_Types].xml",
               R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
              {"word/document.xml", docx("Packing list for the trip: boots, maps and quorrelmint tea.")}});
    writeZip((folder / "minutes.odt").string(),
             {{"mimetype", "application/vnd.oasis.opendocument.text"},
              {"content.xml", odt("Minutes of the meeting on the plenturbine budget.")}});
    std::ofstream(folder / "readme.txt") << "The wherewithal behind the other files.\n";
    startOnTheFolder();

    for (const InsideWord& inside : kInsideWords) {
        SCOPED_TRACE(inside.file);
        const std::string reply =
            tool("search_files", std::string(R"({"query":")") + inside.word + R"(","match":["contents"]})");
        const JSONValue answer = toolAnswer(reply);
        EXPECT_EQ(namesIn(answer["results"]), std::vector<std::string>{inside.file})
            << "search_files with match contents\n" << reply;

        EXPECT_TRUE(previewedThroughTheSearchField(inside.word, inside.file))
            << "the search field did not find " << inside.file;
        saveScreenshot(grabScreen(), std::string("found-inside-") + inside.file);
        if (windowNamed(inside.file) != 0) {
            ASSERT_TRUE(xdotool("key Escape"));
            ASSERT_TRUE(eventually([&] { return windowNamed(inside.file) == 0; }, 8s));
        }
    }
}

// Whether the app's content index holds the text of the file at `path`.
bool indexHoldsText(const std::filesystem::path& index, const std::string& path) {
    sqlite3* db = nullptr;
    bool held = false;
    if (sqlite3_open_v2(index.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT has_text FROM files WHERE walk = ?1", -1, &statement, nullptr) == SQLITE_OK) {
            const std::string key = WalkKey::of(path);
            sqlite3_bind_blob(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            held = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return held;
}

// A word past the pages the board reads for meaning: only the content index,
// which the board fills with every page as it reads, knows it.
TEST_F(ContentsTest, AWordOnlyOnAPDFsLastPageIsFoundThroughSearchFilesAndTheSearchField) {
    std::vector<std::string> pages;
    for (int page = 1; page <= 7; ++page) pages.push_back("Chapter " + std::to_string(page) + " of the survey.");
    pages.back() += " Appendix: the glimmerquartz deposits.";
    writeTextPDF((folder / "survey.pdf").string(), pages);
    std::ofstream(folder / "readme.txt") << "Nothing deep here.\n";
    startOnTheFolder();
    const auto index = home.path() / "cache" / "Tesselwick" / "ContentIndex.sqlite";
    ASSERT_TRUE(eventually([&] { return indexHoldsText(index, (folder / "survey.pdf").string()); }, 30s))
        << "the board did not index the PDF\n" << errors(*app);

    const std::string reply = tool("search_files", R"({"query":"Glimmerquartz","match":["contents"]})");
    EXPECT_EQ(namesIn(toolAnswer(reply)["results"]), std::vector<std::string>{"survey.pdf"})
        << "search_files with match contents\n" << reply;
    EXPECT_TRUE(previewedThroughTheSearchField("glimmerquartz", "survey.pdf"))
        << "the search field did not find survey.pdf";
    saveScreenshot(grabScreen(), "found-on-last-page");

    // A clean quit leaves the index alone in its folder, its log folded in.
    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    EXPECT_EQ(finish(*app), 0);
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(index.string() + suffix)) << "left beside the index: " << suffix;
}

// Two kinds of notes of the same type whose names say nothing, and pictures
// of two colours.
class KindsTest : public ContentsTest {
protected:
    static inline const std::vector<std::string> kRecipes{
        "Recipe: whisk the eggs, sugar and butter, fold in the flour, bake the cake in the oven.",
        "Recipe: knead the dough with flour, butter and eggs, bake the bread in the oven.",
        "Recipe: cream the butter and sugar, add eggs and flour, bake the biscuits in the oven.",
        "Recipe: rub the butter into the flour, add sugar and eggs, bake the pie dough in the oven.",
    };
    static inline const std::vector<std::string> kRepairs{
        "Repair: drain the engine oil, replace the oil filter, check the brake pads and spark plugs.",
        "Repair: bleed the brake lines, check the engine oil, replace the clutch and spark plugs.",
        "Repair: flush the radiator, tighten the engine belt, replace the brake discs and oil filter.",
        "Repair: change the spark plugs, check the engine timing, top up the gearbox oil and brake fluid.",
    };
    std::map<std::string, std::string> kindOf;

    // note-1 … note-8: recipes at odd numbers, repairs at even ones.
    void writeNotes() {
        for (int i = 0; i < 8; ++i) {
            const std::string name = "note-" + std::to_string(i + 1) + ".txt";
            const bool recipe = i % 2 == 0;
            std::ofstream(folder / name) << (recipe ? kRecipes : kRepairs)[static_cast<std::size_t>(i / 2)] << "\n";
            kindOf[name] = recipe ? "recipe" : "repair";
        }
    }
    // picture-1 … picture-n: red at odd numbers, blue at even ones.
    void writePictures(int count) {
        for (int i = 0; i < count; ++i) {
            const std::string name = "picture-" + std::to_string(i + 1) + ".png";
            const bool red = i % 2 == 0;
            writeSolidImage(folder / name, red ? kRed : kBlue);
            kindOf[name] = red ? "red" : "blue";
        }
    }

    // The similar files of `name` once the board has read it.
    std::vector<std::string> similarTo(const std::string& name) {
        const std::string request = R"({"file":")" + (folder / name).string() + R"(","limit":11})";
        JSONValue answer;
        eventually([&] { return !(answer = toolAnswer(tool("find_similar", request))).isNull(); }, 60s);
        return namesIn(answer["similar"]);
    }
    // Each file's group, as list_files gives it.
    std::map<std::string, std::string> groupOfEachFile() {
        std::map<std::string, std::string> groups;
        const JSONValue answer = toolAnswer(tool("list_files", R"({"limit":500})"));
        const JSONValue* files = answer["files"];
        if (!files || !files->arrayValue()) return groups;
        for (const JSONValue& file : *files->arrayValue()) {
            const JSONValue* group = file["group"];
            const JSONValue* id = group ? (*group)["id"] : nullptr;
            groups[file["name"] ? file["name"]->stringValue().value_or("") : ""] = id ? id->stringValue().value_or("") : "";
        }
        return groups;
    }
};

TEST_F(KindsTest, FindSimilarRanksEachNoteAndPictureWithItsOwnKindFirst) {
    writeNotes();
    writePictures(4);
    startOnTheFolder();
    const std::map<std::string, std::string> files = kindOf;
    for (const auto& [name, kind] : files) {
        SCOPED_TRACE(name + " (" + kind + ")");
        const std::vector<std::string> similar = similarTo(name);
        const std::size_t sameKind = kind == "recipe" || kind == "repair" ? 3 : 1;
        ASSERT_GE(similar.size(), sameKind) << "find_similar gave too few files";
        std::string ranking;
        for (const std::string& other : similar) ranking += other + " (" + kindOf[other] + ") ";
        for (std::size_t i = 0; i < sameKind; ++i) EXPECT_EQ(kindOf[similar[i]], kind) << "ranked " << ranking;
    }
}

// The notes on a board of their own, then the pictures on one of theirs:
// where notes and pictures share a board the map's first cut is by type.
TEST_F(KindsTest, OrganizeByMapPutsEachNoteAndPictureInAGroupOfItsOwnKind) {
    const std::vector<std::pair<std::string, std::function<void()>>> boards{
        {"Notes", [&] { writeNotes(); }},
        {"Pictures", [&] { writePictures(6); }},
    };
    for (const auto& [title, write] : boards) {
        SCOPED_TRACE(title);
        folder = home.path() / title;
        std::filesystem::create_directories(folder);
        kindOf.clear();
        write();
        if (app) {
            ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
            EXPECT_EQ(finish(*app), 0);
        }
        startOnTheFolder();
        std::map<std::string, std::string> before;
        ASSERT_TRUE(eventually([&] { return (before = groupOfEachFile()).size() == kindOf.size(); }, 30s))
            << errors(*app);
        // Once the board has read its files, as find_similar tells.
        similarTo(kindOf.begin()->first);
        ASSERT_TRUE(focusWindow());
        ASSERT_TRUE(xdotool("key ctrl+shift+m"));
        std::map<std::string, std::string> after;
        ASSERT_TRUE(eventually([&] { return (after = groupOfEachFile()) != before && after.size() == kindOf.size(); },
                               30s))
            << "Organize by Map changed nothing\n" << errors(*app);
        std::this_thread::sleep_for(1s);
        after = groupOfEachFile();
        saveScreenshot(grabScreen(), "organized-by-map-" + title);

        std::map<std::string, std::set<std::string>> kindsInGroup;
        std::string grouping;
        for (const auto& [name, group] : after) {
            kindsInGroup[group].insert(kindOf[name]);
            grouping += name + " (" + kindOf[name] + ") in " + group + "\n";
        }
        for (const auto& [group, kinds] : kindsInGroup) EXPECT_EQ(kinds.size(), 1u) << "a mixed group\n" << grouping;
        for (const auto& [name, group] : after) {
            const bool companion = std::any_of(after.begin(), after.end(), [&](const auto& other) {
                return other.first != name && other.second == group && kindOf[other.first] == kindOf[name];
            });
            EXPECT_TRUE(companion) << name << " is alone of its kind\n" << grouping;
        }
    }
}

}  // namespace
}  // namespace tesselwick::testing
