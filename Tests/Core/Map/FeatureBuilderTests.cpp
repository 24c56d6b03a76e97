/*
 * Tests how FeatureBuilder reads a file's signals into an Input, derives words and a meaning text
 * from it, and joins weighted blocks into one vector; the text embedders are tested beside it. The
 * blocks stand in a fixed order: meaning (only with a sentence embedder), hashed words, image
 * print (only with useImages), category and folder. FakeSignalSources supplies the signals, and
 * LetterEmbedder gives a meaning vector whose numbers are easy to trace.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "FakeSignalSources.h"
#include "FileInfoFixture.h"
#include "Map/FeatureBuilder.h"
#include "Map/HashedWordEmbedder.h"
#include "Map/ImageFeatures.h"
#include "Map/SentenceEmbedder.h"
#include "Map/VectorMath.h"

using namespace tesselwick;
using tesselwick::testing::FakeSignalSources;

namespace {

FileInfo file(const std::string& path, FileCategory category = FileCategory::text) {
    return tesselwick::testing::fileInfo(path, category, 10);
}

// A meaning embedder of fixed length that counts letters; none for empty text.
class LetterEmbedder : public TextEmbedder {
public:
    int dimension() const override { return 4; }
    std::optional<std::vector<float>> embed(std::string_view text) const override {
        if (text.empty()) return std::nullopt;
        // Deliberately not of unit length: "abc" gives {3, 0, 0, 0}, so a result of {1, 0, 0, 0}
        // shows that the builder normalised it.
        return std::vector<float>{static_cast<float>(text.size()), 0, 0, 0};
    }
};

// start + length must not pass the end of v, since subspan does not check its bounds.
float blockLength(const std::vector<float>& v, std::size_t start, std::size_t length) {
    return VectorMath::norm(std::span<const float>(v).subspan(start, length));
}

}  // namespace

TEST(HashedWordEmbedderTest, HashAndBuckets) {
    // Empty input leaves the 64-bit FNV-1a offset basis unchanged.
    EXPECT_EQ(HashedWordEmbedder::fnv1a(""), 0xCBF29CE484222325ULL);
    EXPECT_EQ(HashedWordEmbedder::fnv1a("a"), 0xAF63DC4C8601EC8CULL);
    const HashedWordEmbedder embedder(256);
    EXPECT_EQ(embedder.embed(std::vector<std::string>{}), std::nullopt);
    EXPECT_EQ(embedder.embed(std::string_view("a the")), std::nullopt);  // no words left

    const std::vector<float> one = *embedder.embed(std::vector<std::string>{"budget"});
    // The remainder picks the bucket and the top bit of the hash the sign, so a single word yields
    // one entry of 1 or -1 and zeros elsewhere.
    const std::uint64_t h = HashedWordEmbedder::fnv1a("budget");
    for (std::size_t i = 0; i < 256; ++i)
        EXPECT_EQ(one[i], i == h % 256 ? ((h >> 63) ? -1.0f : 1.0f) : 0.0f);
    const std::vector<float> repeated = *embedder.embed(std::vector<std::string>{"budget", "budget", "plan"});
    EXPECT_NEAR(VectorMath::norm(repeated), 1, 1e-6);
    // The text overload splits and lower-cases its input, so "Budget plan" must match the two
    // ready-made words.
    EXPECT_EQ(*embedder.embed(std::string_view("Budget plan")),
              *embedder.embed(std::vector<std::string>{"budget", "plan"}));
}

TEST(SentenceEmbedderTest, NoneOnThisPlatformAndSerialisedWhenMade) {
    EXPECT_EQ(SentenceEmbedder::make("en"), nullptr);
    int calls = 0;
    SentenceEmbedder embedder([&](std::string_view text) -> std::optional<std::vector<double>> {
        ++calls;
        if (text == "nothing") return std::nullopt;
        return std::vector<double>{3, 4};
    }, 2);
    EXPECT_EQ(embedder.embed(""), std::nullopt);
    EXPECT_EQ(embedder.embed("nothing"), std::nullopt);
    EXPECT_EQ(embedder.embed("text"), (std::vector<float>{3, 4}));  // not normalised
    // Three texts were embedded but the function ran twice: empty text is answered without calling
    // it.
    EXPECT_EQ(calls, 2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) embedder.embed("x");
        });
    for (std::thread& thread : threads) thread.join();
    // The total is 2 earlier calls plus 4 × 200 from the threads.
    EXPECT_EQ(calls, 802);  // the lock kept the plain counter exact
}

TEST(FeatureBuilderTest, WordsAndMeaningText) {
    const FeatureBuilder builder;
    FeatureBuilder::Input input{file("/home/u/Finance/Budget Plan.txt"), std::nullopt, std::nullopt};
    // Words of the file name come twice and those of the nearest folder once; the folders further
    // up add nothing.
    EXPECT_EQ(builder.words(input), (std::vector<std::string>{"budget", "plan", "budget", "plan", "finance"}));
    EXPECT_EQ(builder.meaningText(input), "budget plan");

    std::string longSnippet;
    // Each round adds six characters, so the snippet has 100 words and 600 characters, more than
    // both limits tested below.
    for (int i = 0; i < 100; ++i) longSnippet += std::string(1, char('a' + i % 26)) + "word ";
    input.snippet = longSnippet;
    // Only the first 60 snippet words are kept, after the 5 from the name and folder, so index 5
    // holds the first of them.
    EXPECT_EQ(builder.words(input).size(), 5u + 60u);
    EXPECT_EQ(builder.words(input)[5], "aword");
    EXPECT_EQ(builder.meaningText(input), "budget plan. " + longSnippet.substr(0, 400));

    // "IMG_0001" yields no usable words, so without a snippet there is no meaning text and nothing
    // to embed.
    const FeatureBuilder::Input nameless{file("/a/b/IMG_0001.jpg", FileCategory::image), std::nullopt, std::nullopt};
    EXPECT_EQ(builder.meaningText(nameless), "");
    EXPECT_EQ(builder.textEmbedding(nameless), std::nullopt);
    const FeatureBuilder::Input excerptOnly{file("/a/b/IMG_0001.jpg"), "Beach day", std::nullopt};
    // With no name words, the excerpt stands alone, without the ". " that otherwise joins the two.
    EXPECT_EQ(builder.meaningText(excerptOnly), "Beach day");
}

TEST(FeatureBuilderTest, QueryEmbedding) {
    const FeatureBuilder hashed;
    // Without a sentence embedder, a query goes through the same 256-bucket hashing as a file's
    // words.
    EXPECT_EQ(hashed.queryEmbedding("beach photos"), HashedWordEmbedder(256).embed(std::string_view("beach photos")));
    EXPECT_EQ(hashed.queryEmbedding("a"), std::nullopt);
    const FeatureBuilder withSentence(std::make_shared<LetterEmbedder>());
    EXPECT_EQ(withSentence.queryEmbedding("abc"), (std::vector<float>{1, 0, 0, 0}));  // normalised
    EXPECT_EQ(withSentence.queryEmbedding(""), std::nullopt);  // no word-hash fallback
}

TEST(FeatureBuilderTest, VectorBlocks) {
    struct Case {
        const char* label;
        bool sentence;
        bool useImages;
        std::size_t length;
    };
    const std::vector<float> print = ImageFeatures::descriptor(FakeSignalSources::solid(4, 4, 200, 10, 10));
    // The lengths are sums of the blocks: 256 + 768 + 13 + 32 = 1069, 4 more with the sentence
    // embedder, and 768 fewer with images off.
    for (const Case& c : {Case{"defaults", false, true, 1069}, Case{"with a sentence embedder", true, true, 1073},
                          Case{"images off", false, false, 301}, Case{"sentence, images off", true, false, 305}}) {
        FeatureBuilder builder(c.sentence ? std::make_shared<LetterEmbedder>() : nullptr);
        builder.useImages = c.useImages;
        const FeatureBuilder::Input input{file("/x/Trips/Beach.png", FileCategory::image), std::nullopt, print};
        const std::vector<float> v = builder.vector(input);
        ASSERT_EQ(v.size(), c.length) << c.label;
        EXPECT_EQ(builder.vectorLength(), c.length) << c.label;
        // at moves past each block present, so the offsets follow the builder's order; a block
        // added or moved there must be added or moved here. The length of each block is its
        // weight.
        std::size_t at = 0;
        if (c.sentence) {
            EXPECT_FLOAT_EQ(blockLength(v, at, 4), 1.0f) << c.label;
            at += 4;
        }
        EXPECT_NEAR(blockLength(v, at, 256), 0.9f, 1e-6) << c.label;
        at += 256;
        if (c.useImages) {
            EXPECT_NEAR(blockLength(v, at, 768), 0.8f, 1e-6) << c.label;
            at += 768;
        }
        // The category block has a single non-zero entry, 0.6 at index 1 for an image.
        for (std::size_t i = 0; i < 13; ++i) EXPECT_FLOAT_EQ(v[at + i], i == 1 ? 0.6f : 0) << c.label;
        at += 13;
        EXPECT_NEAR(blockLength(v, at, 32), 0.5f, 1e-6) << c.label;
    }
}

TEST(FeatureBuilderTest, MissingSignalsGiveZeroBlocksAndFoldersIgnoreCase) {
    FeatureBuilder builder(std::make_shared<LetterEmbedder>());
    // The print has 10 entries instead of 768, so it cannot fill its block.
    const FeatureBuilder::Input nameless{file("/Photos/IMG_0001.jpg", FileCategory::image), std::nullopt,
                                         std::vector<float>(10, 1.0f)};
    const std::vector<float> v = builder.vector(nameless);
    EXPECT_EQ(blockLength(v, 0, 4), 0);          // empty meaning text
    EXPECT_GT(blockLength(v, 4, 256), 0);        // the folder's words still count
    // The offset is 4 + 256. The block is left at zero rather than dropped, which keeps later
    // blocks in place.
    EXPECT_EQ(blockLength(v, 260, 768), 0);      // a print of another length
    const std::vector<float> other = builder.vector({file("/photos/b.txt"), std::nullopt, std::nullopt});
    // The folder block is the last 32 entries. "/Photos" and "/photos" must give the same one,
    // although the two files differ in name and category.
    const std::size_t folderStart = v.size() - 32;
    EXPECT_EQ(std::vector<float>(v.begin() + folderStart, v.end()),
              std::vector<float>(other.begin() + folderStart, other.end()));
}

TEST(FeatureBuilderTest, ReadSignals) {
    auto sources = std::make_shared<FakeSignalSources>();
    sources->thumbnails["/p/beach.jpg"] = FakeSignalSources::solid(100, 80, 0, 90, 200);
    sources->lines = std::vector<SignalSources::RecognizedLine>{{"Sunny beach holiday", 0.9f}};
    FeatureBuilder builder(nullptr, sources);
    const FeatureBuilder::Input input = builder.readSignals(file("/p/beach.jpg", FileCategory::image));
    EXPECT_EQ(input.snippet, "Sunny beach holiday");
    ASSERT_TRUE(input.imagePrint);
    EXPECT_EQ(input.imagePrint->size(), 768u);
    // Reading one image asks for two thumbnails, in this order of sizes.
    EXPECT_EQ(sources->thumbnailSizes, (std::vector<int>{1600, 360}));

    builder.useContent = false;
    builder.useImages = false;
    // Copies the counter's value, so the later comparison shows that switching off content and
    // images avoids every source call.
    const int before = sources->calls;
    const FeatureBuilder::Input nothing = builder.readSignals(file("/p/beach.jpg", FileCategory::image));
    EXPECT_EQ(nothing.snippet, std::nullopt);
    EXPECT_EQ(nothing.imagePrint, std::nullopt);
    EXPECT_EQ(sources->calls, before);
    // A builder made without sources gives no snippet instead of failing.
    EXPECT_EQ(FeatureBuilder().readSignals(file("/p/beach.jpg", FileCategory::image)).snippet, std::nullopt);
}
