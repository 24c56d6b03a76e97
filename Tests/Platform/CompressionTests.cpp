/*
 * Checks that packed bytes come back unchanged, that joined frames read as one, and that damaged,
 * foreign or oversized input gives nullopt instead of wrong bytes. Most frames come from the codec
 * itself; one test builds its frame with zstd's streaming calls to get a header without a content
 * size. Test data is generated the same way on each run, so failures can be repeated.
 */
#include <gtest/gtest.h>

#include <zstd.h>

#include <random>

#include "Platform/Compression.h"

namespace tesselwick {
namespace {

std::string randomBytes(std::size_t count, unsigned seed) {
    // The standard fixes this generator's output for a given seed, so the same arguments give the
    // same bytes.
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
    return bytes;
}

std::string repetitiveJSON(std::size_t items) {
    std::string json = "[";
    for (std::size_t i = 0; i < items; ++i) {
        if (i) json += ",";
        // The offset keeps the last id group at twelve digits: item 7 gets 100000000007. Ids and x
        // positions differ by item while the rest repeats, which compresses well.
        json += R"({"id":"00000000-0000-0000-0000-)" + std::to_string(100000000000 + i) +
                R"(","kind":"file","frame":[[)" + std::to_string(i * 220) + R"(,0],[200,214]],"z":0})";
    }
    return json + "]";
}

TEST(CompressionTest, RoundTripsEmptySmallLargeAndIncompressibleData) {
    Compression codec;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"small", "[]"},
        {"large", repetitiveJSON(20000)},
        {"incompressible", randomBytes(1 << 20, 7)},
    };
    for (const Case& c : cases) {
        std::optional<std::string> packed = codec.compress(c.bytes);
        ASSERT_TRUE(packed) << c.name;
        // Holds for empty input too: it packs to a real frame, not to an empty string.
        EXPECT_TRUE(Compression::isFrame(*packed)) << c.name;
        EXPECT_EQ(codec.decompress(*packed), c.bytes) << c.name;
    }
    EXPECT_LT(codec.compress(repetitiveJSON(20000))->size(), repetitiveJSON(20000).size() / 5);
}

// Snapshots are stored as runs packed one by one and joined.
TEST(CompressionTest, JoinedFramesReadAsTheJoinedBytes) {
    Compression codec;
    // The empty part becomes a frame of its own in the middle, which must neither end the decoding
    // nor add bytes.
    const std::string parts[] = {"[" + repetitiveJSON(300).substr(1), std::string(), ",{\"id\":1}",
                                 randomBytes(5000, 3), "]"};
    std::string packed, whole;
    for (const std::string& part : parts) {
        packed += *codec.compress(part);
        whole += part;
    }
    EXPECT_EQ(codec.decompress(packed), whole);
    // Only the last frame is cut short, yet the whole result is refused: the complete frames
    // before it are not returned as a partial answer.
    EXPECT_EQ(codec.decompress(packed.substr(0, packed.size() - 1)), std::nullopt);
}

TEST(CompressionTest, BytesThatAreNotAFrameGiveNothing) {
    Compression codec;
    // The three bytes are the start of zstd's four-byte magic number, so a matching but incomplete
    // prefix must not count as a frame.
    for (std::string bytes : {std::string(), std::string("[]"), std::string("\x28\xb5\x2f"), randomBytes(64, 1)}) {
        EXPECT_FALSE(Compression::isFrame(bytes));
        EXPECT_EQ(codec.decompress(bytes), std::nullopt);
    }
}

TEST(CompressionTest, TruncatedAndCorruptFramesFailCleanly) {
    Compression codec;
    std::string original = repetitiveJSON(500);
    std::string packed = *codec.compress(original);
    // Four bytes leave just the magic number; the last cut removes a single byte.
    for (std::size_t keep : {std::size_t{4}, std::size_t{8}, packed.size() / 2, packed.size() - 1}) {
        EXPECT_EQ(codec.decompress(packed.substr(0, keep)), std::nullopt) << keep;
    }
    // Damage anywhere past the magic is noticed, never decoded to other bytes.
    // (A flip in a header field the decoder does not need may still decode.)
    int failed = 0;
    for (std::size_t at = 4; at < packed.size(); ++at) {
        std::string damaged = packed;
        // XOR with a nonzero value changes the byte whatever it was, so each round tests real
        // damage.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
        std::optional<std::string> result = codec.decompress(damaged);
        EXPECT_TRUE(!result || *result == original) << "garbage from damage at " << at;
        failed += !result;
    }
    // The loop tries size - 4 positions, so more than size - 8 failures means that at most three
    // flips may still decode.
    EXPECT_GT(failed, static_cast<int>(packed.size()) - 8);
    std::string trailing = packed + "garbage";
    // A complete first frame is not enough; everything after it has to be a frame as well.
    EXPECT_EQ(codec.decompress(trailing), std::nullopt);
}

TEST(CompressionTest, OutputCapHolds) {
    std::string big(1 << 20, 'a');
    std::string packed = *Compression().compress(big);
    // The cap is inclusive: 1048576 bytes pass a cap of 1048576 and fail one of 1048575.
    EXPECT_EQ(Compression(big.size()).decompress(packed), big);
    EXPECT_EQ(Compression(big.size() - 1).decompress(packed), std::nullopt);
    EXPECT_EQ(Compression(1000).decompress(packed), std::nullopt);
}

// A frame that does not declare its size is still stopped at the cap.
TEST(CompressionTest, OutputCapHoldsWithoutADeclaredSize) {
    std::string big(1 << 20, 'a');
    ZSTD_CStream* stream = ZSTD_createCStream();
    ZSTD_initCStream(stream, 3);
    // With room for the worst case, one compress call and one end call can write the whole frame
    // without a loop to drain the output.
    std::string packed(ZSTD_compressBound(big.size()), '\0');
    ZSTD_inBuffer in{big.data(), big.size(), 0};
    ZSTD_outBuffer out{packed.data(), packed.size(), 0};
    ZSTD_compressStream(stream, &out, &in);
    ZSTD_endStream(stream, &out);
    ZSTD_freeCStream(stream);
    // out.pos is the number of bytes written; the unused rest of the buffer would otherwise follow
    // the frame as trailing garbage.
    packed.resize(out.pos);
    // Confirms the premise: had the header declared a size, the test would only repeat the one
    // above.
    ASSERT_EQ(ZSTD_getFrameContentSize(packed.data(), packed.size()), ZSTD_CONTENTSIZE_UNKNOWN);

    EXPECT_EQ(Compression(big.size()).decompress(packed), big);
    EXPECT_EQ(Compression(big.size() - 1).decompress(packed), std::nullopt);
}

}  // namespace
}  // namespace tesselwick
