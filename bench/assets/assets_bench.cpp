// Decode of 200 pictures of 1024 x 1024 per format (WebP, PNG, JPEG) through the texture
// loader (sniffing, decoding and upload to a headless device), against the formats' own
// decoders on the same bytes: dwebp and djpeg as the command-line tools (200 runs each, the
// pixels written to /dev/null) and libpng's simplified reader in process. After the
// benchmarks, one line per format gives the loader's time over the tool's; the goal is 1.2 or
// less. Needs cwebp, dwebp, djpeg and ImageMagick's convert on the PATH.
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/texture_loader.h"
#include "bench/support/smoke.h"
#include "platform/host/gl.h"
#include "platform/host/host.h"
#include "platform/host/png_file.h"
#include "platform/render/render_device.h"

namespace Taleweave::App {
namespace {

// Pictures a run decodes (a few in the smoke run).
const int kPictures = Taleweave::Bench::UnlessSmoke(200, 4);
// The gradient, the disc in the picture and the size named in the closing printout are written for
// 1024, so they have to change with this value: at x = 1024, x / 4 would be 256 and wrap to 0 in a
// byte.
constexpr int kSide = 1024;

// Open fills the device, the directory and the encoded files before a benchmark runs; Loader and
// Tool then read the files and leave their times here for main to compare. Members are destroyed
// in reverse order, so the device goes before the host it was made after.
struct Fixture {
    std::unique_ptr<Platform::Host> host;
    std::unique_ptr<Platform::RenderDevice> device;
    std::filesystem::path dir;
    std::map<std::string, std::vector<std::uint8_t>> files;  // by extension
    // Seconds for one whole run of kPictures, by extension. Each iteration overwrites the last,
    // and an extension whose runs failed or were filtered out has no entry.
    std::map<std::string, double> loaderSeconds;
    std::map<std::string, double> toolSeconds;

    // Stops at the first step that fails, with the reason already on stderr, so the caller only
    // has to check the result.
    bool Open() {
        Platform::HostOptions options;
        options.width = 64;
        options.height = 64;
        options.headless = true;
        Platform::Host::Created created = Platform::Host::Create(options);
        if (!created.host) return Fail("no headless host: " + created.error);
        host = std::move(created.host);
        Platform::RenderDevice::Created made = Platform::RenderDevice::Create();
        if (!made.device) return Fail("no render device: " + made.error);
        device = std::move(made.device);
        dir = std::filesystem::temp_directory_path() / "tw_assets_bench";
        std::filesystem::create_directories(dir);
        // A picture with smooth areas, edges and noise, as illustrations have.
        Platform::PixelImage image;
        image.width = kSide;
        image.height = kSide;
        image.rgba.resize(static_cast<std::size_t>(kSide) * kSide * 4);
        // A fixed seed gives the same noise on each run, so timings compare the same picture. The
        // multiplication wraps modulo 2^32, which is defined for unsigned numbers.
        std::uint32_t noise = 12345;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                noise = noise * 1664525u + 1013904223u;
                std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(y) * kSide + x) * 4;
                // A disc of radius 200 around (512, 400), compared as squares to avoid a root: x =
                // 711 on row 400 gives 39601 and is inside, x = 712 gives 40000 and is not.
                const bool inside = (x - 512) * (x - 512) + (y - 400) * (y - 400) < 200 * 200;
                p[0] = static_cast<std::uint8_t>(inside ? 230 : x / 4);
                p[1] = static_cast<std::uint8_t>(inside ? 180 : y / 4);
                // Squares of 64 pixels alternate between 0 and 60, plus 0 to 15 from the top four
                // bits of the noise, which vary better than the low bits in such a generator. At
                // (70, 10) the sum 1 + 0 is odd, so blue lies between 60 and 75.
                p[2] = static_cast<std::uint8_t>(((x / 64 + y / 64) % 2) * 60 + (noise >> 28));
                p[3] = 255;
            }
        }
        // The PNG comes first because both encoders below read it. WritePng returns an error text,
        // so an empty one means success.
        const std::string png = (dir / "picture.png").string();
        if (!Platform::WritePng(png, image).empty()) return Fail("cannot write " + png);
        if (!Run("cwebp -quiet -q 80 '" + png + "' -o '" + (dir / "picture.webp").string() + "'")) return false;
        if (!Run("convert '" + png + "' -quality 90 '" + (dir / "picture.jpg").string() + "'")) return false;
        for (const char* ext : {"webp", "png", "jpg"}) {
            std::ifstream in(dir / (std::string("picture.") + ext), std::ios::binary);
            files[ext] =
                std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return true;
    }
    // The shell's status is 0 only if the command succeeded. The quotes callers put around paths
    // keep a temporary directory with spaces in one argument.
    static bool Run(const std::string& command) {
        if (std::system((command + " > /dev/null 2>&1").c_str()) == 0) return true;
        return Fail("command failed: " + command);
    }
    static bool Fail(const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return false;
    }
};

// Built on first use and kept until the program exits, so the host and device outlive the
// benchmarks.
Fixture& The() {
    static Fixture fixture;
    return fixture;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Decodes from memory, so no file reading is in the loader's time. The result is stored only after
// all pictures succeed.
void Loader(benchmark::State& state, const std::string& ext) {
    const std::vector<std::uint8_t>& bytes = The().files[ext];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPictures; ++i) {
            auto texture = TextureLoader::DetectAndDecode(bytes, "picture");
            if (!texture) {
                state.SkipWithError("the loader refused the picture");
                return;
            }
            // Released within the timed loop, so its cost counts too and the textures of a run do
            // not pile up.
            texture->Destroy();
        }
        // GL may queue uploads and return early; waiting here before the clock is read brings that
        // work into the measured time.
        glFinish();
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        The().loaderSeconds[ext] = seconds;
        state.SetIterationTime(seconds);
    }
}

// PNG is decoded in this process from memory, while the other two formats start a shell and a tool
// per picture, so their times include process start and file reading.
void Tool(benchmark::State& state, const std::string& ext) {
    const std::string file = (The().dir / ("picture." + ext)).string();
    const std::vector<std::uint8_t>& bytes = The().files[ext];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPictures; ++i) {
            if (ext == "png") {
                png_image image{};
                image.version = PNG_IMAGE_VERSION;
                if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
                    state.SkipWithError("libpng refused the picture");
                    return;
                }
                // Set between the two read calls: the header is known by then, and the buffer size
                // depends on the format. RGBA at 1024 x 1024 takes 4,194,304 bytes.
                image.format = PNG_FORMAT_RGBA;
                std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
                // A row stride of 0 means tightly packed rows, matching the size of the buffer.
                png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
                // Keeps the compiler from treating the decoded pixels as unused.
                benchmark::DoNotOptimize(pixels.data());
            } else {
                const std::string command = ext == "webp" ? "dwebp -quiet '" + file + "' -pam -o /dev/null"
                                                          : "djpeg -ppm -outfile /dev/null '" + file + "'";
                if (std::system(command.c_str()) != 0) {
                    state.SkipWithError("the tool failed");
                    return;
                }
            }
        }
        const double seconds = Seconds(std::chrono::steady_clock::now() - start);
        The().toolSeconds[ext] = seconds;
        state.SetIterationTime(seconds);
    }
}

}  // namespace
}  // namespace Taleweave::App

int main(int argc, char** argv) {
    using namespace Taleweave::App;
    // Must succeed before anything is registered, as the benchmarks look up their bytes in the
    // fixture without checking for them.
    if (!The().Open()) return 1;
    for (const char* ext : {"webp", "png", "jpg"}) {
        const std::string name(ext);
        benchmark::RegisterBenchmark(("Loader/" + name).c_str(), Loader, name)
            ->UseManualTime()
            ->Iterations(Taleweave::Bench::UnlessSmoke(3))
            ->Unit(benchmark::kMillisecond);
        // Manual time makes the library report the seconds each function hands over, the same
        // figures the ratio is built from.
        benchmark::RegisterBenchmark(("Tool/" + name).c_str(), Tool, name)
            ->UseManualTime()
            ->Iterations(Taleweave::Bench::UnlessSmoke(3))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%d pictures of 1024 x 1024, last run (goal: loader / tool <= 1.2)\n", kPictures);
    for (const auto& [ext, loader] : The().loaderSeconds) {
        const auto tool = The().toolSeconds.find(ext);
        // With a filter that runs only the loader, for example, there is no tool time to divide
        // by, and the format is left out.
        if (tool == The().toolSeconds.end() || tool->second <= 0.0) continue;
        // Times are kept in seconds and shown in milliseconds; 2.4 s against 2.0 s prints 2400.0,
        // 2000.0 and a ratio of 1.20.
        std::printf("  %-5s loader %8.1f ms  tool %8.1f ms  ratio %.2f\n", ext.c_str(), loader * 1000.0,
                    tool->second * 1000.0, loader / tool->second);
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(The().dir);
    return 0;
}
