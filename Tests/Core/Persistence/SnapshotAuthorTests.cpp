/*
 * Checks how SnapshotAuthor treats names: kindOf sorts a stored author by its exact text, while
 * agent replaces a reserved name given by an agent, ignoring case and the spaces around it.
 */
#include <gtest/gtest.h>

#include "Persistence/SnapshotAuthor.h"

namespace tesselwick {

TEST(SnapshotAuthor, KindsByExactText) {
    const struct {
        const char* author;
        SnapshotAuthor::Kind kind;
    } cases[] = {
        {"You", SnapshotAuthor::Kind::you},
        {"Automatic sorting", SnapshotAuthor::Kind::automaticSorting},
        {"you", SnapshotAuthor::Kind::aiApp},
        {"You ", SnapshotAuthor::Kind::aiApp},
        {"Claude", SnapshotAuthor::Kind::aiApp},
        {"", SnapshotAuthor::Kind::aiApp},
    };
    for (const auto& each : cases) EXPECT_EQ(SnapshotAuthor::kindOf(each.author), each.kind) << each.author;
}

TEST(SnapshotAuthor, AgentsCannotTakeAReservedName) {
    // The no-break space is a literal of its own, since the a of automatic would otherwise be read
    // as part of the hex escape.
    const struct {
        const char* name;
        const char* author;
    } cases[] = {
        {"You", "An AI app"},
        {" you\n", "An AI app"},
        {"YOU", "An AI app"},
        {"\xC2\xA0" "automatic SORTING\t", "An AI app"},
        {"Automatic  sorting", "Automatic  sorting"},
        {"Your app", "Your app"},
        {"Claude", "Claude"},
        {"An AI app", "An AI app"},
    };
    for (const auto& each : cases) EXPECT_EQ(SnapshotAuthor::agent(each.name), each.author) << each.name;
}

}  // namespace tesselwick
