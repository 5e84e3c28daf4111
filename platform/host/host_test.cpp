/*
 * Opens real hosts on SDL's offscreen driver, draws with plain GL calls and checks what comes
 * back: pixels, frame timing, input snapshots and the reason a run ended. Each headless test opens
 * its own host and lets it go before the next one starts, since a second open host is refused.
 * Input reaches a run in two ways, as SDL events pushed before Run or as a parsed InputScript. The
 * draw callbacks double as probes: they record what the world and the frame info hold at that
 * moment, or trigger a quit or a signal partway through a run.
 */
#include "platform/host/host.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <vector>

#include "platform/host/gl.h"
#include "platform/host/png_file.h"
#include "platform/host/test_scene.h"

namespace Taleweave::Platform {
namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed Create
// therefore still returns, with a null host, and a caller must check the pointer before using it.
std::unique_ptr<Host> Headless(int width, int height) {
    HostOptions options;
    options.width = width;
    options.height = height;
    options.headless = true;
    Host::Created created = Host::Create(options);
    EXPECT_TRUE(created.host) << created.error;
    return std::move(created.host);
}

TEST(HeadlessHost, DrawsAFrameAndReadsBackPixelsTopRowFirst) {
    std::unique_ptr<Host> host = Headless(64, 32);
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->Headless());
    EXPECT_EQ(host->VideoDriver(), "offscreen");
    EXPECT_EQ(host->Renderer().rfind("OpenGL ES 3", 0), 0u) << host->Renderer();
    EXPECT_EQ(host->DrawableWidth(), 64);
    EXPECT_EQ(host->DrawableHeight(), 32);

    // In 8 bits these come to 63.75, 127.5 and 191.25. Rounding may differ between drivers, hence
    // the tolerance of 1 around 64, 128 and 191 below.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A red block in GL's bottom-left corner must come out in the image's bottom rows.
    glEnable(GL_SCISSOR_TEST);
    // Covers columns 0 to 7 of GL rows 0 to 3, which are image rows 28 to 31 once the 32 rows are
    // flipped. So (7, 28) is the block's inner corner, while (8, 28) and (0, 27) lie one pixel
    // outside it.
    glScissor(0, 0, 8, 4);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const PixelImage image = host->ReadPixels();
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 32);
    const auto blue = image.At(40, 10);
    EXPECT_NEAR(blue[0], 64, 1);
    EXPECT_NEAR(blue[1], 128, 1);
    EXPECT_NEAR(blue[2], 191, 1);
    EXPECT_EQ(blue[3], 255);
    EXPECT_EQ(image.At(0, 31), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(image.At(7, 28), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_NE(image.At(8, 28)[0], 255);
    EXPECT_NE(image.At(0, 27)[0], 255);
    EXPECT_NE(image.At(0, 0)[0], 255);

    // The screenshot is the same picture.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tw_host_test_shot_" + std::to_string(getpid()) + ".png");
    // No run has kept a frame here, so the current framebuffer is what gets written. PNG is
    // lossless, so the bytes read back can be compared exactly.
    ASSERT_EQ(host->SaveScreenshot(file.string()), "");
    const Result<PixelImage> saved = ReadPng(file.string());
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->rgba, image.rgba);
    std::filesystem::remove(file);
}

TEST(HeadlessHost, ReadPixelsReadsTheDefaultFramebufferAndLeavesGlStateAlone) {
    std::unique_ptr<Host> host = Headless(8, 8);
    ASSERT_TRUE(host);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // Drawing code left its own framebuffer bound (cleared green) and odd pack settings.
    GLuint renderbuffer = 0;
    GLuint framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Smaller than the 8 by 8 surface and cleared to another colour, so reading from this
    // framebuffer by mistake would show up as green or undefined pixels.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // With these settings a row starts every 3 pixels, 12 bytes rounded up to 16, while a row of
    // the image needs 32. Rows would overwrite each other unless ReadPixels sets its own packing
    // for the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ROW_LENGTH, 3);

    const PixelImage image = host->ReadPixels();
    ASSERT_EQ(image.width, 8);
    EXPECT_EQ(image.At(7, 7), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(image.At(0, 0), (std::array<uint8_t, 4>{0, 0, 255, 255}));

    GLint value = 0;
    // Binding GL_FRAMEBUFFER above set both the draw and the read target, so the read binding must
    // name the test's framebuffer again after the call.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(value, static_cast<GLint>(framebuffer));
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 8);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &value);
    EXPECT_EQ(value, 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(HeadlessHost, OneHostAtATimeAndBadSizesAreRefused) {
    {
        // The inner block ends this host's life before the checks below, which need to open
        // another one.
        std::unique_ptr<Host> first = Headless(16, 16);
        ASSERT_TRUE(first);
        HostOptions options;
        options.headless = true;
        // The default size is valid, so the refusal can come only from the host that is still
        // open.
        const Host::Created second = Host::Create(options);
        EXPECT_FALSE(second.host);
        EXPECT_EQ(second.error, "a host is already open");
    }
    // Once the first is gone, SDL starts again cleanly.
    EXPECT_TRUE(Headless(16, 16));

    // Zero, negative and too large, each in one dimension. The temporary host opened just above is
    // destroyed at the end of its statement, so these calls fail for their size and not because a
    // host is open.
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{0, 10}, {10, -1}, {20000, 10}}) {
        HostOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        const Host::Created created = Host::Create(options);
        EXPECT_FALSE(created.host);
        EXPECT_NE(created.error.find("out of range"), std::string::npos) << created.error;
    }
}

TEST(HeadlessHost, RunFeedsAFixedDeltaOfTheTargetFrameRate) {
    std::unique_ptr<Host> host = Headless(32, 32);
    ASSERT_TRUE(host);
    World world;
    world.SetTargetFrameRate(30);
    std::vector<FrameInfo> frames;
    RunOptions run;
    run.maxFrames = 4;
    run.keepLastFrame = true;
    run.draw = [&](const FrameInfo& frame) {
        frames.push_back(frame);
        // The callback runs after the tick, so frame 3 has already had its 1/30 s. Frame 4 is the
        // first to get the new rate's 1/60 s.
        if (frame.frame == 3) {
            world.SetTargetFrameRate(-1);  // the platform default from the next frame on
        }
        DrawTestScene(frame);
    };
    const RunResult result = host->Run(world, run);
    EXPECT_EQ(result.frames, 4);
    EXPECT_FALSE(result.worldQuit);
    EXPECT_FALSE(result.userQuit);
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].frame, static_cast<int64_t>(i + 1));
        EXPECT_FLOAT_EQ(frames[i].delta, 1.0f / 30.0f);
        EXPECT_EQ(frames[i].width, 32);
    }
    EXPECT_FLOAT_EQ(frames[3].delta, 1.0f / 60.0f);
    // Three frames of 1/30 s and one of 1/60 s make about 0.11667 s. The tolerance allows for
    // deltas that are floats.
    EXPECT_NEAR(frames[3].time, 3.0 / 30.0 + 1.0 / 60.0, 1e-6);
    EXPECT_FLOAT_EQ(world.UnscaledDeltaTime(), 1.0f / 60.0f);
    ASSERT_TRUE(host->LastFrame().has_value());
    EXPECT_EQ(host->LastFrame()->width, 32);
    EXPECT_EQ(host->LastFrame()->height, 32);
}

TEST(HeadlessHost, RunStopsWhenTheWorldQuitsAndPassesScriptedInput) {
    std::unique_ptr<Host> host = Headless(100, 50);
    ASSERT_TRUE(host);
    // Frame 1 has no step, which gives a snapshot without input to compare with. The release
    // happens at another place than the press, so the two positions can be told apart.
    const InputScript script =
        InputScript::Parse("frame 2 down 5 6\nframe 3 up 7 8\nframe 3 key escape down\n").value();
    World world;
    std::vector<InputSnapshot> seen;
    RunOptions run;
    run.maxFrames = 100;
    run.script = &script;
    run.draw = [&](const FrameInfo& frame) {
        seen.push_back(world.Input());
        // The quit is requested while frame 3 is being drawn. That frame still counts, and the run
        // ends before frame 4, far below the limit of 100.
        if (world.Input().KeyDown(Key::kEscape)) {
            world.RequestQuit();
        }
        glClearColor(0.0f, static_cast<float>(frame.frame) / 10.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    const RunResult result = host->Run(world, run);
    EXPECT_TRUE(result.worldQuit);
    EXPECT_EQ(result.frames, 3);
    ASSERT_EQ(seen.size(), 3u);
    // Frames count from 1 and the vector from 0, so seen[1] is frame 2.
    EXPECT_FALSE(seen[0].buttons[0].held);
    EXPECT_TRUE(seen[1].buttons[0].down);
    // Script positions arrive exactly as written, without the half pixel that is added to mouse
    // events.
    EXPECT_FLOAT_EQ(seen[1].pointerX, 5.0f);
    EXPECT_FLOAT_EQ(seen[1].pointerY, 6.0f);
    EXPECT_TRUE(seen[2].buttons[0].up);
    EXPECT_FLOAT_EQ(seen[2].buttons[0].x, 7.0f);
}

TEST(PictureFit, ThePictureFillsTheDrawableAlongOneSideAndIsCentredAlongTheOther) {
    // The picture is scaled by the smaller of the two side ratios. For 540x960 in 1280x720 that is
    // 720/960 = 0.75, giving 405x720, and the spare 875 columns put x at 437 after rounding down.
    // A drawable of 0x0 gives an empty rectangle.
    struct Case {
        int pw, ph, dw, dh;
        PictureFit expected;
    } cases[] = {
        {540, 960, 540, 960, {0, 0, 540, 960}},
        {540, 960, 1280, 720, {437, 0, 405, 720}},
        {540, 960, 720, 1280, {0, 0, 720, 1280}},
        {540, 960, 720, 1600, {0, 160, 720, 1280}},
        {405, 720, 1280, 720, {437, 0, 405, 720}},
        {16, 32, 64, 32, {24, 0, 16, 32}},
        {3, 2, 10, 10, {0, 1, 10, 7}},  // 6.67 rounds to 7
        {540, 960, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitPicture(c.pw, c.ph, c.dw, c.dh), c.expected)
            << c.pw << "x" << c.ph << " in " << c.dw << "x" << c.dh;
    }
}

// A picture of another shape than the surface: the app draws it at its own size, and the
// surface shows it whole between black bars; input positions count in its pixels.
TEST(HeadlessHost, APictureOfAnotherShapeShowsBetweenBarsAndTakesInputInItsPixels) {
    HostOptions options;
    options.width = 64;
    options.height = 32;
    options.pictureWidth = 540;
    options.pictureHeight = 960;
    options.headless = true;
    Host::Created created = Host::Create(options);
    ASSERT_TRUE(created.host) << created.error;
    Host& host = *created.host;
    // A 540:960 shape at the full height of 32 is 18 wide. Centring it in 64 columns leaves 46, so
    // it starts at column 23 and ends at column 40.
    EXPECT_EQ(host.DrawableWidth(), 18);
    EXPECT_EQ(host.DrawableHeight(), 32);
    EXPECT_EQ(host.WindowPixelWidth(), 64);
    EXPECT_EQ(host.PictureInWindow(), (PictureFit{23, 0, 18, 32}));

    // The press counts from the centre of its window pixel: x is 32.5 - 23 = 9.5 in the picture.
    // SDL's y runs downwards, so y is 32 - 16.5 = 15.5 from the bottom.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 32;
    press.button.y = 16;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    World world;
    RunOptions run;
    run.maxFrames = 1;
    run.keepLastFrame = true;
    FrameInfo drawn;
    run.draw = [&](const FrameInfo& frame) {
        drawn = frame;
        // glClear ignores the viewport, so a clear made straight on the window's surface would
        // also paint the bars red. The bar checks below would catch that.
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    host.Run(world, run);
    EXPECT_EQ(drawn.width, 18);
    EXPECT_EQ(drawn.height, 32);
    EXPECT_FLOAT_EQ(world.Input().buttons[0].x, 9.5f);
    EXPECT_FLOAT_EQ(world.Input().buttons[0].y, 15.5f);

    ASSERT_TRUE(host.LastFrame());
    const PixelImage& shot = *host.LastFrame();
    ASSERT_EQ(shot.width, 64);
    ASSERT_EQ(shot.height, 32);
    const auto red = [&](int x, int y) {
        return shot.rgba[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
    };
    // Columns 0 and 63 are the outer edges of the two bars. The picture is probed in its middle
    // and at two opposite corners, (23, 0) and (40, 31), to pin down its exact extent.
    EXPECT_EQ(red(0, 16), 0);     // bar
    EXPECT_EQ(red(63, 16), 0);    // bar
    EXPECT_EQ(red(32, 16), 255);  // picture
    EXPECT_EQ(red(23, 0), 255);
    EXPECT_EQ(red(40, 31), 255);
}

TEST(HeadlessHost, WindowEventsPauseTheWorldAndAQuitEventEndsTheRun) {
    std::unique_ptr<Host> host = Headless(16, 16);
    ASSERT_TRUE(host);
    World world;
    RunOptions run;
    run.maxFrames = 1;

    // Each window event in turn, and whether the app is in the background after it: minimised
    // or hidden it is; a click in another window (the focus going away) leaves the story in
    // the foreground.
    const std::pair<SDL_WindowEventID, bool> events[] = {
        {SDL_WINDOWEVENT_MINIMIZED, true},     {SDL_WINDOWEVENT_RESTORED, false}, {SDL_WINDOWEVENT_FOCUS_LOST, false},
        {SDL_WINDOWEVENT_FOCUS_GAINED, false}, {SDL_WINDOWEVENT_HIDDEN, true},    {SDL_WINDOWEVENT_SHOWN, false},
    };
    // The same world is used for all the events, so each state builds on the one before. Both
    // focus events follow a restore and must leave the world unpaused.
    for (const auto& [id, background] : events) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(id);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        // An event pushed before Run is handled within its first frame, so one frame is enough to
        // see the effect.
        EXPECT_EQ(host->Run(world, run).frames, 1);
        EXPECT_EQ(world.ApplicationPaused(), background) << static_cast<int>(id);
    }

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // The quit is noticed before a frame is run, so the count stays 0 although maxFrames allows
    // one.
    const RunResult result = host->Run(world, run);
    EXPECT_TRUE(result.userQuit);
    EXPECT_EQ(result.frames, 0);
}

// SIGINT and SIGTERM end the run at the next frame, told apart from a closed window; the
// process lives on, and the handlers before the host's are back once it is gone.
TEST(HeadlessHost, ASignalEndsTheRunAtTheNextFrame) {
    for (const int signal : {SIGINT, SIGTERM}) {
        {
            // The host's life ends with this block, so that the signal's handler can be looked at
            // afterwards.
            std::unique_ptr<Host> host = Headless(16, 16);
            ASSERT_TRUE(host);
            World world;
            RunOptions run;
            run.maxFrames = 100;
            run.draw = [&](const FrameInfo& frame) {
                // raise returns only after the handler has run, so the signal arrives in the
                // middle of drawing frame 2. That frame is finished and counted, and the run stops
                // before the next.
                if (frame.frame == 2) std::raise(signal);
            };
            const RunResult result = host->Run(world, run);
            EXPECT_EQ(result.interruptedBy, signal);
            EXPECT_EQ(result.frames, 2);
            EXPECT_FALSE(result.userQuit);
        }
        struct sigaction now {};
        // A null new action makes sigaction just report the current handler. Expecting SIG_DFL
        // assumes that the test process had the default handler before the host was opened.
        ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signal;
    }
}

// A step that fails as a frame begins: the frame kept is the one the reader saw before it,
// not a frame drawn again without its tick (which draws nothing, as the app's interface does).
TEST(HeadlessHost, AScriptThatFailsKeepsTheFrameTheReaderSaw) {
    std::unique_ptr<Host> host = Headless(16, 16);
    ASSERT_TRUE(host);
    const InputScript script = InputScript::Parse("wait frames 3\nexpect clipboard \"never\"\n").value();
    World world;
    RunOptions run;
    run.maxFrames = 100;
    run.script = &script;
    run.keepLastFrame = true;
    int64_t drawn = 0;
    run.draw = [&](const FrameInfo& frame) {
        // Red marks a frame number seen for the first time, black a second draw of the same one.
        // If the host drew again to get its kept picture, the pixel checked at the end would be
        // black.
        const bool fresh = frame.frame != drawn;
        drawn = frame.frame;
        glClearColor(fresh ? 1.0f : 0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    const RunResult result = host->Run(world, run);
    EXPECT_NE(result.scriptFailure.find("line 2"), std::string::npos) << result.scriptFailure;
    ASSERT_TRUE(host->LastFrame());
    EXPECT_EQ(host->LastFrame()->At(8, 8), (std::array<uint8_t, 4>{255, 0, 0, 255}));
}

}  // namespace
}  // namespace Taleweave::Platform
