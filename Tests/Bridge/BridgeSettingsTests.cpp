/*
 * Checks how the bridge's settings come from command line arguments and an environment map:
 * finding an option's value, parsing the port, building the endpoint URL, ranking options above
 * variables and refusing a token that is missing or holds a line break. The first three tests call
 * option, readPort and endpointFor directly; the last two go through read, whose results must
 * agree with those helpers. The environment is handed in as a value, so each case states the
 * variables it relies on.
 */
#include "BridgeSettings.h"

#include <gtest/gtest.h>

#include "BridgeSetupError.h"
#include "BridgeTexts.h"

namespace tesselwick {
namespace {

using Arguments = std::vector<std::string>;

// The name has to match a whole argument, case included, so --token=abc and --TOKEN find nothing.
// A name in last place has no value and gives nullopt, which is kept apart from a value that was
// given but is empty.
TEST(BridgeSettingsTest, OptionTakesTheArgumentAfterTheFirstOccurrence) {
  struct Case {
    Arguments arguments;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--token", "abc"}, "abc"},
      {{"--verbose", "--token", "abc", "extra"}, "abc"},
      {{"--token", "first", "--token", "second"}, "first"},
      {{"--token"}, std::nullopt},
      {{"--port", "9000", "--token"}, std::nullopt},
      {{"--token", "--port"}, "--port"},  // a value that looks like an option is still the value
      {{"--token", ""}, ""},
      {{"--token=abc"}, std::nullopt},
      {{"--TOKEN", "abc"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BridgeSettings::option(c.arguments, "--token"), c.expected) << ::testing::PrintToString(c.arguments);
  }
}

// The whole text must be one optional sign followed by digits. The range is that of int64_t and
// not of TCP ports, so 99999 and -1 pass here and are left to endpointFor. One step beyond
// INT64_MAX gives nullopt instead of wrapping around.
TEST(BridgeSettingsTest, PortReadsOnlySignedDecimalIntegers) {
  struct Case {
    std::string text;
    std::optional<int64_t> expected;
  };
  const Case cases[] = {
      {"8080", 8080},
      {"+8080", 8080},
      {"-1", -1},
      {"0", 0},
      {"007", 7},
      {"99999", 99999},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"8080 ", std::nullopt},
      {" 8080", std::nullopt},
      {"80 80", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"0x1F", std::nullopt},
      {"8080.0", std::nullopt},
      {"1e3", std::nullopt},
      {"\xef\xbc\x98\xef\xbc\x90", std::nullopt},  // full-width digits
  };
  for (const auto& c : cases) EXPECT_EQ(BridgeSettings::readPort(c.text), c.expected) << '"' << c.text << '"';
}

TEST(BridgeSettingsTest, EndpointFallsBackToTheDefaultPortWhenNoURLCanCarryThePort) {
  EXPECT_EQ(BridgeSettings::endpointFor(8080), "http://127.0.0.1:8080/mcp");
  EXPECT_EQ(BridgeSettings::endpointFor(1), "http://127.0.0.1:1/mcp");
  EXPECT_EQ(BridgeSettings::endpointFor(65535), "http://127.0.0.1:65535/mcp");
  // 0 and 65536 lie just outside the usable range of 1 to 65535. INT64_MAX would expose a cast
  // made before the range check, since its low 16 bits alone read as 65535.
  for (int64_t port : {int64_t{-1}, int64_t{0}, int64_t{65536}, INT64_MIN, INT64_MAX}) {
    EXPECT_EQ(BridgeSettings::endpointFor(port), "http://127.0.0.1:47318/mcp") << port;
  }
}

TEST(BridgeSettingsTest, OptionsWinOverTheEnvironment) {
  struct Case {
    Arguments arguments;
    BridgeSettings::Environment environment;
    std::string token;
    int64_t port;
  };
  // The variable is used only when the option yields no value at all. A port option that is
  // present but unreadable goes straight to the default: "8080 " with 9001 in the environment
  // gives 47318.
  const Case cases[] = {
      {{"--token", "opt"}, {}, "opt", 47318},
      {{}, {{"TESSELWICK_TOKEN", "env"}}, "env", 47318},
      {{"--token", "opt"}, {{"TESSELWICK_TOKEN", "env"}}, "opt", 47318},
      {{"--port", "9000", "--token"}, {{"TESSELWICK_TOKEN", "env"}}, "env", 9000},
      {{"--token", "--port"}, {{"TESSELWICK_PORT", "9001"}}, "--port", 9001},
      {{"--token", "t", "--port", "+8080"}, {{"TESSELWICK_PORT", "9001"}}, "t", 8080},
      {{"--token", "t", "--port", "-1"}, {}, "t", -1},
      {{"--token", "t", "--port", "8080 "}, {{"TESSELWICK_PORT", "9001"}}, "t", 47318},
      {{"--token", "t", "--port", ""}, {{"TESSELWICK_PORT", "9001"}}, "t", 47318},
      {{"--token", "t"}, {{"TESSELWICK_PORT", "abc"}}, "t", 47318},
  };
  for (const auto& c : cases) {
    const auto settings = BridgeSettings::read(c.arguments, c.environment);
    EXPECT_EQ(settings.token, c.token) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(settings.port, c.port) << ::testing::PrintToString(c.arguments);
    // The port is kept as it was read even if no URL can carry it: -1 stays in port while the
    // endpoint shows 47318.
    EXPECT_EQ(settings.endpoint, BridgeSettings::endpointFor(c.port));
  }
}

TEST(BridgeSettingsTest, MissingOrUnsafeTokenIsASetupError) {
  struct Case {
    Arguments arguments;
    BridgeSettings::Environment environment;
    std::string message;
  };
  const Case cases[] = {
      {{}, {}, BridgeTexts::missingToken},
      {{}, {{"TESSELWICK_TOKEN", ""}}, BridgeTexts::missingToken},
      {{"--token", ""}, {{"TESSELWICK_TOKEN", "env"}}, BridgeTexts::missingToken},  // the empty option counts
      {{"--token"}, {}, BridgeTexts::missingToken},
      {{"--token", "abc\r\nX-Injected: 1"}, {}, BridgeTexts::tokenWithLineBreak},
      {{}, {{"TESSELWICK_TOKEN", "abc\n"}}, BridgeTexts::tokenWithLineBreak},
      {{}, {{"TESSELWICK_TOKEN", "\rabc"}}, BridgeTexts::tokenWithLineBreak},
  };
  for (const auto& c : cases) {
    try {
      BridgeSettings::read(c.arguments, c.environment);
      // Reached only if read returned normally; without it an accepted token would let the case
      // pass unnoticed.
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(c.arguments);
    } catch (const BridgeSetupError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace tesselwick
