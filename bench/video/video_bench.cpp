// A 1080p, 30 fps H.264 clip (made with the ffmpeg command, libx264) played for 10 s through
// the engine's video player, headless, the world stepped by 1/30 s a frame: the main thread's
// CPU time per frame (decoding runs on the player's worker thread; the texture upload is on
// the main thread) and the frames that were not shown on time. Then `ffmpeg -benchmark`
// decodes the same clip to nothing, for comparison.
//   tw_video_bench [clip.mp4]   (made in the temporary folder when not given)
// The smoke run (TW_BENCH_SMOKE=1) plays a clip of 1 s.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/smoke.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/render/render_device.h"
#include "platform/video/video_player.h"

namespace {

using namespace Taleweave::Platform;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = Taleweave::Bench::UnlessSmoke(10);
    const std::string made = seconds == 10 ? "tw_video_bench_1080p.mp4" : "tw_video_bench_1080p_1s.mp4";
    std::string clip = argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / made).string();
    if (argc <= 1 && !std::filesystem::exists(clip)) {
        const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t " +
                                 std::to_string(seconds) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p '" + clip +
                                 "'";
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "cannot make the clip (is ffmpeg with libx264 installed?)\n");
            return 1;
        }
    }
    HostOptions options;
    options.width = 64;
    options.height = 64;
    options.headless = true;
    Host::Created host = Host::Create(options);
    if (!host.host) {
        std::fprintf(stderr, "no headless host: %s\n", host.error.c_str());
        return 1;
    }
    auto device = RenderDevice::Create();
    if (!device.device) {
        std::fprintf(stderr, "no render device: %s\n", device.error.c_str());
        return 1;
    }
    World world;
    auto& player = world.CreateObject("VideoPlayer").AddComponent<VideoPlayer>();
    player.SetPlayOnAwake(false);
    player.SetUrl(clip);
    player.Play();
    constexpr float kStep = 1.0f / 30.0f;
    for (int i = 0; i < 10 && !player.IsPrepared(); ++i) world.Tick(0.0f);
    if (!player.IsPrepared()) {
        std::fprintf(stderr, "the clip did not open: %s\n", player.LastError().c_str());
        return 1;
    }
    std::vector<double> times;
    int dropped = 0;
    const int frames = static_cast<int>(player.FrameCount());
    for (int i = 1; i < frames; ++i) {
        const double start = ThreadCpuSeconds();
        world.Tick(kStep);
        times.push_back((ThreadCpuSeconds() - start) * 1000.0);
        if (player.Frame() != i) ++dropped;
    }
    std::sort(times.begin(), times.end());
    double sum = 0.0;
    for (double t : times) sum += t;
    std::printf(
        "engine player: %zu frames of %dx%d, main thread per frame: mean %.3f ms, median %.3f ms, "
        "p95 %.3f ms, max %.3f ms; frames not on time: %d\n",
        times.size(), player.Width(), player.Height(), sum / static_cast<double>(times.size()), times[times.size() / 2],
        times[times.size() * 95 / 100], times.back(), dropped);
    std::fflush(stdout);
    const std::string reference =
        "ffmpeg -hide_banner -nostats -benchmark -i '" + clip + "' -f null - 2>&1 | grep bench";
    std::printf("ffmpeg decoding the same clip: ");
    std::fflush(stdout);
    return std::system(reference.c_str()) == 0 ? 0 : 1;
}
