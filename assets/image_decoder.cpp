#include "assets/image_decoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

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

// Everything the decoder touches between setjmp and longjmp lives here, outside the frame
// that calls setjmp, so no local with a destructor is skipped by the jump.
struct JpegJob {
    jpeg_decompress_struct info{};
    JpegError error{};
    Platform::PixelImage image;
    std::string failure;
};

bool RunJpeg(JpegJob& job, std::span<const std::uint8_t> data) {
    job.info.err = jpeg_std_error(&job.error.manager);
    job.error.manager.error_exit = OnJpegError;
    job.error.manager.emit_message = OnJpegMessage;
    if (setjmp(job.error.jump) != 0) {
        job.failure = std::string("the JPEG data cannot be decoded: ") + job.error.message;
        jpeg_destroy_decompress(&job.info);
        return false;
    }
    jpeg_create_decompress(&job.info);
    jpeg_mem_src(&job.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&job.info, TRUE);
    if (!TextureSizeAllowed(job.info.image_width, job.info.image_height)) {
        job.failure = "the JPEG picture size is out of range";
        jpeg_destroy_decompress(&job.info);
        return false;
    }
    if (job.info.jpeg_color_space == JCS_CMYK || job.info.jpeg_color_space == JCS_YCCK) {
        job.failure = "CMYK JPEG pictures are not supported";
        jpeg_destroy_decompress(&job.info);
        return false;
    }
    job.info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&job.info);
    job.image.width = static_cast<int>(job.info.output_width);
    job.image.height = static_cast<int>(job.info.output_height);
    job.image.rgba.assign(static_cast<std::size_t>(job.image.width) * static_cast<std::size_t>(job.image.height) * 4, 0);
    while (job.info.output_scanline < job.info.output_height) {
        JSAMPROW row = job.image.rgba.data() + static_cast<std::size_t>(job.info.output_scanline) * job.image.width * 4;
        jpeg_read_scanlines(&job.info, &row, 1);
    }
    jpeg_finish_decompress(&job.info);
    jpeg_destroy_decompress(&job.info);
    if (job.error.truncated) {
        job.failure = "the JPEG data ends before the picture";
        return false;
    }
    return true;
}

}  // namespace

std::string DecodeJpeg(std::span<const std::uint8_t> data, Platform::PixelImage& out) {
    if (!IsJpeg(data)) return "the data is no JPEG";
    JpegJob job;
    if (!RunJpeg(job, data)) return job.failure;
    out = std::move(job.image);
    return {};
}

std::string DecodeImage(std::span<const std::uint8_t> data, Platform::PixelImage& out) {
    if (IsJpeg(data)) return DecodeJpeg(data, out);
    if (Platform::IsPng(data)) return Platform::DecodePng(data, out);
    return "the data is no JPEG or PNG picture";
}

}  // namespace Taleweave::App
