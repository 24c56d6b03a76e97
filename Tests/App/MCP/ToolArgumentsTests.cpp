/*
 * Checks how tool arguments are read from JSON and turned into files, groups, kinds, colours and
 * names, and how cards are described, mostly as one table. Each row holds a closure that yields a
 * text; outcome runs it and turns an exception into text as well, so results and refusals are
 * compared alike. The rows share the fixture's open board and read it through a const reference.
 * Two smaller tests cover a board without an Inbox and the order in which cards are sorted by
 * place.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Canvas/BoardDocument.h"
#include "Core/Canvas/BoardFixtures.h"
#include "Foundation/Characters.h"
#include "Foundation/TextOrder.h"
#include "ToolsFixture.h"

namespace tesselwick::testing {
namespace {

// What a reader or lookup gives, as text; "! message" for a refusal.
std::string outcome(const std::function<std::string()>& run) {
    // Only exceptions derived from std::exception become text; the prefix keeps a refusal from
    // passing for a result with the same words.
    try {
        return run();
    } catch (const std::exception& error) {
        return "! " + std::string(error.what());
    }
}

// The text must hold a JSON object, since the result of objectValue is dereferenced at once.
Arguments arguments(const std::string& json) { return Arguments(*JSONValue::decode(json).objectValue()); }

// Encoding as JSON keeps apart what joined text would blur: a list with one empty text shows as
// [""], an empty list as [].
std::string texts(const std::vector<std::string>& list) {
    JSONValue::Array array(list.begin(), list.end());
    return JSONValue(array).encoded();
}

// Joins the ids with single spaces in the given order, so one comparison covers which cards were
// found, their order and that none comes twice.
std::string ids(const std::vector<UUID>& list) {
    std::string result;
    for (const UUID& id : list) result += (result.empty() ? "" : " ") + id.text();
    return result;
}

// One row of the table. The closure runs only in the loop at the end of the test, so locals it
// captures by reference must live until then.
struct Case {
    std::string name;
    std::function<std::string()> run;
    std::string expected;
};

// The fixture is a plain base beside the GoogleTest one, so a test can also create it as a local
// object. Each TEST_F starts with a new one.
class ToolArgumentsTest : public ToolsFixture, public ::testing::Test {};

TEST_F(ToolArgumentsTest, ReadersAndLookups) {
    const BoardController& b = *board();
    // The refusal of an unknown kind lists these in this order, and the whole message is compared,
    // so a new kind or another order needs a change here.
    const std::string allKinds =
        "folder, image, video, audio, pdf, document, spreadsheet, presentation, code, text, archive, application, other";
    // A letter followed by a combining accent: three bytes in UTF-8, but one character to the
    // reader.
    const std::string decomposedE = "e\xCC\x81";
    // Eighty characters in 240 bytes, so the name limit lets it pass only if it counts characters;
    // the row with 81 plain letters shows the other side of the limit.
    std::string eighty;
    for (int i = 0; i < 80; ++i) eighty += decomposedE;
    // One text over the limit, and none names a card: the expected refusal speaks of the number of
    // files, so that check must come before the lookup.
    std::vector<std::string> tooMany(501, "/nowhere");
    // Exactly at the limit, with the same id throughout; the limit counts texts, while the result
    // names the card once.
    std::vector<std::string> fiveHundred(500, loose.text());
    const std::string photosID = photos.text();

    // Rows that look alike differ in one rule. For whole numbers, 1000 against the range 1 to 500
    // gives 500, but 2.5 gives the default 100, since only a readable number is clamped. An empty
    // text is refused by string and dropped by optionalString, yet optionalStrings keeps it as a
    // list of one. Of the misses m1 to m7 the refusal names m1 to m5, and the card found among
    // them doesn't save the call. The word inbox stands for the Inbox in any case, while the title
    // “New files” finds nothing.
    const std::vector<Case> cases = {
        // Numbers: whole JSON numbers below 10^15 count, clamped; anything else is the default.
        {"limit 0 reads as the lower bound", [] { return std::to_string(arguments(R"({"limit":0})").integer("limit", 100, {1, 500})); }, "1"},
        {"limit 1000 reads as the upper bound", [] { return std::to_string(arguments(R"({"limit":1000})").integer("limit", 100, {1, 500})); }, "500"},
        {"a fraction reads as the default", [] { return std::to_string(arguments(R"({"limit":2.5})").integer("limit", 100, {1, 500})); }, "100"},
        {"a number in text reads as the default", [] { return std::to_string(arguments(R"({"limit":"3"})").integer("limit", 100, {1, 500})); }, "100"},
        {"a Boolean reads as the default", [] { return std::to_string(arguments(R"({"limit":true})").integer("limit", 100, {1, 500})); }, "100"},
        {"10^15 is no whole-number reading", [] { return std::to_string(arguments(R"({"offset":1000000000000000})").integer("offset", 0, {0, INT64_MAX})); }, "0"},
        {"just below 10^15 is kept", [] { return std::to_string(arguments(R"({"offset":999999999999999})").integer("offset", 0, {0, INT64_MAX})); }, "999999999999999"},
        {"a negative offset is clamped", [] { return std::to_string(arguments(R"({"offset":-7})").integer("offset", 0, {0, INT64_MAX})); }, "0"},
        // Texts.
        {"a missing text is required", [] { return arguments("{}").string("board"); }, "! “board” is required."},
        {"an empty text is required", [] { return arguments(R"({"board":""})").string("board"); }, "! “board” is required."},
        {"a number is no text", [] { return arguments(R"({"board":5})").string("board"); }, "! “board” is required."},
        {"blanks pass untrimmed", [] { return arguments(R"({"board":"  "})").string("board"); }, "  "},
        {"an optional text of another kind is absent", [] { return arguments(R"({"kind":3})").optionalString("kind").value_or("(none)"); }, "(none)"},
        {"an empty optional text is absent", [] { return arguments(R"({"kind":""})").optionalString("kind").value_or("(none)"); }, "(none)"},
        // Lists of texts.
        {"a single text is a list of one", [] { return texts(arguments(R"({"files":"a.txt"})").strings("files")); }, R"(["a.txt"])"},
        {"other elements are skipped", [] { return texts(arguments(R"({"files":["a",3,null,"b"]})").strings("files")); }, R"(["a","b"])"},
        {"a list of numbers has no entry", [] { return texts(arguments(R"({"files":[1,2]})").strings("files")); }, "! “files” needs at least one entry."},
        {"an empty list has no entry", [] { return texts(arguments(R"({"files":[]})").strings("files")); }, "! “files” needs at least one entry."},
        {"an object has no entry", [] { return texts(arguments(R"({"files":{"a":"b"}})").strings("files")); }, "! “files” needs at least one entry."},
        {"a missing list has no entry", [] { return texts(arguments("{}").strings("groups")); }, "! “groups” needs at least one entry."},
        {"an optional empty text is a list of one", [] { return texts(*arguments(R"({"files":""})").optionalStrings("files")); }, R"([""])"},
        {"an optional number is absent", [] { return arguments(R"({"files":4})").optionalStrings("files") ? "present" : "absent"; }, "absent"},
        // Files.
        {"no texts", [&] { return ids(resolveFiles({}, b)); }, "! Name at least one file."},
        {"501 texts fail before any lookup", [&] { return ids(resolveFiles(tooMany, b)); }, "! At most 500 files at a time."},
        {"500 texts pass, one card once", [&] { return ids(resolveFiles(fiveHundred, b)); }, loose.text()},
        {"an id in lower case", [&] { return ids(resolveFiles({lowercased(loose.text())}, b)); }, loose.text()},
        {"a path under the home folder", [&] { return ids(resolveFiles({"~/Loose/notes.txt"}, b)); }, loose.text()},
        {"a path with a .. component", [&] { return ids(resolveFiles({"/home/agent/Photos/x/../p1.jpg"}, b)); }, photoCards[0].text()},
        {"a path with a trailing slash", [&] { return ids(resolveFiles({"/home/agent/Loose/notes.txt/"}, b)); }, loose.text()},
        {"the same card by id and by path, at its first place",
         [&] { return ids(resolveFiles({photoCards[1].text(), loose.text(), "/home/agent/Photos/p2.jpg"}, b)); },
         photoCards[1].text() + " " + loose.text()},
        {"seven misses list the first five",
         [&] { return ids(resolveFiles({"m1", "m2", loose.text(), "m3", "m4", "m5", "m6", "m7"}, b)); },
         "! Not files on the open board: m1, m2, m3, m4, m5. Use ids from list_files or search_files."},
        {"a group id is no file", [&] { return ids(resolveFiles({photosID}, b)); },
         "! Not files on the open board: " + photosID + ". Use ids from list_files or search_files."},
        {"a note id is no file", [&] { return ids(resolveFiles({note.text()}, b)); },
         "! Not files on the open board: " + note.text() + ". Use ids from list_files or search_files."},
        {"a file of another board is no file", [&] { return ids(resolveFiles({"/home/agent/Archive/old.txt"}, b)); },
         "! Not files on the open board: /home/agent/Archive/old.txt. Use ids from list_files or search_files."},
        // Groups.
        {"inbox where the Inbox is allowed", [&] { return resolveGroup("inbox", b, true).text(); }, inbox.text()},
        {"INBOX where it is not", [&] { return resolveGroup("INBOX", b, false).text(); }, "! Files can’t be moved into the Inbox."},
        {"the Inbox's id where it is not", [&] { return resolveGroup(inbox.text(), b, false).text(); }, "! Files can’t be moved into the Inbox."},
        {"the Inbox's own title is no group name", [&] { return resolveGroup("New files", b, true).text(); },
         "! No group is called “New files”. Use list_groups to see them."},
        {"titles differing in case are ambiguous", [&] { return resolveGroup("DRAFTS", b, false).text(); },
         "! Several groups are called “DRAFTS”. Use its id from list_groups."},
        {"either one's id resolves", [&] { return resolveGroup(lowercased(draftsLower.text()), b, false).text(); }, draftsLower.text()},
        {"a name in another case", [&] { return resolveGroup("photos", b, false).text(); }, photosID},
        {"a row by its name", [&] { return resolveGroup("ONBOARDING", b, false).text(); }, onboarding.text()},
        {"names are not trimmed", [&] { return resolveGroup(" Photos", b, false).text(); },
         "! No group is called “ Photos”. Use list_groups to see them."},
        {"a card's id is looked up as a name", [&] { return resolveGroup(loose.text(), b, false).text(); },
         "! No group is called “" + loose.text() + "”. Use list_groups to see them."},
        // Card descriptions.
        {"a card whose facts are not read", [&] { return describe(unread, b).encoded(); },
         R"({"id":")" + unread.text() + R"(","kind":null,"modified":null,"name":"unread.bin","path":"/home/agent/Loose/unread.bin"})"},
        {"a card in the Inbox", [&] { return describe(inbox1, b).encoded(); },
         R"({"bytes":1001,"group":{"id":")" + inbox.text() + R"(","name":"Inbox"},"id":")" + inbox1.text() +
             R"(","kind":"image","modified":"2025-03-04T16:53:20Z","name":"i1.png","path":"/home/agent/New/i1.png"})"},
        {"a card in a row names the row", [&] { return (*describe(screenCards[0], b)["group"])["name"]->encoded(); }, R"("Onboarding")"},
        {"a card in the rows' last row", [&] { return (*describe(screenCards[3], b)["group"])["name"]->encoded(); }, R"("More")"},
        {"an id that names nothing", [&] { return describe(numberedID(7), b).encoded(); }, R"({"id":"00000000-0000-0000-0000-000000000007"})"},
        // Counts.
        {"files nested at any depth, no notes or regions", [&] { return std::to_string(fileCount(mixed, b)); }, "2"},
        {"files in rows count with their group", [&] { return std::to_string(fileCount(screens, b)); }, "4"},
        {"one file", [] { return count(1, "file"); }, "1 file"},
        {"no files", [] { return count(0, "file"); }, "0 files"},
        {"twelve files", [] { return count(12, "file"); }, "12 files"},
        // Kinds and colours.
        {"a kind in capitals", [] { return std::string(text(fileKind("IMAGE"))); }, "image"},
        {"no such kind", [] { return std::string(text(fileKind("Photo"))); }, "! Unknown kind “Photo”. Use one of: " + allKinds + "."},
        {"a colour in another case", [] { return std::string(canvasColorText(canvasColor("Teal"))); }, "teal"},
        {"no such colour", [] { return std::string(canvasColorText(canvasColor("mauve"))); },
         "! Unknown color. Use one of: yellow, orange, red, pink, purple, blue, teal, green, gray."},
        // Names.
        {"blanks and line breaks are trimmed", [] { return groupName(" \t Receipts\xC2\xA0\n\xE2\x80\xA8"); }, "Receipts"},
        {"80 accented letters pass", [&] { return std::to_string(characterCount(groupName(eighty))); }, "80"},
        {"81 letters fail", [] { return groupName(std::string(81, 'a')); }, "! Give the group a name of 1 to 80 characters."},
        {"blanks alone fail", [] { return groupName(" \n\xE3\x80\x80"); }, "! Give the group a name of 1 to 80 characters."},
        {"a cut keeps whole characters", [&] { return std::to_string(characterCount(firstCharacters(eighty + decomposedE, 80))); }, "80"},
        // The app's name in labels and notices.
        {"a known app", [] { return agentName({"claude-ai", "1"}); }, "Claude"},
        {"no name", [] { return agentName({"", std::nullopt}); }, "An AI app"},
        {"control and direction characters are replaced",
         [] { return agentName({"Evil\xE2\x80\xAE" "app\n\x1B", std::nullopt}); }, "Evil\xEF\xBF\xBD" "app\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a long name is cut to 64 characters", [] { return agentName({std::string(100, 'x'), std::nullopt}); }, std::string(64, 'x')},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the row's name tells
    // which one failed.
    for (const Case& c : cases) EXPECT_EQ(outcome(c.run), c.expected) << c.name;
}

TEST_F(ToolArgumentsTest, TheWordInboxIsAGroupNameOnABoardWithoutOne) {
    // Opening another board changes what board() returns, so the lookup below asks for it after
    // this call.
    model->open(archive.id);
    // The Inbox is allowed here, so the refusal can't come from the ban on moving files into it:
    // with no Inbox on the board, the word is looked up like a title.
    EXPECT_EQ(outcome([&] { return resolveGroup("inbox", *board(), true).text(); }),
              "! No group is called “inbox”. Use list_groups to see them.");
}

TEST(BoardOrderTest, RowsByRoundedTopThenLeftEdge) {
    // Files of one size, so that their places alone decide the order.
    auto at = [](int n, double x, double y) { return numberedFile(n, Rect(x, y, 200, 214)); };
    // Ids 5, 6 and 7 share a left edge and have tops of 0.4, -0.4 and 0.2, which all round to 0.
    // Sorted by their exact tops they would come as 6, 7, 5.
    BoardDocument document({at(1, 500, 10.4), at(2, 0, 10.6), at(3, 300, 10.2), at(4, 0, -5), at(5, 40, 0.4),
                            at(6, 40, -0.4), at(7, 40, 0.2)});
    // 10.4 and 10.2 share row 10, ordered by their left edges; 10.6 is row 11. A
    // missing id sorts as the empty rectangle at the origin; equal keys keep their order.
    std::vector<UUID> order{numberedID(1), numberedID(2), numberedID(3), numberedID(4), numberedID(99),
                            numberedID(5), numberedID(6), numberedID(7)};
    // Sorts the list in place. Ids with equal keys must keep their order, which calls for a stable
    // sort.
    sortInBoardOrder(order, document);
    // Traced by row and left edge: 4 in row -5; 99 in row 0 at 0, then 5, 6 and 7 in row 0 at 40;
    // 3 in row 10 at 300 and 1 at 500; 2 in row 11. Id 2 comes last although its left edge is 0,
    // as the row is compared first.
    std::vector<UUID> expected{numberedID(4), numberedID(99), numberedID(5), numberedID(6), numberedID(7),
                               numberedID(3), numberedID(1), numberedID(2)};
    EXPECT_EQ(order, expected);
}

}  // namespace
}  // namespace tesselwick::testing
