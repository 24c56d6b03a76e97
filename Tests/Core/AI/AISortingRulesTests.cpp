/*
 * Checks how sorting rules split a list of files into three groups: assigned to a destination,
 * held where they are, or remaining for a later step. One fixed board supplies groups and cards in
 * the various states that matter, and small integers stand for their ids. Tests pass file
 * references, rules and the board to the planner, then compare the whole plan with an expected one
 * written in those integers. File references and board cards are tied together by id alone, so
 * both must use the same number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "AI/AISortingRules.h"
#include "Core/Canvas/AISortingFixtures.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

using Match = AISortRule::Match;

// Unscoped so that the values convert to int for numberedID and the item helpers. The last two
// have no item in boardItems: one serves as a file, the other as a destination.
enum Board {
    openGroup = 1,
    collapsedGroup = 2,
    protectedGroup = 3,
    inboxRegion = 4,
    rowsGroup = 5,
    rowInGroup = 6,
    note = 7,
    placedGroup = 8,
    fileInPlace = 9,   // "report.txt" in placedGroup
    fileInInbox = 10,  // "inbox.pdf"
    looseFile = 11,    // "report.txt" at top level
    fileInProtected = 12,
    protectedFile = 13,
    offBoard = 98,  // a file whose card is not on the board
    missing = 99,
};

// Protection appears in two forms: fileInProtected has no flag of its own but sits in a protected
// group, while protectedFile carries the flag itself. Both must end up held.
std::vector<CanvasItem> boardItems() {
    return {
        regionIn(openGroup, false),
        collapsed(regionIn(collapsedGroup, false)),
        protectedBy(regionIn(protectedGroup, true)),
        regionIn(inboxRegion, false, std::nullopt, RegionRole::inbox),
        regionIn(rowsGroup, false),
        regionIn(rowInGroup, false, rowsGroup, RegionRole::row),
        noteIn(note),
        regionIn(placedGroup, true),
        fileIn(fileInPlace, placedGroup),
        fileIn(fileInInbox, inboxRegion),
        fileIn(looseFile),
        fileIn(fileInProtected, protectedGroup),
        protectedBy(fileIn(protectedFile)),
    };
}

// The path is made from the name and says nothing about the place on the board. looseFile and
// fileInPlace are both called "report.txt", so one rule matches both and only the id tells them
// apart.
FileRef ref(int n, const std::string& name, FileCategory category = FileCategory::text) {
    FileRef file;
    file.id = numberedID(n);
    file.info.path = "/files/" + name;
    file.info.name = name;
    file.info.category = category;
    return file;
}

// An absent destination leaves the field unset, which is a valid rule that keeps matching files
// where they are.
AISortRule rule(Match match, std::string value, std::optional<int> destination) {
    AISortRule result;
    result.id = UUID::random();
    result.match = match;
    result.value = std::move(value);
    if (destination) result.destination = numberedID(*destination);
    return result;
}

AISortRule nameRule(std::string value, std::optional<int> destination) {
    return rule(Match::nameContains, std::move(value), destination);
}

// The order of remaining counts, because it becomes a vector in the plan. The order of held
// doesn't, because it is inserted into a set.
struct Expected {
    std::map<int, int> assignments;
    std::vector<int> held;
    std::vector<int> remaining;
};

// Looks up the full FileRef for each remaining number, since the plan stores whole references
// there and ids elsewhere. A number that isn't among the files adds nothing, so a typing slip in a
// case shows up as a mismatch with the real plan.
AISortingRules::Plan planOf(const Expected& expected, const std::vector<FileRef>& files) {
    AISortingRules::Plan plan;
    for (const auto& [file, group] : expected.assignments) plan.assignments[numberedID(file)] = numberedID(group);
    for (int file : expected.held) plan.held.insert(numberedID(file));
    for (int n : expected.remaining)
        for (const FileRef& file : files)
            if (file.id == numberedID(n)) plan.remaining.push_back(file);
    return plan;
}

// Multisets keep duplicates, so a file that is both held and remaining is seen twice but given
// once and fails, as does a file that was dropped.
void expectEveryFileOnce(const AISortingRules::Plan& plan, const std::vector<FileRef>& files) {
    std::multiset<UUID> seen(plan.held.begin(), plan.held.end());
    for (const auto& entry : plan.assignments) seen.insert(entry.first);
    for (const FileRef& file : plan.remaining) seen.insert(file.id);
    std::multiset<UUID> given;
    for (const FileRef& file : files) given.insert(file.id);
    EXPECT_EQ(seen, given);
}

const std::optional<int> stays = std::nullopt;

}  // namespace

// The cases fix the order of decisions. A protected file is held first, whatever the rules say;
// then the first rule that matches decides alone. If its destination can't be used, or the file is
// already there, the file is held and later rules aren't tried. A file that no rule matches
// remains.
TEST(AISortingRulesTest, Plan) {
    const BoardDocument document(boardItems());
    const FileRef loose = ref(looseFile, "report.txt");
    const FileRef placed = ref(fileInPlace, "report.txt");
    const FileRef inInbox = ref(fileInInbox, "inbox.pdf", FileCategory::pdf);
    const FileRef inProtected = ref(fileInProtected, "report.txt");
    const FileRef ownFlag = ref(protectedFile, "report.txt");
    const FileRef notOnBoard = ref(offBoard, "report.txt");

    // Two cases worth tracing: "report.txt" also contains "t", so the second rule could send it to
    // the open group, yet the collapsed first match holds it. In the mix, "inbox.pdf" doesn't
    // contain "report" and remains, two unprotected reports are assigned, and the two protected
    // ones are held although their names match.
    const struct {
        std::vector<AISortRule> rules;
        std::vector<FileRef> files;
        Expected expected;
        const char* why;
    } cases[] = {
        {{}, {loose, inProtected, inInbox}, {{}, {fileInProtected}, {looseFile, fileInInbox}},
         "no rules: protected held, the rest remain in input order"},
        {{nameRule("nothing", openGroup)}, {inProtected, ownFlag}, {{}, {fileInProtected, protectedFile}, {}},
         "protected files are held even when no rule matches"},
        {{nameRule("report", openGroup)}, {ownFlag, inProtected}, {{}, {protectedFile, fileInProtected}, {}},
         "protected files are held before any rule"},
        {{nameRule("  ", inboxRegion), nameRule("report", openGroup)}, {loose}, {{{looseFile, openGroup}}, {}, {}},
         "a value of spaces never matches; the next rule is tried"},
        {{rule(Match::fileType, "pdf", openGroup)}, {inInbox, loose}, {{{fileInInbox, openGroup}}, {}, {looseFile}},
         "fileType pdf"},
        {{rule(Match::fileType, "PDF", openGroup)}, {inInbox}, {{}, {}, {fileInInbox}}, "fileType PDF matches nothing"},
        {{nameRule("report", inboxRegion), nameRule("report", openGroup)}, {loose}, {{}, {looseFile}, {}},
         "the first match points to the Inbox: held, the second rule is not tried"},
        {{nameRule("report", collapsedGroup), nameRule("t", openGroup)}, {loose}, {{}, {looseFile}, {}},
         "an unusable first match is not passed over"},
        {{nameRule("report", stays)}, {loose}, {{}, {looseFile}, {}}, "no destination: held"},
        {{nameRule("report", missing)}, {loose}, {{}, {looseFile}, {}}, "a missing destination"},
        {{nameRule("report", note)}, {loose}, {{}, {looseFile}, {}}, "a destination that is a note"},
        {{nameRule("report", looseFile)}, {placed}, {{}, {fileInPlace}, {}}, "a destination that is a card"},
        {{nameRule("report", collapsedGroup)}, {loose}, {{}, {looseFile}, {}}, "a collapsed destination"},
        {{nameRule("report", protectedGroup)}, {loose}, {{}, {looseFile}, {}}, "a protected destination"},
        {{nameRule("report", rowInGroup)}, {loose}, {{{looseFile, rowInGroup}}, {}, {}}, "a row is usable"},
        {{nameRule("report", placedGroup)}, {placed, loose}, {{{looseFile, placedGroup}}, {fileInPlace}, {}},
         "a file already in its destination is held"},
        {{nameRule("report", placedGroup)}, {notOnBoard}, {{{offBoard, placedGroup}}, {}, {}},
         "a file not on the board is never in place"},
        {{nameRule("report", openGroup)},
         {inInbox, loose, ownFlag, placed, inProtected},
         {{{looseFile, openGroup}, {fileInPlace, openGroup}}, {protectedFile, fileInProtected}, {fileInInbox}},
         "a mix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const AISortingRules::Plan plan = AISortingRules::plan(c.files, c.rules, document);
        EXPECT_EQ(plan, planOf(c.expected, c.files));
        // Compares with the input alone, so it would catch a lost file even if the expected lists
        // in the table had the same gap.
        expectEveryFileOnce(plan, c.files);
    }
}

// Neither the ids (30, 20, 25) nor the names (c, a, b) are in sorted order, so a plan that sorted
// by either would fail. The matched file is taken out of the middle without disturbing its
// neighbours.
TEST(AISortingRulesTest, RemainingKeepsInputOrder) {
    const BoardDocument document(boardItems());
    const std::vector<FileRef> files{ref(30, "c.txt"), ref(looseFile, "report.txt"), ref(20, "a.txt"),
                                     ref(25, "b.txt")};
    const AISortingRules::Plan plan = AISortingRules::plan(files, {nameRule("report", openGroup)}, document);
    EXPECT_EQ(plan.remaining, (std::vector<FileRef>{files[0], files[2], files[3]}));
}

// Plans the same files and rules before and after one change to the group. Each case builds its
// own board, so a release doesn't carry over to the next. Clearing the optional flag must count
// the same as setting it to false.
TEST(AISortingRulesTest, HeldFilesAreAssignedOnceTheirGroupIsUsable) {
    const struct {
        int group;
        std::function<void(CanvasItem&)> release;
        const char* why;
    } cases[] = {
        {collapsedGroup, [](CanvasItem& item) { item.isCollapsed = false; }, "opened"},
        {protectedGroup, [](CanvasItem& item) { item.excludesAISorting = false; }, "unprotected"},
        {protectedGroup, [](CanvasItem& item) { item.excludesAISorting.reset(); }, "flag removed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        BoardDocument document(boardItems());
        const std::vector<FileRef> files{ref(looseFile, "report.txt")};
        const std::vector<AISortRule> rules{nameRule("report", c.group)};
        // Proves that the group's state is what holds the file, so the later assignment can be put
        // down to the release.
        EXPECT_EQ(AISortingRules::plan(files, rules, document).held, IDSet{numberedID(looseFile)});

        document.perform("Release", [&](Transaction& t) { t.update(numberedID(c.group), c.release); });
        const AISortingRules::Plan plan = AISortingRules::plan(files, rules, document);
        EXPECT_TRUE(plan.held.empty());
        EXPECT_EQ(plan.assignments, (std::map<UUID, UUID>{{numberedID(looseFile), numberedID(c.group)}}));
    }
}
