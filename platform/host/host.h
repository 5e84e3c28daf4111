#pragma once
// Host: the app's window and OpenGL ES 3.0 context (SDL2, EGL), or the same context on SDL's
// offscreen driver when running headless, and the frame loop that drives a World: events to
// an input snapshot, Tick, draw, present, pace. One Host exists at a time; it and its GL
// context belong to the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/host/clipboard.h"
#include "platform/host/input_script.h"
#include "platform/host/pixel_image.h"
#include "platform/host/script_target.h"

namespace Taleweave::Platform {

struct HostOptions {
    // Window (or offscreen surface) size in window units. A window larger than the display's
    // usable area (the desktop less its panels) is made smaller, keeping its shape; a window
    // is placed in the middle of that area.
    int width = 540;
    int height = 960;
    // The shape (width : height) of the picture the app draws; 0: the window's own. The picture
    // is the largest of that shape that the window's drawable holds when the host opens, in
    // whole pixels, and keeps that size for the run: each frame it is fitted into the window
    // as the window is now, scaled and centred between black bars (letterboxing). Input
    // positions count in the picture's pixels.
    int pictureWidth = 0;
    int pictureHeight = 0;
    bool headless = false;  // use the offscreen driver even when a display is there
    std::string title = "Taleweave";
};

// Where a picture of one size shows in a drawable of another: the largest rectangle of the
// picture's shape that fits, centred (pixels, origin bottom left).
struct PictureFit {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PictureFit&) const = default;
};
PictureFit FitPicture(int pictureWidth, int pictureHeight, int drawableWidth, int drawableHeight);

// What the draw callback is told about the frame it draws.
struct FrameInfo {
    int64_t frame = 0;   // 1 for the first frame of a run
    float delta = 0.0f;  // unscaled seconds given to World::Tick for this frame
    double time = 0.0;   // sum of the deltas so far, this frame's included
    int width = 0;       // the picture's size in pixels; the viewport covers it
    int height = 0;
};

struct RunOptions {
    int64_t maxFrames = 0;  // stop after this many frames; 0: until the world or the user quits
    // Draws the frame after World::Tick, with the context current and the default framebuffer
    // bound. None: the frame is cleared to black.
    std::function<void(const FrameInfo&)> draw;
    // Keep a copy of the last drawn frame (read before it is presented) for LastFrame().
    bool keepLastFrame = false;
    // The input script to play (rules in input_script.h), and what it plays against: the UI
    // its paths name (none: a script that looks at the UI fails at once) and the folder its
    // screenshots go to (empty: a script with a screenshot fails at once).
    const InputScript* script = nullptr;
    IScriptTarget* scriptTarget = nullptr;
    std::string screenshotDir;
    // End the run once the script has ended (after the frame its last step ran on).
    bool stopWhenScriptEnds = false;
};

struct RunResult {
    int64_t frames = 0;     // frames run (a script step failing at the start of a frame ends the run before it)
    bool userQuit = false;  // the window was closed
    // The signal (SIGINT, SIGTERM) that stopped the run; 0: none. While a host exists these
    // signals end its run at the next frame instead of the process.
    int interruptedBy = 0;
    bool worldQuit = false;    // the world requested the quit
    bool scriptEnded = false;  // every step of the script ran
    // What ended the run when the script failed, in one line ("script line 12: waited 30 s
    // for "Menu/Seasons" which never appeared"); empty when it did not. A script cut short by
    // the frame limit or by the app quitting fails too; one cut short by the user (the window
    // closed, or a signal) does not.
    std::string scriptFailure;
    std::vector<std::string> screenshots;  // files the script's screenshot steps wrote
};

class Host {
public:
    struct Created {
        std::unique_ptr<Host> host;  // empty on failure
        std::string error;           // one line, set on failure
    };

    // Opens SDL's video, a window (or an offscreen surface) and an OpenGL ES 3.0 context, and
    // makes the context current. Runs headless when asked, when there is no display, or when
    // the display cannot be opened (saying so in `log`, which must outlive the host; none:
    // the process log).
    static Created Create(const HostOptions& options, Logger* log = nullptr);

    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Runs frames until a stop condition of `options` or a quit. Headless frames run as fast as
    // they can with a fixed delta of 1 / target frame rate; windowed frames are paced to it.
    RunResult Run(World& world, const RunOptions& options);

    bool Headless() const;
    // The clipboard of the run: the desktop's in a window, one in the process headless (what
    // input scripts check).
    Clipboard& GetClipboard();
    std::string VideoDriver() const;  // SDL's driver name ("x11", "wayland", "offscreen")
    std::string Renderer() const;     // GL_VERSION and GL_RENDERER, for the log
    // The picture's size in pixels (see HostOptions): what the app draws, and what input
    // positions and scripts count in.
    int DrawableWidth() const;
    int DrawableHeight() const;
    // The window's drawable in pixels now, and where the picture shows in it.
    int WindowPixelWidth() const;
    int WindowPixelHeight() const;
    PictureFit PictureInWindow() const;

    // The current contents of the window's framebuffer (RGBA8, rows from the top), whatever
    // framebuffer is bound: during a run, the picture as fitted into the window. Meaningful
    // after drawing and before the frame is presented; after a swap a window's back buffer is
    // undefined, which is why Run can keep the last frame.
    PixelImage ReadPixels() const;
    // The last frame kept by Run (RunOptions::keepLastFrame), if any.
    const std::optional<PixelImage>& LastFrame() const;
    // Writes LastFrame() (or, without one, the current framebuffer) as a PNG. Returns an empty
    // string on success, else an error line.
    std::string SaveScreenshot(const std::string& path) const;

    // Frame time used for a target frame rate (-1 or 0: the platform default of 60 per second).
    static double FramePeriod(int targetFrameRate);

private:
    struct State;
    explicit Host(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace Taleweave::Platform
