/*
 * Checks the byte format the app and its media helper speak, without starting a helper. Messages
 * and answers are encoded and decoded again, damaged bodies must be refused, and a stream must be
 * cut back into its messages. encode() puts a four-byte length before the body while the decoders
 * take the body alone, so bodyOf() stands between them here, as MediaMessageReader does for a
 * stream.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Media/MediaHelperProtocol.h"

using namespace tesselwick;

namespace {

// Drops the length prefix. The message must have at least four bytes, or substr throws.
std::string bodyOf(const std::string& framed) { return framed.substr(4); }

}  // namespace

TEST(MediaHelperProtocolTest, RequestsRoundTrip) {
    // The extremes are the largest id, a path with a newline and bytes that aren't UTF-8, and a
    // negative time. 12.75 is exact in binary, so whole requests can be compared for equality.
    const MediaRequest cases[] = {
        {1, MediaRequestKind::thumbnail, "/home/a/Photo.JPG", 256, 0},
        {UINT64_MAX, MediaRequestKind::frame, std::string("/tmp/\xff\xfe odd\nname.mov"), 1024, 12.75},
        {7, MediaRequestKind::duration, "/v.mkv", 0, -1},
        {8, MediaRequestKind::closeVideo, "/v.mkv", 0, 0},
    };
    for (const auto& request : cases) {
        auto decoded = MediaHelperProtocol::decodeRequest(bodyOf(MediaHelperProtocol::encode(request)));
        ASSERT_TRUE(decoded) << request.path;
        EXPECT_EQ(*decoded, request);
    }
}

TEST(MediaHelperProtocolTest, AnswersRoundTrip) {
    // Two pixels take 8 bytes, so rows of 12 carry 4 bytes of padding, and two rows make 24. The
    // row length has to survive the trip for the second row to be found.
    auto image = PixelImage::make(2, 2, 12, std::vector<std::uint8_t>(24, 0x5a));
    auto withImage = MediaHelperProtocol::decodeAnswer(
        bodyOf(MediaHelperProtocol::encode(MediaAnswer{3, MediaAnswerStatus::image, 0, image})));
    ASSERT_TRUE(withImage && withImage->image);
    EXPECT_EQ(withImage->id, 3u);
    EXPECT_EQ(withImage->image->bytesPerRow(), 12);
    // This pixel starts at byte 12 + 4 = 16.
    EXPECT_EQ(withImage->image->pixel(1, 1), 0x5a5a5a5au);

    auto duration = MediaHelperProtocol::decodeAnswer(
        bodyOf(MediaHelperProtocol::encode(MediaAnswer{4, MediaAnswerStatus::duration, 61.5, nullptr})));
    ASSERT_TRUE(duration);
    EXPECT_EQ(duration->status, MediaAnswerStatus::duration);
    EXPECT_EQ(duration->seconds, 61.5);

    // An image status without an image goes out as none.
    auto none = MediaHelperProtocol::decodeAnswer(
        bodyOf(MediaHelperProtocol::encode(MediaAnswer{5, MediaAnswerStatus::image, 0, nullptr})));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, MediaAnswerStatus::none);
    EXPECT_FALSE(none->image);
}

TEST(MediaHelperProtocolTest, MalformedRequestsAreRefused) {
    const std::string good = bodyOf(MediaHelperProtocol::encode(MediaRequest{1, MediaRequestKind::thumbnail, "/a.jpg", 256, 0}));
    auto withKind = [&](char kind) {
        std::string body = good;
        // The kind is the byte after the eight of the id.
        body[8] = kind;
        return body;
    };
    // A body must be used up exactly, neither short nor long. The path with a NUL is given its
    // length of 4, since the literal alone would end at "/a".
    const std::string cases[] = {
        good.substr(0, good.size() - 1),                                   // path cut short
        good + "x",                                                        // trailing bytes
        withKind(0), withKind(10),                                          // unknown kinds
        bodyOf(MediaHelperProtocol::encode(MediaRequest{1, MediaRequestKind::thumbnail, "", 256, 0})),
        bodyOf(MediaHelperProtocol::encode(MediaRequest{1, MediaRequestKind::thumbnail, std::string("/a\0b", 4), 256, 0})),
        bodyOf(MediaHelperProtocol::encode(MediaRequest{1, MediaRequestKind::thumbnail, "/a.jpg", 5000, 0})),
        "",
    };
    for (const auto& body : cases) EXPECT_FALSE(MediaHelperProtocol::decodeRequest(body)) << body.size();
}

TEST(MediaHelperProtocolTest, MalformedAnswersAreRefused) {
    auto answerBody = [](std::uint8_t status, std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerRow,
                         std::size_t rows) {
        // Builds the layout by hand: 8 bytes of id, 1 of status, 8 of seconds, then three words of
        // 4, so 29 bytes come before the rows.
        std::string body(8, '\1');
        body.push_back(static_cast<char>(status));
        body.append(8, '\0');
        for (std::uint32_t value : {width, height, bytesPerRow}) {
            // Lowest byte first: 5000 is 0x1388 and goes out as 88 13 00 00.
            for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>(value >> (8 * i) & 0xff));
        }
        return body + std::string(rows, '\0');
    };
    // Shows that the builder itself is right, so each refusal below comes from the one thing
    // changed.
    EXPECT_TRUE(MediaHelperProtocol::decodeAnswer(answerBody(1, 2, 2, 8, 16)));  // the well-formed one
    // Two pixels need rows of at least 8 bytes, and a row length must be a multiple of 4. The wide
    // case has a fitting row of 5000 × 4 = 20000 bytes, so its width alone is at fault.
    const std::string cases[] = {
        answerBody(1, 2, 2, 8, 15),        // rows cut short
        answerBody(1, 2, 2, 8, 17),        // rows too long
        answerBody(1, 2, 2, 4, 8),         // a row narrower than its pixels
        answerBody(1, 2, 2, 10, 20),       // rows not whole words
        answerBody(1, 0, 2, 8, 0),         // no width
        answerBody(1, 5000, 1, 20000, 20000),  // wider than any box
        answerBody(0, 2, 2, 8, 16),        // none with pixels
        answerBody(4, 0, 0, 0, 0),         // unknown status
        answerBody(3, 0, 0, 0, 0),         // texts without their count
        "short",
    };
    for (const auto& body : cases) EXPECT_FALSE(MediaHelperProtocol::decodeAnswer(body)) << body.size();
}

TEST(MediaMessageReaderTest, CutsMessagesAcrossAndWithinChunks) {
    const std::string first = MediaHelperProtocol::encode(MediaRequest{1, MediaRequestKind::duration, "/one.mp4", 0, 0});
    const std::string second = MediaHelperProtocol::encode(MediaRequest{2, MediaRequestKind::duration, "/two.mp4", 0, 0});
    const std::string stream = first + second;
    // Tries each place to cut, both ends included: inside a length, inside a body, between the two
    // messages, and with one chunk empty.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        // The reader keeps unfinished bytes between calls, so each cut needs a new one.
        MediaMessageReader reader(MediaHelperProtocol::kMaxRequestBody);
        std::vector<std::string> bodies;
        for (auto part : {stream.substr(0, cut), stream.substr(cut)}) {
            reader.append(part);
            while (auto body = reader.next()) bodies.push_back(*body);
        }
        ASSERT_EQ(bodies.size(), 2u) << cut;
        EXPECT_EQ(MediaHelperProtocol::decodeRequest(bodies[1])->path, "/two.mp4");
    }
}

TEST(MediaMessageReaderTest, OversizedLengthFailsTheStream) {
    MediaMessageReader reader(16);
    // The length says 17, one more than the reader's limit of 16. All 17 bytes are there, so it
    // can't be that the reader is waiting for more.
    reader.append(std::string("\x11\x00\x00\x00", 4) + std::string(17, 'x'));
    EXPECT_FALSE(reader.next());
    // next() gives nothing for an unfinished message too; failed() tells the two apart.
    EXPECT_TRUE(reader.failed());
}
