#include "Platform/Compression.h"

#include <zstd.h>

#include <memory>

namespace tesselwick {

namespace {

struct DStreamDeleter {
    void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};

struct CCtxDeleter {
    void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};

// One context a thread, kept: a fresh one clears its tables, which costs more
// than packing a few kilobytes.
ZSTD_CCtx* threadContext() {
    thread_local std::unique_ptr<ZSTD_CCtx, CCtxDeleter> context(ZSTD_createCCtx());
    return context.get();
}

}  // namespace

bool Compression::isFrame(std::string_view bytes) {
    static constexpr unsigned char kMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};  // ZSTD_MAGICNUMBER, little-endian
    if (bytes.size() < sizeof kMagic) return false;
    for (std::size_t i = 0; i < sizeof kMagic; ++i) {
        if (static_cast<unsigned char>(bytes[i]) != kMagic[i]) return false;
    }
    return true;
}

std::optional<std::string> Compression::compress(std::string_view bytes) const {
    ZSTD_CCtx* context = threadContext();
    if (!context) return std::nullopt;
    // The checksum lets a damaged blob fail to read instead of decoding to other bytes.
    if (ZSTD_isError(ZSTD_CCtx_reset(context, ZSTD_reset_session_and_parameters)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kLevel)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1))) {
        return std::nullopt;
    }
    std::string output(ZSTD_compressBound(bytes.size()), '\0');
    std::size_t written = ZSTD_compress2(context, output.data(), output.size(), bytes.data(), bytes.size());
    if (ZSTD_isError(written)) return std::nullopt;
    output.resize(written);
    return output;
}

std::optional<std::string> Compression::decompress(std::string_view bytes) const {
    if (!isFrame(bytes)) return std::nullopt;
    std::unique_ptr<ZSTD_DStream, DStreamDeleter> stream(ZSTD_createDStream());
    if (!stream || ZSTD_isError(ZSTD_initDStream(stream.get()))) return std::nullopt;

    // The declared size, when present, only sizes the first allocation; the cap
    // is enforced on what is actually produced.
    std::string output;
    unsigned long long declared = ZSTD_getFrameContentSize(bytes.data(), bytes.size());
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR) {
        if (declared > maxOutputBytes_) return std::nullopt;
        output.reserve(static_cast<std::size_t>(declared));
    }

    std::string chunk(ZSTD_DStreamOutSize(), '\0');
    ZSTD_inBuffer in{bytes.data(), bytes.size(), 0};
    while (true) {
        ZSTD_outBuffer out{chunk.data(), chunk.size(), 0};
        std::size_t inputBefore = in.pos;
        std::size_t remaining = ZSTD_decompressStream(stream.get(), &out, &in);
        if (ZSTD_isError(remaining)) return std::nullopt;
        if (out.pos > maxOutputBytes_ - output.size()) return std::nullopt;
        output.append(chunk.data(), out.pos);
        bool inputUsed = in.pos == in.size;
        if (remaining == 0 && inputUsed) break;
        // With all input read and room left over, the frame was cut short.
        if (inputUsed && out.pos < out.size) return std::nullopt;
        if (in.pos == inputBefore && out.pos == 0) return std::nullopt;  // no progress
    }
    return output;
}

}  // namespace tesselwick
