/*
 * Checks what is read out of files for the map: text, thumbnails and feature prints. Pictures and
 * documents are drawn or packed on the spot, so their words and colours are known beforehand.
 * HelperSignalSources is a pool that starts helpers as they are needed, and the tests follow
 * helpersStarted() and helpersRunning() to see whether one was kept, replaced or let go. The
 * pool's own behaviour is tested with the fake helper, while RealSignalsTest runs the real one on
 * files in a temporary tree, mostly through excerpt().
 */
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <vips/vips.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "Core/Files/FixtureTree.h"
#include "Core/Map/FileInfoFixture.h"
#include "Map/ContentSnippet.h"
#include "Map/ImageFeatures.h"
#include "Map/VectorMath.h"
#include "Platform/DocumentText.h"
#include "Platform/Media/HelperSignalSources.h"
#include "Platform/Media/MediaFixtures.h"
#include "Platform/Media/MediaHelperProtocol.h"
#include "Platform/Media/SpawningThread.h"
#include "Platform/Media/Vips.h"
#include "Support/ProgramPaths.h"

using namespace tesselwick;
using namespace tesselwick::testing;

namespace {

constexpr const char* kWords = "Quarterly invoice summary";

// Black words on white, drawn by libvips, as 8-bit RGB bytes.
Bitmap wordsBitmap(const char* text, int dpi) {
    startVips();
    VipsImage* mask = nullptr;
    // Gives a mask of one band, 255 inside the letters and 0 outside; a higher dpi makes larger
    // letters.
    if (vips_text(&mask, text, "dpi", dpi, nullptr) != 0) throw std::runtime_error(vips_error_buffer());
    VipsImage* framed = nullptr;
    // A margin of 40 pixels on each of the four sides, hence 80 more both ways.
    const int width = vips_image_get_width(mask) + 80, height = vips_image_get_height(mask) + 80;
    // The margin is filled with 0 like the mask's background, so it turns white with it below.
    vips_embed(mask, &framed, 40, 40, width, height, nullptr);
    g_object_unref(mask);
    std::size_t size = 0;
    // One byte for each pixel, as there is one band. The buffer belongs to the caller and is
    // released with g_free.
    auto* bytes = static_cast<unsigned char*>(vips_image_write_to_memory(framed, &size));
    g_object_unref(framed);
    Bitmap bitmap{width, height, {}};
    // Turned round and tripled: a letter's 255 becomes 0, 0, 0 and the background's 0 becomes 255,
    // 255, 255.
    for (std::size_t i = 0; i < size; ++i) bitmap.rgb.insert(bitmap.rgb.end(), 3, static_cast<std::uint8_t>(255 - bytes[i]));
    g_free(bytes);
    return bitmap;
}

// Saved as PNG or JPEG (libvips' default quality), by the path's extension.
void writeImage(const Bitmap& bitmap, const std::string& path) {
    startVips();
    // Reads the bitmap's bytes in place, so they must stay until the file is written.
    VipsImage* image = vips_image_new_from_memory(bitmap.rgb.data(), bitmap.rgb.size(), bitmap.width, bitmap.height,
                                                  3, VIPS_FORMAT_UCHAR);
    const int saved = vips_image_write_to_file(image, path.c_str(), nullptr);
    g_object_unref(image);
    if (saved != 0) throw std::runtime_error(vips_error_buffer());
}

// A photo-like scene: a gradient from one colour to another down the frame,
// a few soft-edged ellipses of other colours, and grain.
Bitmap scene(unsigned seed) {
    constexpr int kWidth = 240, kHeight = 180;
    // The same seed has to give the same picture, since the tests draw a scene again to edit it.
    // The standard fixes this generator's numbers but not those of its distributions, so plain
    // remainders are used.
    std::mt19937 random(seed);
    auto colour = [&] { return std::array<double, 3>{double(random() % 256), double(random() % 256), double(random() % 256)}; };
    const std::array<double, 3> top = colour(), bottom = colour();
    struct Ellipse {
        double x, y, rx, ry;
        std::array<double, 3> rgb;
    };
    std::vector<Ellipse> ellipses;
    // Radii run from 15 to 64 across and from 15 to 54 down. A centre near the border leaves part
    // of its ellipse outside the frame.
    for (int i = 0; i < 5; ++i)
        ellipses.push_back({double(random() % kWidth), double(random() % kHeight), 15.0 + random() % 50,
                            15.0 + random() % 40, colour()});
    Bitmap bitmap{kWidth, kHeight, std::vector<std::uint8_t>(std::size_t{kWidth} * kHeight * 3)};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::array<double, 3> rgb;
            for (int c = 0; c < 3; ++c) rgb[c] = top[c] + (bottom[c] - top[c]) * y / kHeight;
            for (const Ellipse& e : ellipses) {
                // The distance from the centre in radii: 0 in the middle and 1 on the outline,
                // whatever the ellipse's shape.
                const double d = std::hypot((x - e.x) / e.rx, (y - e.y) / e.ry);
                // The soft edge: full cover up to 0.85, half at the outline, (1.15 − 1) / 0.3 =
                // 0.5, and none from 1.15 on.
                const double cover = std::clamp((1.15 - d) / 0.3, 0.0, 1.0);
                // Moves the colour towards the ellipse's by its cover, so later ellipses lie over
                // earlier ones.
                for (int c = 0; c < 3; ++c) rgb[c] += (e.rgb[c] - rgb[c]) * cover;
            }
            // Grain adds −6 to 6 to each channel by itself. The clamp comes before the conversion,
            // because a value outside 0 to 255 doesn't fit a byte.
            for (int c = 0; c < 3; ++c)
                bitmap.rgb[(std::size_t(y) * kWidth + x) * 3 + c] =
                    static_cast<std::uint8_t>(std::clamp(rgb[c] + double(random() % 13) - 6, 0.0, 255.0));
        }
    return bitmap;
}

Bitmap brightened(Bitmap bitmap, double factor) {
    // Capped before it becomes a byte: at a factor of 1.08, 100 turns into 108, and 240 into
    // 259.2, which is held at 255.
    for (std::uint8_t& value : bitmap.rgb) value = static_cast<std::uint8_t>(std::min(255.0, std::round(value * factor)));
    return bitmap;
}

// A tenth off every side.
Bitmap cropped(const Bitmap& bitmap) {
    // Whole pixels, rounded down: a scene of 240 × 180 loses 24 and 18 on each side and keeps 192
    // × 144.
    const int left = bitmap.width / 10, top = bitmap.height / 10;
    Bitmap result{bitmap.width - 2 * left, bitmap.height - 2 * top, {}};
    for (int y = top; y < top + result.height; ++y) {
        // The first kept pixel of the row. For a scene's first kept row this is (18 × 240 + 24) ×
        // 3 = 13032 bytes in.
        const auto row = bitmap.rgb.begin() + (std::ptrdiff_t(y) * bitmap.width + left) * 3;
        result.rgb.insert(result.rgb.end(), row, row + std::ptrdiff_t(result.width) * 3);
    }
    return result;
}

float cosine(const std::vector<float>& a, const std::vector<float>& b) {
    // Dividing by both lengths leaves just the angle, 1 for the same direction. Neither vector may
    // be all zeros.
    return VectorMath::dot(a, b) / (VectorMath::norm(a) * VectorMath::norm(b));
}

// A one-page PDF: the words as text, or (imageOnly) as a picture of them.
void writeWordsPDF(const std::string& path, bool imageOnly) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 600, 300);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    if (imageOnly) {
        const Bitmap bitmap = wordsBitmap(kWords, 150);
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height);
        auto* data = cairo_image_surface_get_data(picture);
        // cairo may pad its rows, so they are stepped by this number of bytes and not by the
        // width.
        const int stride = cairo_image_surface_get_stride(picture);
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x) {
                // The words are drawn in greys, so the first of the three equal bytes stands for
                // all.
                const std::uint8_t grey = bitmap.rgb[(static_cast<std::size_t>(y) * bitmap.width + x) * 3];
                reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = 0xff000000u | grey << 16 | grey << 8 | grey;
            }
        // cairo must be told that the pixels were changed behind its back, or it may draw from
        // what it knew before.
        cairo_surface_mark_dirty(picture);
        cairo_set_source_surface(context, picture, 20, 20);
        // The page now holds a picture and no text, so its words can be found by recognition
        // alone.
        cairo_paint(context);
        cairo_surface_destroy(picture);
    } else {
        cairo_set_source_rgb(context, 0, 0, 0);
        cairo_select_font_face(context, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(context, 24);
        cairo_move_to(context, 20, 60);
        cairo_show_text(context, kWords);
    }
    cairo_show_page(context);
    cairo_destroy(context);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

// Gives each test its own tree and its own pool, so counts of started helpers begin at 0. The tree
// is declared first and therefore outlives the pool that reads from it.
class RealSignalsTest : public ::testing::Test {
protected:
    FixtureTree tree;
    HelperSignalSources sources{tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), 2};

    // Takes a name within the tree and gives the text the map would use for that file, or nothing
    // when there is none.
    std::optional<std::string> excerpt(const std::string& name, FileCategory category) {
        return ContentSnippet::extract(fileInfo(tree.path(name), category, 1000), sources);
    }
};

}  // namespace

TEST(DocumentTextTest, MarkupBecomesText) {
    struct Case {
        std::string xml;
        std::string text;
    };
    // Paragraph tags become a space at both their start and end, which is why two spaces stand
    // between "One" and "two"; run and text tags add none. Breaks and tabs give one space each.
    // Known entities and decimal or hexadecimal references are decoded, unknown names and a bare &
    // stay as written, and a tag cut off at the end is dropped.
    const Case cases[] = {
        {"<w:p><w:r><w:t>One</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>", " One  two "},
        {"<w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/><w:t>c</w:t>", "a b c"},
        {"<text:p>Fish &amp; chips &lt;3 &#233;t&#xE9; &quot;x&apos;</text:p>", " Fish & chips <3 été \"x' "},
        {"<text:p>a<text:line-break/>b<text:tab/>c</text:p>", " a b c "},
        {"<text:p>AT&amp;T &bogus; &#0; 5 & 6</text:p>", " AT&T &bogus;  5 & 6 "},  // a NUL reference adds nothing
        {"<w:t>cut <w:", "cut "},
    };
    for (const Case& c : cases) EXPECT_EQ(DocumentText::textOfXML(c.xml), c.text) << c.xml;
}

TEST(SignalProtocolTest, NewKindsRoundTrip) {
    auto image = PixelImage::make(2, 1, 8, std::vector<std::uint8_t>(8, 0x7f));
    // Recognition carries the picture inside the request, in place of a path.
    const MediaRequest recognize{5, MediaRequestKind::recognizeLines, "", 0, 0, image};
    const auto decoded = MediaHelperProtocol::decodeRequest(MediaHelperProtocol::encode(recognize).substr(4));
    ASSERT_TRUE(decoded && decoded->image);
    EXPECT_EQ(decoded->image->pixel(1, 0), 0x7f7f7f7fu);
    // A recognition request names no file; the others must.
    EXPECT_FALSE(MediaHelperProtocol::decodeRequest(
        MediaHelperProtocol::encode({5, MediaRequestKind::recognizeLines, "/x", 0, 0, image}).substr(4)));
    // Without a picture there is nothing to recognise, so the request is refused when it is
    // decoded.
    EXPECT_FALSE(MediaHelperProtocol::decodeRequest(
        MediaHelperProtocol::encode({5, MediaRequestKind::recognizeLines, "", 0, 0, nullptr}).substr(4)));
    EXPECT_FALSE(MediaHelperProtocol::decodeRequest(
        MediaHelperProtocol::encode({5, MediaRequestKind::pdfText, "", 0, 0, nullptr}).substr(4)));

    // The second text holds a NUL and is given its length of 2, so texts have to travel with their
    // lengths and can't end at the first zero. 0.5, 1 and 3 are exact in binary and may be
    // compared for equality.
    const MediaAnswer texts{9, MediaAnswerStatus::texts, 3, nullptr, {{"first line", 0.5}, {std::string("\0b", 2), 1}}};
    const auto answer = MediaHelperProtocol::decodeAnswer(MediaHelperProtocol::encode(texts).substr(4));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->texts, texts.texts);
    EXPECT_EQ(answer->seconds, 3);
    const std::string body = MediaHelperProtocol::encode(texts).substr(4);
    EXPECT_FALSE(MediaHelperProtocol::decodeAnswer(body.substr(0, body.size() - 1)));
}

TEST(HelperSignalSourcesTest, BitmapsConvertBothWays) {
    const Bitmap bitmap{2, 1, {10, 20, 30, 250, 128, 0}};
    const PixelImagePointer image = HelperSignalSources::pixelImage(bitmap);
    ASSERT_TRUE(image);
    // 10, 20 and 30 are 0x0a, 0x14 and 0x1e, under a full alpha of 0xff.
    EXPECT_EQ(image->pixel(0, 0), 0xff0a141eu);
    EXPECT_EQ(HelperSignalSources::bitmap(image), bitmap);
    // Half-transparent black (premultiplied) lies on white as mid grey.
    const auto grey = HelperSignalSources::bitmap(PixelImage::make(1, 1, 4, {0, 0, 0, 0x80}));
    // An alpha of 0x80 is 128, so white shows through with 255 − 128 = 127 in each channel, and
    // black adds nothing.
    EXPECT_EQ(grey->rgb, (std::vector<std::uint8_t>{127, 127, 127}));
    // 5000 × 1 × 3 is just the 15000 bytes given, so it is the width that is refused.
    EXPECT_FALSE(HelperSignalSources::pixelImage(Bitmap{5000, 1, std::vector<std::uint8_t>(15000)}));
    // 2 × 2 pixels need 12 bytes and there are 3.
    EXPECT_FALSE(HelperSignalSources::pixelImage(Bitmap{2, 2, {1, 2, 3}}));
}

TEST(HelperSignalSourcesTest, BrokenHelpersCostOnlyTheirAnswer) {
    // A pool of one, so each broken helper has to make room before the next request can be served.
    HelperSignalSources sources(tesselwick::testing::besideThisProgram(FAKE_MEDIA_HELPER_PATH), 1);
    EXPECT_EQ(sources.thumbnail("crash", 100), std::nullopt);
    EXPECT_EQ(sources.thumbnail("garbage", 100), std::nullopt);
    const std::optional<Bitmap> fine = sources.thumbnail("/fine.jpg", 100);
    ASSERT_TRUE(fine);
    // The fake image is two opaque white pixels, which make six bytes of 255.
    EXPECT_EQ(fine->rgb, (std::vector<std::uint8_t>(6, 255)));
    // One helper each for "crash" and "garbage", and a third that answered.
    EXPECT_EQ(sources.helpersStarted(), 3u);
    EXPECT_TRUE(sources.thumbnail("/again.jpg", 100));
    EXPECT_EQ(sources.helpersStarted(), 3u);  // a healthy helper is kept
    // A kept helper that ends at the next request is replaced without losing it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(sources.thumbnail("last", 100)) << i;
        // This is the request at which the kept helper ends without answering. It must be sent
        // once more to a new helper, and the caller sees just the image.
        EXPECT_TRUE(sources.thumbnail("/after.jpg", 100)) << i;
    }
    // The last argument is the time allowed for an answer, kept small because "hang" uses all of
    // it.
    HelperSignalSources impatient(tesselwick::testing::besideThisProgram(FAKE_MEDIA_HELPER_PATH), 1, 0.2);
    EXPECT_EQ(impatient.thumbnail("hang", 100), std::nullopt);  // killed at its timeout
    HelperSignalSources missing("/nonexistent/helper", 1);
    // A program that can't be started gives no text and throws nothing.
    EXPECT_EQ(missing.documentText("/a.docx"), std::nullopt);
}

TEST(HelperSignalSourcesTest, IdleHelpersEndAndAreStartedAgainWhenNeeded) {
    // The last two arguments are the time allowed for an answer and the time a helper may idle.
    // The second is tiny so the test soon sees the helper go.
    HelperSignalSources sources(tesselwick::testing::besideThisProgram(FAKE_MEDIA_HELPER_PATH), 2, 120, 0.05);
    EXPECT_TRUE(sources.thumbnail("/a.jpg", 100));
    EXPECT_EQ(sources.helpersRunning(), 1u);
    // Ended on the pool's own thread; the limit only guards against a hang.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sources.helpersRunning() > 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(sources.helpersRunning(), 0u);
    EXPECT_TRUE(sources.thumbnail("/b.jpg", 100));
    // The first helper had ended, so the second thumbnail had to start another.
    EXPECT_EQ(sources.helpersStarted(), 2u);
}

namespace {

// Opens the FIFO for writing once its reader has opened it, and closes it.
bool releaseReader(const std::string& fifo) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a guard against a hang
    for (;;) {
        // Without blocking, this open fails with ENXIO as long as nobody has the FIFO open for
        // reading, so the loop can try again and still keep to its limit.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        // Opening and closing is enough: the reader's next read finds the end of the file, and the
        // fake helper then answers.
        if (fd >= 0) return ::close(fd) == 0;
        // Any other error won't mend itself by waiting, so it ends the loop at once.
        if (errno != ENXIO || std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

// Calls one after another take the helper that answered last, so the others
// idle on until they end: a slow trickle of requests keeps one helper, not all.
TEST(HelperSignalSourcesTest, EachCallTakesTheMostRecentlyIdleHelper) {
    FixtureTree tree;
    HelperSignalSources sources(tesselwick::testing::besideThisProgram(FAKE_MEDIA_HELPER_PATH), 2);
    // Two requests held at once, so two helpers run.
    const std::string first = tree.fifo("first"), second = tree.fifo("second");
    std::thread one([&] { EXPECT_TRUE(sources.thumbnail("wait:" + first, 10)); });
    std::thread two([&] { EXPECT_TRUE(sources.thumbnail("wait:" + second, 10)); });
    const bool bothHeld = releaseReader(first) && releaseReader(second);
    // Both threads are joined before the checks below, which may leave the test early: destroying
    // a thread that can still be joined would end the whole program.
    one.join();
    two.join();
    ASSERT_TRUE(bothHeld);
    ASSERT_EQ(sources.helpersStarted(), 2u);

    // The fake helper doesn't look at the picture, so the smallest valid one will do.
    const Bitmap dot{1, 1, {0, 0, 0}};
    std::vector<std::string> servedBy;
    for (int call = 0; call < 4; ++call) {
        const auto lines = sources.recognizeLines(dot);
        ASSERT_TRUE(lines && lines->size() == 1u);
        // The text is the process id of the helper that answered.
        servedBy.push_back(lines->front().text);
    }
    EXPECT_EQ(std::count(servedBy.begin(), servedBy.end(), servedBy.front()), 4) << ::testing::PrintToString(servedBy);
    EXPECT_EQ(sources.helpersStarted(), 2u);
}

TEST(HelperSignalSourcesTest, AHelperThatCannotGetAThreadCostsOnlyItsAnswer) {
    HelperSignalSources sources(tesselwick::testing::besideThisProgram(FAKE_MEDIA_HELPER_PATH), 1);
    // Sets the switch back in its destructor, so a failed assertion that leaves the test early
    // doesn't keep later tests from starting threads.
    struct NoThreads {
        NoThreads() { SpawningThread::failForTesting(true); }
        ~NoThreads() { SpawningThread::failForTesting(false); }
    };
    {
        NoThreads noThreads;
        // Declared outside the assertion so that its value can be checked after the call is known
        // not to have thrown.
        std::optional<Bitmap> failed;
        ASSERT_NO_THROW(failed = sources.thumbnail("/a.jpg", 100));
        EXPECT_EQ(failed, std::nullopt);
    }
    EXPECT_TRUE(sources.thumbnail("/b.jpg", 100));  // the one slot is free again
    EXPECT_EQ(sources.helpersRunning(), 1u);
}

// Files are read from the threads of parallel loops, which end with their
// loop: the helper a thread started must outlive it.
TEST_F(RealSignalsTest, AHelperOutlivesTheThreadThatStartedIt) {
    writeImage(wordsBitmap(kWords, 200), tree.path("words.png"));
    // Joined on the same line, so the thread that had the helper started is gone before the next
    // request.
    std::thread([&] { EXPECT_TRUE(sources.thumbnail(tree.path("words.png"), 100)); }).join();
    // Leaves time for a helper bound to that thread to end. On Linux a parent-death signal, for
    // one, is sent when the creating thread ends, not the whole process.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(sources.thumbnail(tree.path("words.png"), 100));
    EXPECT_EQ(sources.helpersStarted(), 1u) << "the helper ended with its thread";
}

TEST_F(RealSignalsTest, ImagesAreReadUprightAndTheirWordsRecognised) {
    writeImage(wordsBitmap(kWords, 200), tree.path("words.png"));
    const std::optional<std::string> text = excerpt("words.png", FileCategory::image);
    ASSERT_TRUE(text);
    // One whole word is enough, since recognition may misread a character elsewhere.
    EXPECT_NE(text->find("invoice"), std::string::npos) << *text;

    // Stored 400 × 200 and turned upright to 200 × 400, it comes out at 50 × 100 in a box of 100.
    writeHalvesJPEG(tree.path("turned.jpg"), 400, 200, 6);
    const std::optional<Bitmap> upright = sources.thumbnail(tree.path("turned.jpg"), 100);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->width, 50);
    EXPECT_EQ(upright->height, 100);
    // The first byte is the red of the top left pixel and the last byte the blue of the bottom
    // right one. The limit of 200 allows for JPEG's small shifts.
    EXPECT_GT(upright->rgb[0], 200);  // red on top
    EXPECT_GT(upright->rgb.back(), 200);  // blue at the bottom
    const auto print = ImageFeatures::featurePrint(tree.path("turned.jpg"), 360, sources);
    ASSERT_TRUE(print);
    // Compared without a tolerance: reading the same file twice must give equal numbers.
    EXPECT_EQ(print, ImageFeatures::featurePrint(tree.path("turned.jpg"), 360, sources));  // same bits
}

// A photo brightened, saved again as JPEG, cropped, or all three, read back
// through the helper, still finds its own original first among scenes alike
// in make.
TEST_F(RealSignalsTest, AnEditedPhotoRanksItsOriginalFirst) {
    constexpr unsigned kScenes = 6;
    std::vector<std::vector<float>> originals;
    for (unsigned n = 0; n < kScenes; ++n) {
        const std::string path = tree.path("scene" + std::to_string(n) + ".png");
        writeImage(scene(n), path);
        // A failed print becomes an empty vector, which the check of its size then reports.
        originals.push_back(ImageFeatures::featurePrint(path, 360, sources).value_or(std::vector<float>{}));
        ASSERT_EQ(originals.back().size(), 768u);
    }
    // Each row switches the edits on one by one, and its extension decides whether the result is
    // saved without loss or as JPEG. The name is there for the failure message.
    const struct {
        const char* name;
        bool brighter, crop;
        const char* extension;
    } edits[] = {
        {"brightened 8 %", true, false, ".png"},
        {"re-encoded", false, false, ".jpg"},
        {"cropped", false, true, ".png"},
        {"brightened, re-encoded and cropped", true, true, ".jpg"},
    };
    for (const auto& edit : edits) {
        for (unsigned n = 0; n < kScenes; ++n) {
            // Drawn anew from its seed, so the edit starts from the same pixels as the saved
            // original.
            Bitmap edited = edit.brighter ? brightened(scene(n), 1.08) : scene(n);
            if (edit.crop) edited = cropped(edited);
            const std::string path = tree.path("edited" + std::to_string(n) + edit.extension);
            // PNG edits of the same scene share a name, but each is read before the next one
            // overwrites it.
            writeImage(edited, path);
            const std::optional<std::vector<float>> print = ImageFeatures::featurePrint(path, 360, sources);
            ASSERT_TRUE(print);
            std::vector<float> scores;
            for (const std::vector<float>& original : originals) scores.push_back(cosine(*print, original));
            // The position of the highest score, which is also the number of the scene, since the
            // originals were stored in that order.
            const auto best = std::max_element(scores.begin(), scores.end()) - scores.begin();
            EXPECT_EQ(best, std::ptrdiff_t(n)) << edit.name << ": " << ::testing::PrintToString(scores);
        }
    }
}

TEST_F(RealSignalsTest, PDFTextAndTheRecognitionFallback) {
    writeWordsPDF(tree.path("text.pdf"), false);
    // Real text must come out exactly as drawn, with no recognition involved.
    EXPECT_EQ(excerpt("text.pdf", FileCategory::pdf), kWords);
    writeWordsPDF(tree.path("scan.pdf"), true);
    EXPECT_EQ(sources.pdfText(tree.path("scan.pdf"))->pageCount, 1);
    // The scanned page holds no text of its own, so its words come from recognising the drawn
    // page.
    const std::optional<std::string> scanned = excerpt("scan.pdf", FileCategory::pdf);
    ASSERT_TRUE(scanned);
    EXPECT_NE(scanned->find("invoice"), std::string::npos) << *scanned;
    writeTwoPagePDF(tree.path("two.pdf"));
    EXPECT_EQ(sources.pdfText(tree.path("two.pdf"))->pageCount, 2);
}

TEST_F(RealSignalsTest, WordProcessingDocuments) {
    writeZip(tree.path("letter.docx"),
             {{"[Content_Types].xml", "<Types/>"},
              {"word/document.xml", "<w:document><w:body><w:p><w:r><w:t>Dear</w:t></w:r></w:p>"
                                    "<w:p><w:r><w:t>Ms &amp; Mr Smith</w:t></w:r></w:p></w:body></w:document>"}});
    // The two paragraphs come out with a single space between them and none at the ends, though
    // the markup step alone would leave more.
    EXPECT_EQ(excerpt("letter.docx", FileCategory::document), "Dear Ms & Mr Smith");
    writeZip(tree.path("notes.odt"), {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                      {"content.xml", "<office:text><text:h>Notes</text:h><text:p>caf&#233;"
                                                      "<text:tab/>open</text:p></office:text>"}});
    // The heading and the paragraph are joined by one space, the tab becomes another, and the
    // numeric reference is decoded.
    EXPECT_EQ(excerpt("notes.odt", FileCategory::document), "Notes café open");
}

TEST_F(RealSignalsTest, InflationIsCappedAndReadingStopsEarly) {
    // Megabytes of markup packed into a few kilobytes, with words only at the end.
    std::string bomb = "<w:p><w:t>start</w:t></w:p>";
    // 8 × 1048576 spaces. Deflate shrinks them about a thousandfold to some 8 KB, so a hundred
    // times the file's size is well under one megabyte and far short of the words at the end.
    bomb.append(8u << 20, ' ');
    bomb += "<w:t>hidden</w:t>";
    writeZip(tree.path("bomb.docx"), {{"word/document.xml", bomb}});
    const std::optional<std::string> text = sources.documentText(tree.path("bomb.docx"));
    ASSERT_TRUE(text);
    EXPECT_EQ(ContentSnippet::clean(*text), "start");  // the tail past 100 × the file size is never inflated

    std::string many = "<w:p>";
    for (int i = 0; i < 20000; ++i) many += "<w:t>word" + std::to_string(i) + "</w:t><w:tab/>";
    writeZip(tree.path("long.docx"), {{"word/document.xml", many}});
    const std::optional<std::string> longText = sources.documentText(tree.path("long.docx"));
    ASSERT_TRUE(longText);
    EXPECT_GT(longText->size(), 1200u);
    EXPECT_LT(longText->size(), 200000u);  // stopped well before the end
    // This is the last word written, so its absence shows that reading stopped before the end.
    EXPECT_EQ(longText->find("word19999"), std::string::npos);
}

TEST_F(RealSignalsTest, BrokenFilesGiveNone) {
    for (const char* name : {"broken.pdf", "broken.docx", "broken.jpg", "broken.odt"}) {
        // Plain text under each name, so the extension picks a reader that then can't make sense
        // of the contents.
        std::ofstream(tree.path(name)) << "this is not what the name says";
    }
    EXPECT_EQ(excerpt("broken.pdf", FileCategory::pdf), std::nullopt);
    EXPECT_EQ(excerpt("broken.docx", FileCategory::document), std::nullopt);
    EXPECT_EQ(excerpt("broken.odt", FileCategory::document), std::nullopt);
    EXPECT_EQ(excerpt("broken.jpg", FileCategory::image), std::nullopt);
    EXPECT_EQ(sources.thumbnail(tree.path("broken.jpg"), 360), std::nullopt);
    EXPECT_EQ(sources.thumbnail(tree.path("missing.jpg"), 360), std::nullopt);
    // The requests run one after another, so a helper that had died on one of these files would
    // show here as a second start.
    EXPECT_EQ(sources.helpersStarted(), 1u);  // none of them took a helper down
}
