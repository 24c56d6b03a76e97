#include <gtest/gtest.h>

#include <functional>

#include "Platform/PlainFileAccess.h"
#include "Platform/SecurityScope.h"
#include "ScriptedBookmarkBackend.h"

namespace tesselwick {
namespace {

using testing::ScriptedBookmarkBackend;

struct OpenCase {
    const char* name;
    std::function<void(ScriptedBookmarkBackend&)> script;
    std::optional<std::string> bookmark;
    std::string expectedPath;
    std::optional<std::string> expectedRefreshed;
    std::vector<std::string> expectedCalls;
    bool active;
};

TEST(SecurityScopeTest, OpenResolvesStartsAccessOnceAndFallsBackOnEveryFailure) {
    const std::string bm = ScriptedBookmarkBackend::bookmark("/home/u/Photos");
    const std::vector<OpenCase> cases{
        {"resolves in place", {}, bm, "/home/u/Photos", std::nullopt, {"start /home/u/Photos"}, true},
        {"moved folder", [&](auto& b) { b.movedTo[bm] = "/home/u/Pictures"; }, bm, "/home/u/Pictures", std::nullopt,
         {"start /home/u/Pictures"}, true},
        {"stale bookmark is refreshed", [&](auto& b) { b.stale.insert(bm); }, bm, "/home/u/Photos", bm,
         {"start /home/u/Photos"}, true},
        {"no bookmark", {}, std::nullopt, "/fallback", std::nullopt, {}, false},
        {"bookmark no longer resolves", [&](auto& b) { b.broken.insert(bm); }, bm, "/fallback", std::nullopt, {},
         false},
        {"refused access still gives the resolved path", [&](auto& b) { b.refused.insert("/home/u/Photos"); }, bm,
         "/home/u/Photos", std::nullopt, {"start /home/u/Photos"}, false},
    };
    for (const OpenCase& c : cases) {
        auto backend = std::make_shared<ScriptedBookmarkBackend>();
        if (c.script) c.script(*backend);
        SecurityScope scope(backend);
        SecurityScope::Opened opened = scope.open(c.bookmark, "/fallback");
        EXPECT_EQ(opened.path, c.expectedPath) << c.name;
        EXPECT_EQ(opened.refreshed, c.expectedRefreshed) << c.name;
        EXPECT_EQ(backend->calls, c.expectedCalls) << c.name;
        EXPECT_EQ(scope.isActive(c.expectedPath), c.active) << c.name;
    }
}

TEST(SecurityScopeTest, AccessIsStartedOncePerPathUntilClosedAndRefusalIsRetried) {
    auto backend = std::make_shared<ScriptedBookmarkBackend>();
    SecurityScope scope(backend);
    const std::string bm = ScriptedBookmarkBackend::bookmark("/data/a");

    EXPECT_EQ(scope.open(bm, "/x").path, "/data/a");
    backend->movedTo[bm] = "/data/a";  // a second, fresh resolution to the same place
    EXPECT_EQ(scope.open(bm, "/x").path, "/data/a");
    EXPECT_EQ(backend->calls, (std::vector<std::string>{"start /data/a"}));

    scope.close("/data/a");
    scope.close("/data/a");  // not active any more: nothing
    scope.close("/never/opened");
    scope.open(bm, "/x");
    EXPECT_EQ(backend->calls, (std::vector<std::string>{"start /data/a", "stop /data/a", "start /data/a"}));

    const std::string refusedBookmark = ScriptedBookmarkBackend::bookmark("/data/b");
    backend->refused.insert("/data/b");
    scope.open(refusedBookmark, "/x");
    backend->refused.clear();
    scope.open(refusedBookmark, "/x");
    EXPECT_EQ(backend->calls.back(), "start /data/b");
    EXPECT_EQ(std::count(backend->calls.begin(), backend->calls.end(), "start /data/b"), 2);
    EXPECT_TRUE(scope.isActive("/data/b"));
}

TEST(SecurityScopeTest, PlainFileAccessReachesEveryItemByItsStoredPath) {
    SecurityScope scope(std::make_shared<PlainFileAccess>());
    EXPECT_EQ(scope.makeBookmark("/home/u/Photos"), std::nullopt);
    for (const std::optional<std::string>& bookmark :
         {std::optional<std::string>(), std::optional<std::string>("bytes made elsewhere")}) {
        SecurityScope::Opened opened = scope.open(bookmark, "/home/u/Photos");
        EXPECT_EQ(opened.path, "/home/u/Photos");
        EXPECT_EQ(opened.refreshed, std::nullopt);
    }
    EXPECT_FALSE(scope.isActive("/home/u/Photos"));
}

}  // namespace
}  // namespace tesselwick
