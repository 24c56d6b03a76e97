/*
 * Checks how files from the Inbox are shared out among existing groups by the direction of their
 * vectors. Each table case is turned into MapPoints and passed to InboxSorter::assign, and the
 * result is compared with the expected assignments and leftovers. A file looks for the group whose
 * centroid has the highest cosine to it, and joins when that value is above 0 and reaches
 * tolerance times the group's cohesion. A second check confirms that no file is lost or
 * duplicated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "Core/Canvas/BoardFixtures.h"
#include "Map/InboxSorter.h"

using namespace tesselwick;
using tesselwick::testing::numberedID;

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

struct InboxFile {
    int id;
    std::vector<float> vector;
};

struct Group {
    int id;
    std::vector<std::vector<float>> members;
};

struct Case {
    const char* name;
    std::vector<Group> groups;
    std::vector<InboxFile> inbox;
    float tolerance;
    std::map<int, int> assignments;  // file -> group
    // In Inbox order, which need not be id order: the first case expects 3, 1, 2.
    std::vector<int> leftovers;
};

MapPoint mapPoint(int id, std::vector<float> vector) {
    MapPoint point;
    point.id = numberedID(id);
    point.vector = std::move(vector);
    return point;
}

// A unit vector in the plane at cosine `c` from the x axis.
std::vector<float> atCosine(float c) { return {c, std::sqrt(1 - c * c)}; }

// Two members at cosine 0.6 on either side of the x axis: centroid (1, 0), cohesion 0.6.
const std::vector<std::vector<float>> looseAroundX{{0.6f, 0.8f}, {0.6f, -0.8f}};

}  // namespace

TEST(InboxSorterTest, Assign) {
    // The bar falls with cohesion. A group with one member has cohesion 1 and needs 0.85 * 1 =
    // 0.85, so 0.86 joins and 0.84 does not; a cohesion of 0.6 needs 0.85 * 0.6 = 0.51, so 0.52
    // joins and 0.50 does not. Vector length plays no part in the similarity: {3, 0} is equally
    // close to {1, 0} and {2, 0}, and the tie goes to group 11 although 12 is listed first.
    const std::vector<Case> cases{
        {"no groups: all leftovers in Inbox order", {}, {{3, {1, 0}}, {1, {0, 1}}, {2, {1, 1}}}, 0.85f, {}, {3, 1, 2}},
        {"only empty groups", {{10, {}}, {11, {}}}, {{2, {1, 0}}, {1, {0, 1}}}, 0.0f, {}, {2, 1}},
        {"one member: cohesion 1, a file needs 0.85",
         {{10, {{1, 0}}}},
         {{1, atCosine(0.86f)}, {2, atCosine(0.84f)}},
         0.85f,
         {{1, 10}},
         {2}},
        {"loose group of cohesion 0.6 accepts from 0.51",
         {{10, looseAroundX}},
         {{1, atCosine(0.52f)}, {2, atCosine(0.50f)}},
         0.85f,
         {{1, 10}},
         {2}},
        {"similarity 0 or below is a leftover whatever the tolerance",
         {{10, {{1, 0}}}},
         {{1, {0, 1}}, {2, {-1, 0.2f}}},
         -1.0f,
         {},
         {1, 2}},
        {"a vector length no centroid has", {{10, {{1, 0}}}}, {{1, {1, 0, 0}}, {2, {}}}, 0.0f, {}, {1, 2}},
        {"equal similarity: the group whose id sorts first",
         {{12, {{1, 0}}}, {11, {{2, 0}}}},
         {{1, {3, 0}}},
         0.85f,
         {{1, 11}},
         {}},
        {"zero-vector group: cohesion 0, nothing above 0",
         {{10, {{0, 0}, {0, 0}}}},
         {{1, {1, 0}}, {2, {0, 0}}},
         0.0f,
         {},
         {1, 2}},
        // Best is group 10 (0.76) under its bar 0.85; group 11 (0.65) would take it at 0.51.
        {"only the best group is asked",
         {{10, {{1, 0, 0}}}, {11, {{0, 0.6f, 0.8f}, {0, 0.6f, -0.8f}}}},
         {{1, {0.7f, 0.6f, 0}}},
         0.85f,
         {},
         {1}},
        {"the bar is inclusive", {{10, {{1, 0, 0}}}}, {{1, {2, 0, 0}}}, 1.0f, {{1, 10}}, {}},
        {"a NaN group never hides a good second group",
         {{10, {{notANumber, 0}}}, {11, {{1, 0}}}},
         {{1, {1, 0}}},
         0.85f,
         {{1, 11}},
         {}},
        {"NaN and zero files are leftovers", {{10, {{1, 0}}}}, {{1, {notANumber, 1}}, {2, {0, 0}}}, 0.0f, {}, {1, 2}},
        {"a group whose members differ in length is ignored",
         {{10, {{1, 0}, {1, 0, 0}}}, {11, {{0, 1}}}},
         {{1, {1, 0}}, {2, {0, 1}}},
         0.0f,
         {{2, 11}},
         {1}},
        {"files go to different groups",
         {{10, {{1, 0}}}, {11, {{0, 1}}}},
         {{2, {0, 5}}, {1, {5, 0.1f}}, {3, {-1, -1}}},
         0.85f,
         {{1, 10}, {2, 11}},
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<UUID, std::vector<MapPoint>> groups;
        for (const Group& group : c.groups) {
            // operator[] creates the entry even for a group without members, so the sorter really
            // meets empty groups.
            std::vector<MapPoint>& members = groups[numberedID(group.id)];
            // Member ids start at 1000 + 10 * 10 = 1100 and so stay clear of the file ids 1 to 3;
            // each group has room for ten.
            for (std::size_t i = 0; i < group.members.size(); ++i)
                members.push_back(mapPoint(1000 + group.id * 10 + static_cast<int>(i), group.members[i]));
        }
        std::vector<MapPoint> inbox;
        for (const InboxFile& point : c.inbox) inbox.push_back(mapPoint(point.id, point.vector));

        const InboxSorter::Result result = InboxSorter::assign(inbox, groups, c.tolerance);

        InboxSorter::Result expected;
        for (const auto& [file, group] : c.assignments) expected.assignments[numberedID(file)] = numberedID(group);
        for (int file : c.leftovers) expected.leftovers.push_back(numberedID(file));
        EXPECT_EQ(result, expected);

        // Every Inbox file lands in exactly one output.
        std::multiset<UUID> seen(result.leftovers.begin(), result.leftovers.end());
        // Multisets keep repeats, so a file that is both assigned and left over, or listed twice,
        // shows up as a difference.
        for (const auto& entry : result.assignments) seen.insert(entry.first);
        std::multiset<UUID> given;
        for (const MapPoint& point : inbox) given.insert(point.id);
        EXPECT_EQ(seen, given);
    }
}
