/*
 * Picks a decoder from a file's extension and runs it to get a thumbnail or a video's duration.
 * The contents play no part in the choice, so a misnamed file reaches a decoder that may not be
 * able to read it, which gives none.
 */
#include "Platform/Media/MediaDecoders.h"

#include <algorithm>

#include "Files/FileInfo.h"
#include "Platform/Media/ImageThumbnail.h"
#include "Platform/Media/PDFThumbnail.h"
#include "Platform/Media/RegularFile.h"
#include "Platform/Media/VideoDecoder.h"
#include "Platform/TypeIdentifiers.h"

namespace tesselwick::MediaDecoders {

// The first match wins, so a type conforming to several goes to the earliest test.
Generator generatorFor(const std::string& path) {
    const ContentType& type = TypeIdentifiers::forFile(pathExtension(path));
    if (type.conforms("com.adobe.pdf")) return Generator::pdf;
    if (type.conforms("public.image")) return Generator::image;
    if (type.conforms("public.movie")) return Generator::video;
    return Generator::none;
}

double thumbnailTime(std::optional<double> duration) {
    // 10 s gives 1, 1.2 s gives 0.6, and an unknown duration gives the first frame's time, 0.
    return duration ? std::min(1.0, *duration / 2) : 0;
}

PixelImagePointer thumbnail(const std::string& path, int box) {
    const Generator generator = generatorFor(path);
    if (generator == Generator::none) return nullptr;
    RegularFile file = RegularFile::open(path);
    if (!file.isOpen()) return nullptr;
    switch (generator) {
        case Generator::image: return imageThumbnail(file.fd(), box);
        case Generator::pdf: return pdfThumbnail(file.fd(), box);
        case Generator::video: {
            // The decoder takes over the open file, so `file` must not be used after this.
            auto decoder = VideoDecoder::open(std::move(file));
            if (!decoder) return nullptr;
            return decoder->frame(thumbnailTime(decoder->duration()), box);
        }
        case Generator::none: break;
    }
    return nullptr;
}

std::optional<double> duration(const std::string& path) {
    // Other types are turned away before anything is opened.
    if (generatorFor(path) != Generator::video) return std::nullopt;
    auto decoder = VideoDecoder::open(path);
    return decoder ? decoder->duration() : std::nullopt;
}

}  // namespace tesselwick::MediaDecoders
