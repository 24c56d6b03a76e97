/*
 * Tests how the user's consent to a file conversion is asked for, answered, timed out and worded,
 * and which target formats get through. ConsentFixture joins a ConversionConsent to a fake window
 * and a hand-driven loop, so a test clicks for the user and moves time itself. A question passes
 * from ask() to the window, and its answer returns through a callback into the fixture's list,
 * while the window records what it was told. The tests of texts and formats call static functions
 * and need no window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fstream>

#include "FakeToolWindow.h"
#include "Core/Persistence/TemporaryFolder.h"
#include "MCP/ConversionConsent.h"
#include "Runtime/ManualLoop.h"

namespace tesselwick::testing {
namespace {

const ToolWindow::Question kQuestion{"Allow Claude to convert 1 file to PNG?", "“a.jpg”", "Convert"};
const std::string kAsk = "ask " + kQuestion.message;

// The order of the members matters: consent is built from loop, window and suspended, so it is
// declared after them, and it is destroyed before them.
struct ConsentFixture {
    ManualLoop loop;
    double suspended = 0;  // seconds the computer slept, which the loop's timers do not see
    std::shared_ptr<FakeToolWindow> window = std::make_shared<FakeToolWindow>();
    // The clock handed to the consent is the loop's time plus the slept seconds, so a test can let
    // real time run ahead of the timers.
    std::unique_ptr<ConversionConsent> consent =
        std::make_unique<ConversionConsent>(loop, window, [this] { return loop.now() + suspended; });
    // A list rather than a flag, so a callback that ran twice would show as a second element.
    std::vector<bool> answers;

    // The refusal's message, or "" when the question went up.
    std::string ask() {
        try {
            consent->ask(kQuestion, [this](bool confirmed) { answers.push_back(confirmed); });
            return "";
        } catch (const ConversionConsent::Refusal& refusal) {
            return refusal.what();
        }
    }
};

TEST(ConversionConsent, EveryWayAQuestionEnds) {
    struct Case {
        const char* name;
        std::function<void(ConsentFixture&)> arrange;
        std::function<void(ConsentFixture&)> act;
        std::string refusal;
        std::vector<bool> answers;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> asked = {"activate", kAsk};
    const std::vector<std::string> timedOut = {"activate", kAsk, "end false"};
    auto nothing = [](ConsentFixture&) {};
    const Case cases[] = {
        {"the user converts", nothing, [](ConsentFixture& f) { f.window->click(true); }, "", {true}, asked},
        {"the user declines", nothing, [](ConsentFixture& f) { f.window->click(false); }, "", {false}, asked},
        {"nobody answers for 240 seconds", nothing, [](ConsentFixture& f) { f.loop.advance(240); }, "", {false},
         timedOut},
        {"239 seconds are not yet enough", nothing, [](ConsentFixture& f) { f.loop.advance(239.9); }, "", {},
         asked},
        {"the computer sleeps past the deadline", nothing,
         [](ConsentFixture& f) {
             // The loop has run for 10 seconds when 300 slept seconds are added, so the clock
             // stands 310 seconds after the question, past the limit of 240. One more second of
             // loop time must be enough to notice this. A single 240-second timer would still have
             // 229 seconds to go.
             f.loop.advance(10);
             f.suspended = 300;
             f.loop.advance(1);
         },
         "", {false}, timedOut},
        {"a window that forgets to report the end", [](ConsentFixture& f) { f.window->reportsEnd = false; },
         [](ConsentFixture& f) { f.loop.advance(240); }, "", {false}, timedOut},
        {"an answer after the timeout is ignored", nothing,
         [](ConsentFixture& f) {
             f.window->reportsEnd = false;
             f.loop.advance(240);
             // The fake still holds its callback, since endQuestion did not call it. This click
             // therefore delivers true after false has already been reported, and the list must
             // keep its single false.
             f.window->click(true);
         },
         "", {false}, timedOut},
        {"the timer stops with the answer", nothing,
         [](ConsentFixture& f) {
             f.window->click(true);
             // Far beyond 240 seconds: a timer left running would add "end false" to the calls or
             // a second answer.
             f.loop.advance(600);
         },
         "", {true}, asked},
        {"no window", [](ConsentFixture& f) { f.window->hasWindow = false; }, nothing, ConversionConsent::kCantAsk,
         {}, {}},
        {"the window shows a dialog", [](ConsentFixture& f) { f.window->showsDialog = true; }, nothing,
         ConversionConsent::kCantAsk, {}, {}},
    };
    for (const Case& c : cases) {
        ConsentFixture fixture;
        // Has to come before ask(), which is refused or not according to the window's state at
        // that moment.
        c.arrange(fixture);
        EXPECT_EQ(fixture.ask(), c.refusal) << c.name;
        c.act(fixture);
        EXPECT_EQ(fixture.answers, c.answers) << c.name;
        EXPECT_EQ(fixture.window->calls, c.calls) << c.name;
        // A question is open only if it went up and has no answer yet. In this table that holds
        // for the 239.9-second case alone.
        EXPECT_EQ(fixture.consent->asking(), fixture.answers.empty() && c.refusal.empty()) << c.name;
        // With no question open, no timer may be left in the loop.
        if (!fixture.consent->asking()) {
            EXPECT_EQ(fixture.loop.pendingTimers(), 0u) << c.name;
        }
    }
}

TEST(ConversionConsent, OneQuestionAtATimeForAllAgents) {
    ConsentFixture fixture;
    ASSERT_EQ(fixture.ask(), "");
    EXPECT_EQ(fixture.ask(), ConversionConsent::kAlreadyAsking);
    // The first question stays on screen and still decides.
    EXPECT_EQ(fixture.window->calls, (std::vector<std::string>{"activate", kAsk}));
    EXPECT_TRUE(fixture.consent->asking());
    fixture.window->click(true);
    EXPECT_EQ(fixture.answers, std::vector<bool>{true});
    // Once answered, the next one may ask, with a fresh four minutes.
    fixture.loop.advance(100);
    ASSERT_EQ(fixture.ask(), "");
    // This ends 339 seconds after the first question. A deadline kept from that one would have
    // fired 140 seconds into the second.
    fixture.loop.advance(239);
    EXPECT_TRUE(fixture.consent->asking());
    fixture.loop.advance(1);
    EXPECT_EQ(fixture.answers, (std::vector<bool>{true, false}));
}

TEST(ConversionConsent, EndingTheConsentTakesItsQuestionDown) {
    ConsentFixture fixture;
    ASSERT_EQ(fixture.ask(), "");
    // The fixture shares ownership of the window, so the window can still be examined after the
    // consent is gone.
    fixture.consent.reset();
    EXPECT_EQ(fixture.window->calls.back(), "end false");
    // The fake calls back with false from endQuestion here, and that must not reach the asker as
    // if the user had declined.
    EXPECT_TRUE(fixture.answers.empty());
    EXPECT_EQ(fixture.loop.pendingTimers(), 0u);
}

TEST(ConversionConsent, QuestionTexts) {
    struct Case {
        std::vector<std::string> paths;
        std::string format;
        std::string message;
        std::string names;
    };
    // Only the last part of a path is shown, and five names at most: seven files give five names
    // "and 2 more". In the last case the sixth name is merely counted. The format is put in upper
    // case.
    const Case cases[] = {
        {{"/p/a.png", "/p/b.png", "/p/c.png"}, "jpg", "Allow Claude to convert 3 files to JPG?", "“a.png”, “b.png”, “c.png”"},
        {{"/p/only.heic"}, "png", "Allow Claude to convert 1 file to PNG?", "“only.heic”"},
        {{"/a/1", "/a/2", "/a/3", "/a/4", "/a/5", "/a/6", "/a/7"}, "pdf", "Allow Claude to convert 7 files to PDF?",
         "“1”, “2”, “3”, “4”, “5”, and 2 more"},
        {{"/a/1", "/a/2", "/a/3", "/a/4", "/a/5", "/a/<b>6</b>"}, "pdf", "Allow Claude to convert 6 files to PDF?",
         "“1”, “2”, “3”, “4”, “5”, and 1 more"},
    };
    for (const Case& c : cases) {
        ToolWindow::Question question = ConversionConsent::question("Claude", c.paths, c.format);
        EXPECT_EQ(question.message, c.message);
        EXPECT_EQ(question.detail, c.names + "\n\nNew files are saved next to the originals. The originals aren’t changed.");
        EXPECT_EQ(question.confirm, "Convert");
    }
}

TEST(ConversionConsent, FormatsAndTheirRefusals) {
    // Spaces and dots are stripped from both ends and letters made lower case, so " . " becomes
    // empty. Dots inside the text stay, as "p.d.f" shows.
    const std::pair<std::string, std::string> formats[] = {
        {".JPG", "jpg"}, {" png. ", "png"}, {"..Tiff..", "tiff"}, {"", ""}, {" . ", ""}, {"p.d.f", "p.d.f"},
    };
    for (const auto& [given, expected] : formats)
        EXPECT_EQ(ConversionConsent::normalizedFormat(given), expected) << given;
    EXPECT_EQ(ConversionConsent::formatRefusal({"heic", "pdf", "png"}), "These files can be converted to: heic, pdf, png.");
    EXPECT_EQ(ConversionConsent::formatRefusal({}), "These files can’t be converted together. Try files of one kind.");
}

TEST(ConversionConsent, OnlyTheCataloguesOwnFormatReachesTheJob) {
    TemporaryFolder folder;
    // Each file holds a single letter, so the expected formats cannot rest on real image or sound
    // data.
    for (const char* name : {"a.png", "b.png", "song.mp3"}) std::ofstream(folder.file(name)) << "x";
    const std::vector<std::string> pngs = {folder.file("a.png"), folder.file("b.png")};
    // The list leaves out png, the format of both sources, which is why asking for png is refused
    // below.
    const std::string images = "These files can be converted to: jpg, webp, heic, tiff, pdf.";
    struct Case {
        std::vector<std::string> paths;
        std::string format;
        std::string expected;  // the format, or the refusal
    };
    // After trimming and lower-casing, the format must match an offered one exactly: "jpeg" is
    // refused although "jpg" is offered. An image and a song have no format in common, and a
    // folder has none to offer, even for "zip".
    const Case cases[] = {
        {pngs, "jpg", "jpg"},
        {pngs, ".JPG", "jpg"},
        {pngs, " Tiff. ", "tiff"},
        {pngs, "png", images},
        {pngs, "jpeg", images},
        {pngs, "exe", images},
        {pngs, "", images},
        {{folder.file("a.png"), folder.file("song.mp3")}, "jpg", ConversionConsent::kNoCommonFormat},
        {{folder.path().string()}, "zip", ConversionConsent::kNoCommonFormat},
    };
    for (const Case& c : cases) {
        // Takes either the accepted format or the refusal's text, so one comparison covers both
        // outcomes.
        std::string result;
        try {
            result = ConversionConsent::offeredFormat(c.paths, c.format);
        } catch (const ConversionConsent::Refusal& refusal) {
            result = refusal.what();
        }
        EXPECT_EQ(result, c.expected) << c.format;
    }
}

}  // namespace
}  // namespace tesselwick::testing
