// The picture readers' decode against the codec libraries' own decode, at 512, 1024, 2048 and
// 4096 pixels square:
//   webp:    WebPReader::DecodeRgba (rows bottom first, as the texture takes them) against
//            libwebp's WebPDecodeRGBA;
//   jpeg:    DecodeJpeg into a RawTexture (the same) against libjpeg-turbo's one-call decoder
//            tjDecompress2 into RGBA (TurboJPEG, loaded from libturbojpeg.so.0);
//   libjpeg: the same against libjpeg-turbo's libjpeg interface (libjpeg.so.62, the library the
//            readers link) driven as tjDecompress2 drives it;
//   png:     DecodePng (the picture as the texture loader's PNG path has it, rows from the top)
//            against libpng's simplified reader into a buffer that is not cleared first.
// Both sides decode the same bytes into a fresh buffer each time. Each iteration times one
// batch of ours and one of the library's, in alternating order, each after one untimed picture
// (so each side runs in its own steady state of the heap), in processor time of the thread (so
// that a busy machine's waits do not count); the figure is the median of the per-iteration
// ratios. The goal is 1.0 or less.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/image_decoder.h"
#include "assets/webp_reader.h"
#include "platform/host/png_file.h"

namespace Taleweave::App {
namespace {

// TurboJPEG's public decoding interface, as libturbojpeg.so.0 exports it.
using TjInit = void* (*)();
using TjDecompress2 = int (*)(void* handle, const unsigned char* jpeg, unsigned long size, unsigned char* out,
                              int width, int pitch, int height, int pixelFormat, int flags);
constexpr int kTjRgba = 7;

struct TurboJpeg {
    void* library = ::dlopen("libturbojpeg.so.0", RTLD_NOW);
    void* handle = nullptr;
    TjDecompress2 decompress = nullptr;
    TurboJpeg() {
        if (library == nullptr) return;
        auto init = reinterpret_cast<TjInit>(::dlsym(library, "tjInitDecompress"));
        decompress = reinterpret_cast<TjDecompress2>(::dlsym(library, "tjDecompress2"));
        if (init != nullptr) handle = init();
    }
    bool Ok() const { return handle != nullptr && decompress != nullptr; }
};

TurboJpeg& Turbo() {
    static TurboJpeg turbo;
    return turbo;
}

// A picture with smooth areas, edges and noise, as illustrations have; rows from the top.
std::vector<std::uint8_t> Illustration(int side) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    std::uint32_t noise = 12345;
    const int cx = side / 2, cy = side * 2 / 5, r = side / 5;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * side + x) * 4;
            const bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
            p[0] = static_cast<std::uint8_t>(inside ? 230 : x * 255 / side);
            p[1] = static_cast<std::uint8_t>(inside ? 180 : y * 255 / side);
            p[2] = static_cast<std::uint8_t>(((x * 16 / side + y * 16 / side) % 2) * 60 + (noise >> 28));
            p[3] = 255;
        }
    }
    return rgba;
}

std::vector<std::uint8_t> EncodeWebP(const std::vector<std::uint8_t>& rgba, int side) {
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeRGBA(rgba.data(), side, side, side * 4, 80, &out);
    std::vector<std::uint8_t> bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& rgba, int side) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(side);
    info.image_height = static_cast<JDIMENSION>(side);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(rgba.data()) + static_cast<std::size_t>(info.next_scanline) * side * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgba, int side) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<std::uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

struct Picture {
    std::vector<std::uint8_t> webp;
    std::vector<std::uint8_t> jpeg;
    std::vector<std::uint8_t> png;
};

const Picture& PictureOf(int side) {
    static std::map<int, Picture> pictures;
    auto found = pictures.find(side);
    if (found == pictures.end()) {
        const auto rgba = Illustration(side);
        found = pictures.emplace(side, Picture{EncodeWebP(rgba, side), EncodeJpeg(rgba, side), EncodePng(rgba, side)})
                    .first;
    }
    return found->second;
}

bool OursWebP(const std::vector<std::uint8_t>& bytes) {
    const Common::Result<RawTexture> raw = WebPReader::DecodeRgba(bytes);
    if (raw) benchmark::DoNotOptimize(raw->data.data());
    return raw.ok();
}

bool LibraryWebP(const std::vector<std::uint8_t>& bytes) {
    int width = 0, height = 0;
    std::uint8_t* pixels = WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height);
    benchmark::DoNotOptimize(pixels);
    WebPFree(pixels);
    return pixels != nullptr;
}

bool OursJpeg(const std::vector<std::uint8_t>& bytes) {
    Common::Result<RawTexture> raw = DecodeJpegRaw(bytes);
    if (raw) benchmark::DoNotOptimize(raw->data.data());
    return raw.ok();
}

// libjpeg-turbo through the libjpeg interface of libjpeg.so.62 (the library the readers link),
// its rows top first into a fresh buffer, as its own one-call decoder drives it.
bool LibjpegJpeg(const std::vector<std::uint8_t>& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
    auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(stride * info.output_height);
    std::vector<JSAMPROW> rows(info.output_height);
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.get() + y * stride;
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, rows.data() + info.output_scanline, info.output_height - info.output_scanline);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.get());
    return true;
}

bool LibraryJpeg(const std::vector<std::uint8_t>& bytes, int side) {
    auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(side) * side * 4);
    const int result =
        Turbo().decompress(Turbo().handle, bytes.data(), bytes.size(), pixels.get(), side, 0, side, kTjRgba, 0);
    benchmark::DoNotOptimize(pixels.get());
    return result == 0;
}

bool OursPng(const std::vector<std::uint8_t>& bytes) {
    const Platform::Result<Platform::PixelImage> image = Platform::DecodePng(bytes);
    if (image) benchmark::DoNotOptimize(image->rgba.data());
    return image.ok();
}

bool LibraryPng(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return false;
    image.format = PNG_FORMAT_RGBA;
    auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr) != 0;
    benchmark::DoNotOptimize(pixels.get());
    png_image_free(&image);
    return ok;
}

long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Processor milliseconds a picture (time spent waiting for a busy machine's processors does
// not count), after one untimed picture that lets this side's memory settle; adds the page
// faults a timed picture took to `faults`.
template <class F>
double TimeBatch(int count, F&& decode, bool& ok, double& faults) {
    ok = decode() && ok;
    const long faultsBefore = PageFaults();
    const double start = ThreadCpuMs();
    for (int i = 0; i < count; ++i) ok = decode() && ok;
    const double ms = (ThreadCpuMs() - start) / count;
    faults += static_cast<double>(PageFaults() - faultsBefore) / count;
    return ms;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

struct Row {
    double ours = 0, library = 0, ratio = 0;
};
std::map<std::string, Row>& Rows() {
    static std::map<std::string, Row> rows;
    return rows;
}

void Compare(benchmark::State& state, const std::string& format, int side) {
    const Picture& picture = PictureOf(side);
    if (format == "jpeg" && !Turbo().Ok()) {
        state.SkipWithError("libturbojpeg.so.0 cannot be loaded");
        return;
    }
    const auto& bytes = format == "webp"  ? picture.webp
                        : format == "png" ? picture.png
                                          : picture.jpeg;  // "libjpeg": the JPEG too
    auto ours = [&] {
        if (format == "png") return OursPng(bytes);
        return format == "webp" ? OursWebP(bytes) : OursJpeg(bytes);
    };
    auto library = [&] {
        if (format == "webp") return LibraryWebP(bytes);
        if (format == "png") return LibraryPng(bytes);
        return format == "jpeg" ? LibraryJpeg(bytes, side) : LibjpegJpeg(bytes);
    };
    // Batches of about 20 ms at the small sizes, a few pictures at the large ones.
    const int batch = std::max(3, (1024 * 1024 * 4) / (side * side));
    std::vector<double> oursMs, libraryMs, ratios;
    bool ok = true;
    bool oursFirst = true;
    double oursFaults = 0, libraryFaults = 0;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = TimeBatch(batch, ours, ok, oursFaults);
            b = TimeBatch(batch, library, ok, libraryFaults);
        } else {
            b = TimeBatch(batch, library, ok, libraryFaults);
            a = TimeBatch(batch, ours, ok, oursFaults);
        }
        oursFirst = !oursFirst;
        oursMs.push_back(a);
        libraryMs.push_back(b);
        ratios.push_back(a / b);
        state.SetIterationTime(a / 1000.0);
    }
    if (!ok) {
        state.SkipWithError("a decode failed");
        return;
    }
    Row row{Median(oursMs), Median(libraryMs), Median(ratios)};
    state.counters["library_ms"] = row.library;
    state.counters["ratio"] = row.ratio;
    state.counters["faults"] = oursFaults / static_cast<double>(state.iterations());
    state.counters["library_faults"] = libraryFaults / static_cast<double>(state.iterations());
    char key[32];
    std::snprintf(key, sizeof key, "%s %5d", format.c_str(), side);
    Rows()[key] = row;
}

}  // namespace
}  // namespace Taleweave::App

int main(int argc, char** argv) {
    using namespace Taleweave::App;
    for (const char* format : {"webp", "jpeg", "libjpeg", "png"}) {
        for (int side : {512, 1024, 2048, 4096}) {
            const std::string name = std::string("Decode/") + format + "/" + std::to_string(side);
            benchmark::RegisterBenchmark(name.c_str(), Compare, std::string(format), side)
                ->UseManualTime()
                ->Iterations(side >= 4096   ? 15
                             : side >= 2048 ? 25
                                            : 41)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nDecode into a fresh buffer, ms a picture, median (goal: ours / library <= 1.0)\n");
    for (const auto& [key, row] : Rows()) {
        std::printf("  %s  ours %8.2f  library %8.2f  ratio %.3f\n", key.c_str(), row.ours, row.library, row.ratio);
    }
    benchmark::Shutdown();
    return 0;
}
