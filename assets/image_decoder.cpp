#include "assets/image_decoder.h"

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <iterator>

#include "assets/byte_reader.h"
#include "assets/raw_texture.h"
#include "platform/host/png_file.h"

namespace Taleweave::App {

bool IsJpeg(std::span<const std::uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool IsPngSignature(std::span<const std::uint8_t> data) {
    return data.size() >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

bool GetResolution(std::span<const std::uint8_t> data, int& width, int& height) {
    width = 0;
    height = 0;
    const std::uint64_t length = data.size();
    if (length < 24) return false;
    auto u16 = [&](std::uint64_t at) { return ByteReader::PeekBE(data, at, 2); };
    if (IsJpeg(data)) {
        const std::uint64_t segment = u16(4);
        if (segment == 0) return false;
        for (std::uint64_t pos = segment + 4; pos < length - 8;) {
            const std::uint64_t len = u16(pos + 2);
            if (len == 0) return false;
            if ((data[static_cast<std::size_t>(pos + 1)] & 0xFC) == 0xC0) {
                width = static_cast<int>(u16(pos + 7));
                height = static_cast<int>(u16(pos + 5));
                return true;
            }
            pos += len + 2;
        }
        return false;
    }
    if (IsPngSignature(data)) {
        if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return false;
        width = static_cast<int>(ByteReader::PeekBE(data, 16, 4));
        height = static_cast<int>(ByteReader::PeekBE(data, 20, 4));
        return true;
    }
    return false;
}

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings are not logged; data that ends before the picture does fails the decode.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->truncated = true;
}

// One decompressor per thread, made on first use and reset after every picture (as the
// library's own one-call decoder keeps its handle), so a picture does not pay for setting up
// the decoder's memory pools.
struct JpegDecoder {
    jpeg_decompress_struct info{};
    JpegError error{};
    bool created = false;
    ~JpegDecoder() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

JpegDecoder& ThreadDecoder() {
    thread_local JpegDecoder decoder;
    return decoder;
}

// Everything the decoder touches between setjmp and longjmp lives here or in the thread's
// decoder, outside the frame that calls setjmp, so no local with a destructor is skipped by
// the jump.
struct JpegJob {
    JpegDecoder* decoder = nullptr;
    bool fromBottom = false;  // rows into `raw`, bottom first; else into `image`, top first
    Platform::PixelImage image;
    RawTexture raw;
    std::string failure;
};

bool RunJpeg(JpegJob& job, std::span<const std::uint8_t> data) {
    job.decoder = &ThreadDecoder();
    if (setjmp(job.decoder->error.jump) != 0) {
        job.failure = std::string("the JPEG data cannot be decoded: ") + job.decoder->error.message;
        if (job.decoder->created) jpeg_abort_decompress(&job.decoder->info);
        return false;
    }
    JpegDecoder& decoder = *job.decoder;
    jpeg_decompress_struct& info = decoder.info;
    if (!decoder.created) {
        info.err = jpeg_std_error(&decoder.error.manager);
        decoder.error.manager.error_exit = OnJpegError;
        decoder.error.manager.emit_message = OnJpegMessage;
        jpeg_create_decompress(&info);
        decoder.created = true;
    }
    decoder.error.truncated = false;
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    if (!TextureSizeAllowed(info.image_width, info.image_height)) {
        job.failure = "the JPEG picture size is out of range";
        jpeg_abort_decompress(&info);
        return false;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        job.failure = "CMYK JPEG pictures are not supported";
        jpeg_abort_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    // The picture's buffer is taken before the decoder's working memory, so that the heap hands
    // the same memory back picture after picture instead of fresh pages.
    jpeg_calc_output_dimensions(&info);
    const std::size_t width = info.output_width;
    const std::size_t height = info.output_height;
    const std::size_t stride = width * 4;
    // Every row is written below (a cut-short file fails), so the buffer is not cleared.
    std::uint8_t* pixels = nullptr;
    if (job.fromBottom) {
        job.raw.data.resize(stride * height);
        pixels = job.raw.data.data();
    } else {
        job.image.rgba.resize(stride * height);
        pixels = job.image.rgba.data();
    }
    jpeg_start_decompress(&info);
    // Each scanline goes straight to the row it belongs in, a few rows a call.
    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height) {
        const std::size_t first = info.output_scanline;
        const std::size_t count = std::min<std::size_t>(std::size(rows), height - first);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t y = first + i;
            rows[i] = pixels + (job.fromBottom ? height - 1 - y : y) * stride;
        }
        jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_decompress(&info);  // leaves the decompressor ready for the next picture
    if (decoder.error.truncated) {
        job.failure = "the JPEG data ends before the picture";
        return false;
    }
    if (job.fromBottom) {
        job.raw.width = static_cast<int>(width);
        job.raw.height = static_cast<int>(height);
        job.raw.format = Platform::PixelFormat::Rgba32;
        job.raw.mipChain = false;
    } else {
        job.image.width = static_cast<int>(width);
        job.image.height = static_cast<int>(height);
    }
    return true;
}

}  // namespace

Common::Result<Platform::PixelImage> DecodeJpeg(std::span<const std::uint8_t> data) {
    if (!IsJpeg(data)) return Common::Fail("the data is no JPEG");
    JpegJob job;
    if (!RunJpeg(job, data)) return Common::Fail(std::move(job.failure));
    return std::move(job.image);
}

Common::Result<RawTexture> DecodeJpegRaw(std::span<const std::uint8_t> data) {
    if (!IsJpeg(data)) return Common::Fail("the data is no JPEG");
    JpegJob job;
    job.fromBottom = true;
    if (!RunJpeg(job, data)) return Common::Fail(std::move(job.failure));
    return std::move(job.raw);
}

Common::Result<Platform::PixelImage> DecodeImage(std::span<const std::uint8_t> data) {
    if (IsJpeg(data)) return DecodeJpeg(data);
    if (!Platform::IsPng(data)) return Common::Fail("the data is no JPEG or PNG picture");
    return Platform::DecodePng(data);
}

}  // namespace Taleweave::App
