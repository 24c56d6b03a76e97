// The built program, run offscreen: first start, the MCP endpoint, later
// starts handing over their URLs, and the polite signals.
#include "AppProgram/ProgramFixture.h"

namespace tesselwick::testing {
namespace {

using namespace std::chrono_literals;

using AppProgramTest = ProgramFixture;

// Starts with no board stored and follows the one the program makes from the endpoint's answer to
// the stored record and the lastBoard default.
TEST_F(AppProgramTest, AFreshStartMakesMyFilesAndServesTheBoardsWithTheToken) {
    const std::uint16_t port = freePort();
    // The setting is written before the start, so the program finds it as it launches.
    enableMCP(port);
    QProcess& app = start();
    // Waiting for the full length keeps the requests below from using a missing or partly written
    // token.
    ASSERT_TRUE(eventually([&] { return token().size() == 43; })) << errors(app);

    EXPECT_EQ(statusOf(post(port, "wrong-token", kInitialize)), 401);
    const std::string initialized = post(port, token(), kInitialize);
    EXPECT_EQ(statusOf(initialized), 200) << initialized;
    // Calls after initialize carry the session header taken from its reply.
    const std::string boards = post(port, token(), call("list_boards", "{}"), sessionHeader(initialized));
    EXPECT_EQ(statusOf(boards), 200);
    EXPECT_NE(boards.find("My Files"), std::string::npos) << boards;
    // The board list may arrive as plain JSON or as JSON quoted inside a string, where the quotes
    // are escaped; either form will do.
    EXPECT_TRUE(boards.find(R"("open":true)") != std::string::npos ||
                boards.find(R"(\"open\":true)") != std::string::npos)
        << boards;

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    // An exit code of 0 shows that the signal was handled and did not simply kill the process. The
    // store is read only after that, so it holds what the program left behind.
    EXPECT_EQ(finish(app), 0);
    const auto stored = store()->boards();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "My Files");
    EXPECT_EQ(Defaults(defaultsPath()).string("lastBoard"), stored[0].id.text());
}

TEST_F(AppProgramTest, WithTheServiceOffNothingListens) {
    const std::uint16_t port = freePort();
    enableMCP(port, false);
    QProcess& app = start();
    // The socket and the stored board show that the program is up. Without these waits, a refused
    // connection could just mean that it was too early.
    ASSERT_TRUE(eventually([&] { return socketExists(); })) << errors(app);
    ASSERT_TRUE(eventually([&] { return storedBoards() == 1; }));
    // Making the client is what connects, so the throw means that nothing accepts on the port.
    EXPECT_THROW(TestClient probe(port), std::exception);
    ::kill(static_cast<pid_t>(app.processId()), SIGINT);
    EXPECT_EQ(finish(app), 0);
}

TEST_F(AppProgramTest, ALaterStartHandsItsURLToTheFirstAndEnds) {
    QProcess& first = start();
    ASSERT_TRUE(eventually([&] { return socketExists(); })) << errors(first);
    QProcess& second = start({"tesselwick://shelf/show"});
    EXPECT_EQ(finish(second), 0);
    std::string logged;
    EXPECT_TRUE(eventually([&] {
        // Output is gathered over the polls, so a line that arrives in two pieces is still found.
        logged += errors(first);
        return logged.find("Open URL: tesselwick://shelf/show") != std::string::npos;
    })) << logged;
    // Without URLs a later start asks the first to come forward.
    EXPECT_EQ(finish(start()), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A killed first start leaves its socket; the next start serves anyway.
    first.kill();
    // kill() sends SIGKILL, which gives the program no chance to tidy up, so the socket file
    // outlives it. From here the file's existence proves nothing, and socketServes() is asked
    // instead.
    first.waitForFinished(20000);
    EXPECT_TRUE(socketExists());
    QProcess& again = start();
    // The stale socket stays until the new start has claimed the place: wait for it to answer.
    ASSERT_TRUE(eventually([&] { return socketServes(); })) << errors(again);
    QProcess& forwarded = start({"tesselwick://shelf/hide"});
    EXPECT_EQ(finish(forwarded), 0);
    EXPECT_EQ(again.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(again.processId()), SIGTERM);
    EXPECT_EQ(finish(again), 0);
}

TEST_F(AppProgramTest, TwoStartsAtOnceLeaveOne) {
    QProcess& one = start();
    QProcess& two = start();
    // Either start may win the place, so the test waits for one to end and then sorts out which is
    // which.
    ASSERT_TRUE(eventually([&] {
        return one.state() == QProcess::NotRunning || two.state() == QProcess::NotRunning;
    }));
    QProcess& ended = one.state() == QProcess::NotRunning ? one : two;
    QProcess& running = &ended == &one ? two : one;
    // Had both ended, the loser would still pass here and the check for a running one would fail.
    EXPECT_EQ(finish(ended), 0);
    EXPECT_EQ(running.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
    EXPECT_EQ(finish(running), 0);
}

// An agent's new group, then a polite signal inside the save delay: the group is stored.
class SignalFlushTest : public AppProgramTest, public ::testing::WithParamInterface<int> {};

// Sets up a board over three files, groups two of them through the endpoint, signals at once and
// looks for the group in the store.
TEST_P(SignalFlushTest, AGroupMadeJustBeforeTheSignalIsStored) {
    const std::filesystem::path folder = home.path() / "Files";
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) std::ofstream(folder / name) << name;
    BoardRecord board;
    board.id = UUID::random();
    board.name = "Three";
    board.sources.push_back(SourceFolder{UUID::random(), folder.string(), std::nullopt, true});
    {
        // The data folder has to exist before the store is opened in it, as no start has made it
        // yet.
        std::filesystem::create_directories(dataFolder());
        store()->save(board);
    }
    // Makes the program open this board at launch, so the calls below act on its files.
    Defaults(defaultsPath()).set("lastBoard", Defaults::Value(board.id.text()));
    const std::uint16_t port = freePort();
    enableMCP(port);

    QProcess& app = start();
    ASSERT_TRUE(eventually([&] { return token().size() == 43; })) << errors(app);
    const std::string initialized = post(port, token(), kInitialize);
    const std::string session = sessionHeader(initialized);
    // c.txt is not part of the group; its being listed shows that the folder has been read, so the
    // group can name files the board knows.
    ASSERT_TRUE(eventually([&] {
        return post(port, token(), call("list_files", "{}"), session).find("c.txt") != std::string::npos;
    }));
    // The paths go into the JSON as they are, so they must hold no quotes or backslashes.
    const std::string arguments = R"({"name":"Pair","files":[")" + (folder / "a.txt").string() + R"(",")" +
                                  (folder / "b.txt").string() + R"("]})";
    const std::string made = post(port, token(), call("create_group", arguments), session);
    // A failed tool call is reported in the body of the reply, so the text is searched and not
    // just the status.
    ASSERT_EQ(made.find(R"("isError":true)"), std::string::npos) << made;
    ::kill(static_cast<pid_t>(app.processId()), GetParam());
    EXPECT_EQ(finish(app), 0) << errors(app);

    bool found = false;
    // A group is stored as a region item whose text is its name.
    for (const CanvasItem& item : store()->items(board.id))
        if (item.kind == ItemKind::region && item.text == std::optional<std::string>("Pair")) found = true;
    EXPECT_TRUE(found);
}

// Runs the same test once for each signal, since both have to save before ending.
INSTANTIATE_TEST_SUITE_P(Signals, SignalFlushTest, ::testing::Values(SIGTERM, SIGINT));

}  // namespace
}  // namespace tesselwick::testing

int main(int argc, char** argv) {
    // Made before any test runs and kept until all have ended, as QProcess relies on it. No
    // widgets are used here, so the core application is enough.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
