#include "ToolsFixture.h"

namespace tesselwick::testing {

// A client whose name reads as the user or the sorter is written down as an
// unknown AI app, so the history never shows its changes as theirs.
class ToolAuthorTest : public ToolsFixture, public ::testing::Test {};

TEST_F(ToolAuthorTest, ReservedNamesBecomeAnAIAppInChangesAndRestores) {
    const struct {
        const char* client;
        const char* author;
    } clients[] = {
        {"you ", "An AI app"},
        {"\tAUTOMATIC Sorting\n", "An AI app"},
        {"You too", "You too"},
        {"Y\xC3\xB6u", "Y\xC3\xB6u"},
    };
    int made = 0;
    for (const auto& each : clients) {
        const MCPClient client{each.client, std::nullopt};
        const std::string name = "Made " + std::to_string(++made);
        auto result = call("create_group", R"({"name":)" + quotedJSON(name) + R"(,"files":)" + idsJSON({loose}) + "}",
                           client);
        ASSERT_TRUE(result && !result->isError) << each.client << (result ? result->text : "");
        ASSERT_TRUE(newestSnapshot());
        EXPECT_EQ(newestSnapshot()->author, each.author) << each.client;
        EXPECT_EQ(newestSnapshot()->label, std::string("Before ") + each.author + " made the group “" + name + "”");
        EXPECT_EQ(board()->notice.get()->rfind(std::string(each.author) + " made the group", 0), 0u) << each.client;
    }

    board()->checkpoint("Mine", "You");
    const std::string id = newestSnapshot()->id.text();
    board()->moveCards({loose}, photos, "Move");
    auto restored = call("restore_history", R"({"id":)" + quotedJSON(id) + "}", MCPClient{"you ", std::nullopt});
    ASSERT_TRUE(restored && !restored->isError) << (restored ? restored->text : "");
    EXPECT_EQ(newestSnapshot()->author, "An AI app");
    // Stored snapshots keep the author they were written with.
    EXPECT_EQ(model->store()->snapshots(board()->record.get().id)[1].author, "You");
}

}  // namespace tesselwick::testing
