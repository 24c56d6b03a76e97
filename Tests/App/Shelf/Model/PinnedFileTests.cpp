/*
 * Checks how a shelf controller keeps its pinned files across restarts, using real files and a
 * real defaults.json in temporary folders. A restart is played by building another controller with
 * a new Defaults on the same path, so what it knows comes from disk. Tests pin or unpin through
 * the controller, or write stored records directly, then compare the list in memory with the
 * records read back. They cover order, duplicates, bookmarks, damaged records, and files deleted
 * or moved between two starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Core/Files/FixtureTree.h"
#include "Foundation/JSONValue.h"
#include "Platform/Defaults.h"
#include "Platform/ScriptedBookmarkBackend.h"
#include "Platform/SecurityScope.h"
#include "ShelfFakes.h"
#include "Support/ScopedEnvironment.h"

namespace tesselwick {
namespace {

using testing::FixtureTree;
using testing::ScopedEnvironment;
using Paths = std::vector<std::string>;

// Pins kept in a real defaults.json under a temporary XDG_CONFIG_HOME, for
// real temporary files.
class PinnedFilesTest : public ::testing::Test, protected testing::ShelfFixture {
protected:
    FixtureTree files;
    FixtureTree config;
    // Must come after config, whose root it takes. Members are destroyed in reverse, so the
    // variable's scope ends before the folder it points to is gone.
    ScopedEnvironment home{"XDG_CONFIG_HOME", config.root()};
    // Null unless a test sets it, and it has to be set before start(), which then puts a security
    // scope built on it into the services.
    std::shared_ptr<testing::ScriptedBookmarkBackend> bookmarks;

    // A fresh start: a new Defaults reads the file again.
    std::shared_ptr<ShelfController> start() {
        // The local name hides the fixture's function of the same name, hence the this->.
        auto services = this->services();
        services.defaults = std::make_shared<Defaults>(Defaults::defaultPath());
        if (bookmarks) services.securityScope = std::make_shared<SecurityScope>(bookmarks);
        return ShelfController::make(services);
    }
    static Paths paths(const ShelfController& shelf) {
        Paths result;
        for (const PinnedFile& pin : shelf.pinned()) result.push_back(pin.path);
        return result;
    }
    std::string fileText() const {
        std::ifstream in(Defaults::defaultPath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The stored value under "shelfPins", as the file holds it.
    std::optional<std::string> stored() const { return Defaults(Defaults::defaultPath()).data("shelfPins"); }
    // Writes through a Defaults of its own, behind the back of a controller already running.
    void store(Defaults::Value value) const { Defaults(Defaults::defaultPath()).set("shelfPins", std::move(value)); }
    // Pins are read as data. The same JSON stored as text is of another kind and would load as no
    // pins.
    void storeText(const std::string& json) const { store(Defaults::Data{json}); }
};

TEST_F(PinnedFilesTest, PinsGoNewestFirstEachPathOnceAndSurviveARestart) {
    auto a = files.file("a.txt"), b = files.file("b.txt"), c = files.file("c.txt"), d = files.file("d.txt");
    auto shelf = start();
    // Each path goes to the front in turn, giving c, b, a. The second a is passed over: had it
    // been moved up, the list would begin with it.
    shelf->pin({a, b, c, a});
    EXPECT_EQ(paths(*shelf), (Paths{c, b, a}));
    shelf->pin({d});
    EXPECT_EQ(paths(*shelf), (Paths{d, c, b, a}));
    EXPECT_EQ(paths(*start()), (Paths{d, c, b, a}));
}

struct PinRow {
    const char* name;
    std::vector<std::string> pins;  // relative to the files folder
    Paths expected;
};

class PinEdgeTest : public PinnedFilesTest, public ::testing::WithParamInterface<PinRow> {};

// Each row pins its paths one call at a time, then checks the list in memory and the number of
// records on disk, so a second spelling of a path must not reach the file either. In the row
// "trailing", x is the folder made along with x/a.txt.
TEST_P(PinEdgeTest, PathsAreComparedStandardized) {
    files.file("x/a.txt");
    files.file("b.txt");
    auto shelf = start();
    for (const std::string& pin : GetParam().pins) shelf->pin({files.path(pin)});
    Paths expected;
    for (const std::string& path : GetParam().expected) expected.push_back(files.path(path));
    EXPECT_EQ(paths(*shelf), expected);
    EXPECT_EQ(PinnedFile::decodeList(*stored()).value().size(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PinEdgeTest,
    ::testing::Values(PinRow{"again", {"x/a.txt", "b.txt", "x/a.txt"}, {"b.txt", "x/a.txt"}},
                      PinRow{"dot", {"x/a.txt", "x/./a.txt"}, {"x/a.txt"}},
                      PinRow{"dotdot", {"x/a.txt", "x/../x/a.txt"}, {"x/a.txt"}},
                      PinRow{"trailing", {"x", "x/"}, {"x"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PinnedFilesTest, PinningAnAlreadyPinnedFileStillWritesThePins) {
    auto a = files.file("a.txt");
    auto shelf = start();
    shelf->pin({a});
    // Empties the stored list while the running shelf still holds a. Pinning a again changes
    // nothing in memory, so its record can return only if the call writes regardless.
    store(Defaults::Data{"[]"});
    shelf->pin({a});
    EXPECT_EQ(PinnedFile::decodeList(*stored()), (std::vector<PinnedFile>{{a, std::nullopt}}));
    shelf->pin({});
    EXPECT_TRUE(stored().has_value()) << "an empty call saves too";
}

TEST_F(PinnedFilesTest, WithoutABookmarkOnlyThePathIsStored) {
    auto a = files.file("a.txt");
    start()->pin({a});
    JSONValue value = JSONValue::decode(*stored());
    ASSERT_EQ(value.arrayValue()->size(), 1u);
    const auto& object = *value.arrayValue()->at(0).objectValue();
    // A single key: a missing bookmark is left out of the record, not written as null.
    EXPECT_EQ(object.size(), 1u);
    EXPECT_EQ(object.at("path"), JSONValue(a));
    EXPECT_NE(fileText().find("shelfPins"), std::string::npos);
}

TEST_F(PinnedFilesTest, StoredRecordsAreReadBack) {
    auto a = files.file("a.txt"), b = files.file("b.txt"), c = files.file("c.txt");
    // Three shapes of record: a path alone, one with a bookmark, and one with a null bookmark and
    // unknown keys. A null bookmark reads like a missing one, and the unknown keys do no harm.
    storeText(R"([{"path":")" + a + R"("},{"path":")" + b + R"(","bookmark":"AAEC/w=="},)" + R"({"path":")" + c +
              R"(","bookmark":null,"colour":"red","n":[1]}])");
    auto shelf = start();
    // The length 4 is passed because the bytes begin with a zero, where a plain C string would
    // end.
    EXPECT_EQ(shelf->pinned(), (std::vector<PinnedFile>{{a, std::nullopt},
                                                         {b, std::string("\x00\x01\x02\xff", 4)},
                                                         {c, std::nullopt}}));
    // Pins nothing, but makes the controller write the list it loaded, which shows whether the
    // bookmark survives a round trip.
    shelf->pin({});
    auto value = JSONValue::decode(*stored());
    EXPECT_EQ(*value.arrayValue()->at(1)["bookmark"], JSONValue("AAEC/w==")) << "a stored bookmark is kept";
}

struct BadRow {
    const char* name;
    std::string json;
};

class BadStoredPinsTest : public PinnedFilesTest, public ::testing::WithParamInterface<BadRow> {};

TEST_P(BadStoredPinsTest, LoadEmptyWriteNothingAndTheNextPinReplacesThem) {
    auto a = files.file("a.txt");
    std::string json = GetParam().json;
    // Puts a real path in place of each $A. The path itself must not contain $A, or the loop would
    // not end.
    for (std::size_t at; (at = json.find("$A")) != std::string::npos;) json.replace(at, 2, a);
    storeText(json);
    std::string before = fileText();
    // The modification time is compared as well as the text, so that rewriting the file with the
    // same content would also be noticed.
    auto modified = std::filesystem::last_write_time(Defaults::defaultPath());

    auto shelf = start();
    EXPECT_TRUE(shelf->pinned().empty());
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(std::filesystem::last_write_time(Defaults::defaultPath()), modified);

    auto b = files.file("b.txt");
    // The first pin overwrites the damaged value, leaving b alone; a is not rescued from the
    // readable records.
    shelf->pin({b});
    EXPECT_EQ(PinnedFile::decodeList(*stored()), (std::vector<PinnedFile>{{b, std::nullopt}}));
}

// Rows that begin with a good record for $A show that a single bad element empties the whole list
// instead of being skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, BadStoredPinsTest,
    ::testing::Values(BadRow{"NotJSON", "[{\"path\":"}, BadRow{"NotAnArray", R"({"path":"$A"})"},
                      BadRow{"ElementWithoutPath", R"([{"path":"$A"},{"bookmark":"AA=="}])"},
                      BadRow{"PathNotText", R"([{"path":"$A"},{"path":7}])"},
                      BadRow{"ElementNotObject", R"([{"path":"$A"},"$A"])"},
                      BadRow{"BadBase64", R"([{"path":"$A","bookmark":"AA="}])"},
                      BadRow{"BookmarkNotText", R"([{"path":"$A","bookmark":[0]}])"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PinnedFilesTest, AValueOfAnotherKindLoadsEmptyAndStaysStored) {
    auto a = files.file("a.txt");
    store(std::string(R"([{"path":")" + a + R"("}])"));  // text, not data
    EXPECT_TRUE(start()->pinned().empty());
    // Still found as text, so loading neither removed nor converted it.
    EXPECT_TRUE(Defaults(Defaults::defaultPath()).string("shelfPins").has_value());
}

TEST_F(PinnedFilesTest, AfterARestartDeletedPinsAreGoneMovedOnesFollowAndDuplicatesStay) {
    bookmarks = std::make_shared<testing::ScriptedBookmarkBackend>();
    auto kept = files.file("kept.txt"), gone = files.file("gone.txt"), moved = files.file("moved.txt");
    auto shelf = start();
    shelf->pin({kept, gone, moved});
    std::filesystem::remove(gone);
    auto movedTo = files.path("elsewhere.txt");
    std::filesystem::rename(moved, movedTo);
    // The backend knows a bookmark by its path when made: the old bookmark now leads to the new
    // path, and being listed as stale calls for a fresh one.
    bookmarks->movedTo[testing::ScriptedBookmarkBackend::bookmark(moved)] = movedTo;
    bookmarks->stale.insert(testing::ScriptedBookmarkBackend::bookmark(moved));

    auto restarted = start();
    // The pins were moved, gone, kept, newest first. Dropping gone leaves the other two in that
    // order.
    EXPECT_EQ(paths(*restarted), (Paths{movedTo, kept}));
    EXPECT_EQ(restarted->pinned()[0].bookmark, testing::ScriptedBookmarkBackend::bookmark(movedTo))
        << "a stale bookmark is replaced by the fresh one";

    // Two records that resolve to one file are both kept.
    storeText(R"([{"path":")" + kept + R"("},{"path":")" + files.path("./kept.txt") + R"("}])");
    // Loading does not merge equal files the way pinning does, so a list that holds both spellings
    // keeps both.
    EXPECT_EQ(start()->pinned().size(), 2u);
}

TEST_F(PinnedFilesTest, UnpinningRemovesThePathWhateverTheBookmark) {
    auto a = files.file("a.txt"), b = files.file("b.txt");
    auto shelf = start();
    shelf->pin({a, b});
    // The bookmark differs from the stored pin, which has none, so only the path can match.
    shelf->unpin(PinnedFile{a, std::string("other")});
    EXPECT_EQ(paths(*shelf), Paths{b});
    EXPECT_EQ(PinnedFile::decodeList(*stored()), (std::vector<PinnedFile>{{b, std::nullopt}}));
}

}  // namespace
}  // namespace tesselwick
