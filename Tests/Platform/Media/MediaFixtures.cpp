/*
 * Makes the files the media tests read: zips with libarchive, PDFs with cairo, still images with
 * libvips and a clip by running ffmpeg. The image writers start libvips, lay the pixels out in
 * memory and hand them to save(), which tags the orientation and encodes by the path's extension.
 * The clip takes two runs of ffmpeg through run(), with a temporary file between them. The image,
 * clip and two-page PDF writers throw std::runtime_error when they fail, so a test doesn't go on
 * with a missing fixture.
 */
#include "Platform/Media/MediaFixtures.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <archive.h>
#include <archive_entry.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <vips/vips.h>

#include "Platform/Media/Vips.h"

// posix_spawnp takes the environment as an argument, and POSIX leaves it to the program to declare
// this variable.
extern char** environ;

namespace tesselwick::testing {

void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_open_filename(writer, path.c_str());
    for (const auto& [name, data] : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        // Size and type are part of the entry's header, so they are set before it is written, and
        // the data follows it.
        archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_write_header(writer, entry);
        archive_write_data(writer, data.data(), data.size());
        archive_entry_free(entry);
    }
    // Closing writes the zip's directory of entries, without which the archive can't be listed.
    archive_write_close(writer);
    archive_write_free(writer);
}

void writeTextPDF(const std::string& path, const std::vector<std::string>& pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 600, 300);
    cairo_t* context = cairo_create(surface);
    for (const std::string& text : pages) {
        cairo_set_source_rgb(context, 0, 0, 0);
        cairo_select_font_face(context, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(context, 20);
        // Text is placed by its baseline, so the letters stand above y = 60.
        cairo_move_to(context, 20, 60);
        cairo_show_text(context, text.c_str());
        cairo_show_page(context);
    }
    cairo_destroy(context);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

bool near(std::uint32_t pixel, std::uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        // Taken as signed numbers so the difference may be negative. For 0xffe61000 against opaque
        // red the channels differ by 0, 25, 16 and 0, which the default tolerance of 40 allows.
        int a = static_cast<int>(pixel >> shift & 0xff), b = static_cast<int>(expected >> shift & 0xff);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

namespace {

void save(VipsImage* memory, const std::string& path, int orientation) {
    VipsImage* image = nullptr;
    // Metadata goes on a private copy: operation results are shared through the cache.
    if (vips_copy(memory, &image, nullptr) != 0) throw std::runtime_error(vips_error_buffer());
    // An orientation of 0 leaves the image without the tag.
    if (orientation > 0) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
    const int saved = vips_image_write_to_file(image, path.c_str(), nullptr);
    g_object_unref(image);
    if (saved != 0) throw std::runtime_error(vips_error_buffer());
}

}  // namespace

void writeHalvesJPEG(const std::string& path, int width, int height, int orientation) {
    startVips();
    // Starts as zeros and green is not written below, so both halves are pure colours.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // An odd width gives the spare column to blue: of 5 columns, 0 and 1 are red and 2 to
            // 4 blue.
            pixel[0] = x < width / 2 ? 255 : 0;
            pixel[2] = x < width / 2 ? 0 : 255;
        }
    }
    // libvips reads these bytes in place without copying them, so `rgb` must live until the image
    // is saved and released.
    VipsImage* memory = vips_image_new_from_memory(rgb.data(), rgb.size(), width, height, 3, VIPS_FORMAT_UCHAR);
    save(memory, path, orientation);
    g_object_unref(memory);
}

void writeSolidPNG(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    startVips();
    std::vector<std::uint8_t> pixels;
    // `rgba` is repeated as it is for each pixel, so it must hold exactly four bytes to match the
    // four bands below.
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    VipsImage* memory = vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 4, VIPS_FORMAT_UCHAR);
    save(memory, path, 0);
    g_object_unref(memory);
}

void writeTwoPagePDF(const std::string& path) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 200, 100);
    cairo_t* context = cairo_create(surface);
    cairo_set_source_rgb(context, 0, 0, 0);
    cairo_rectangle(context, 0, 0, 20, 20);
    cairo_fill(context);
    cairo_show_page(context);
    cairo_set_source_rgb(context, 1, 0, 0);
    cairo_paint(context);
    cairo_show_page(context);
    cairo_destroy(context);
    cairo_surface_finish(surface);
    // Asked after the finish, which writes the rest of the file and may fail, and before the
    // surface is destroyed.
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) throw std::runtime_error("cairo could not write the PDF");
}

bool run(const std::vector<std::string>& argv) {
    std::vector<char*> arguments;
    for (const auto& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    // The spawned program finds the end of its arguments by this null pointer.
    arguments.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for the program. It returns an error number, not -1, so anything but 0 is a
    // failure.
    if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // A program ended by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void writeRotatedClip(const std::string& path) {
    // Two one-second colours are joined end to end, then widened from 160 to 320 pixels; the added
    // right half is blue.
    const std::string graph =
        "color=c=red:s=160x160:r=25:d=1[a];color=c=lime:s=160x160:r=25:d=1[b];"
        "[a][b]concat=n=2:v=1,pad=320:160:0:0:blue[v]";
    // Holds the encoded clip before the rotation. It is removed below whether or not both runs
    // succeed.
    const std::string plain = path + ".plain.mp4";
    // The rotation is only written when the stream is copied, not while encoding.
    const bool made =
        run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-filter_complex", graph, "-map", "[v]", "-c:v",
             "libx264", "-pix_fmt", "yuv420p", "-g", "25", plain}) &&
        run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", plain, "-c", "copy", "-metadata:s:v:0",
             "rotate=90", path});
    std::remove(plain.c_str());
    if (!made) throw std::runtime_error("ffmpeg could not make the clip");
}

}  // namespace tesselwick::testing
