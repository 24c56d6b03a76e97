/*
 * Pins down the user-visible text of the naming errors and the data they carry. The HTTP error
 * gets the closest look, because its message quotes a shortened, cleaned-up piece of the reply
 * body.
 */
#include <gtest/gtest.h>

#include "AI/ClusterNamingError.h"
#include "AI/ClusterSuggestion.h"

namespace tesselwick {
namespace {

// A status of 0 with an empty body still yields the full sentence, including its trailing space.
TEST(ClusterNamingErrorTest, EveryCaseCarriesItsMessage) {
    struct Case {
        ClusterNamingError error;
        ClusterNamingError::Case errorCase;
        std::string message;
    } cases[] = {
        {ClusterNamingError::notAllowed(), ClusterNamingError::Case::notAllowed, "AI naming is turned off in Settings."},
        {ClusterNamingError::missingKey(), ClusterNamingError::Case::missingKey, "Add an API key in Settings > AI."},
        {ClusterNamingError::invalidResponse(), ClusterNamingError::Case::invalidResponse,
         "The AI provider returned an unexpected answer."},
        {ClusterNamingError::onDeviceUnavailable(), ClusterNamingError::Case::onDeviceUnavailable,
         "The on-device model isn’t available on this computer."},
        {ClusterNamingError::http(0, ""), ClusterNamingError::Case::http, "The AI provider returned 0. "},
        {ClusterNamingError::http(503, "busy"), ClusterNamingError::Case::http, "The AI provider returned 503. busy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorCase(), c.errorCase);
        EXPECT_EQ(c.error.what(), c.message);
    }
}

// The switch from a to b falls exactly at the limit, so one character too many would show.
// Shortening affects the message alone: body() still returns all 500 characters.
TEST(ClusterNamingErrorTest, HTTPMessageShowsTheFirst200CharactersOfTheBody) {
    const std::string body = std::string(200, 'a') + std::string(300, 'b');
    const auto error = ClusterNamingError::http(429, body);
    EXPECT_EQ(error.what(), "The AI provider returned 429. " + std::string(200, 'a'));
    EXPECT_EQ(error.statusCode(), 429);
    EXPECT_EQ(error.body(), body);
}

TEST(ClusterNamingErrorTest, HTTPBodyCountsCharactersAndReplacesInvalidBytes) {
    // 199 ASCII letters, then "é" as e + combining acute (one character), then more.
    std::string body(199, 'x');
    // The accent takes two bytes, so 200 characters are 199 + 1 + 2 = 202 bytes. A cut at 200
    // bytes would lose the accent.
    body += "e\xCC\x81tail";
    EXPECT_EQ(ClusterNamingError::http(500, body).what(), "The AI provider returned 500. " + body.substr(0, 202));
    EXPECT_EQ(std::string(ClusterNamingError::http(500, "bad\xFF").what()),
              "The AI provider returned 500. bad\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tesselwick
