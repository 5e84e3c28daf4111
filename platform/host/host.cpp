#include "platform/host/host.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/core/sanitizers.h"
#include "platform/host/frame_pacer.h"
#include "platform/host/gl.h"
#include "platform/host/input_collector.h"
#include "platform/host/png_file.h"
#include "platform/host/screen_framebuffer.h"
#include "platform/host/script_runner.h"
#include "platform/host/sound_messages.h"

#if TW_ADDRESS_SANITIZER
#include <dlfcn.h>
#include <link.h>
#endif

namespace Taleweave::Platform {

namespace {

// Under the leak checker: keeps every library loaded so far (the GL driver and what it
// pulled in) loaded until the process ends. Mesa's driver keeps some allocations until
// exit and would otherwise be unloaded before the leak check, leaving its leaks without a
// name; pinned, they carry the driver's library names, which lsan.supp lists.
void PinLoadedLibrariesForLeakCheck() {
#if TW_ADDRESS_SANITIZER
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                if (void* handle = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) {
                    dlclose(handle);
                }
            }
            return 0;
        },
        nullptr);
#endif
}

constexpr int kMaxSurfaceSide = 16384;
constexpr int kDefaultFrameRate = 60;
// Frames the driver may hold at once: one being drawn while the one before it finishes.
constexpr size_t kFramesInFlight = 2;
constexpr GLuint64 kFenceTimeoutNs = 5000000000ull;

std::atomic<bool> g_hostOpen{false};

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

std::string SdlError() {
    const char* error = SDL_GetError();
    return (error != nullptr && *error != '\0') ? std::string(error) : std::string("unknown SDL error");
}

double SecondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The swap interval for a vertical-sync count: -1 asks for adaptive sync (sync when on time,
// no wait when late), which falls back to plain sync where the driver lacks it.
void ApplySwapInterval(int vsyncCount) {
    if (vsyncCount < 0) {
        if (SDL_GL_SetSwapInterval(-1) != 0) {
            SDL_GL_SetSwapInterval(1);
        }
        return;
    }
    SDL_GL_SetSwapInterval(vsyncCount);
}

// The desktop's form of the app going to the background and back: the window is minimised or
// hidden, and is restored or shown again (SDL's own background events where the system sends
// them). The focus moving to another window is no pause: the reader still sees the story.
std::optional<bool> PauseChange(const SDL_Event& event) {
    switch (event.type) {
        case SDL_APP_WILLENTERBACKGROUND: return true;
        case SDL_APP_DIDENTERFOREGROUND: return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                return true;
            }
            if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
                return false;
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

// The signal (SIGINT, SIGTERM) that asked the process to stop; 0 while none has. A second one
// while the first is being handled ends the process at once, as it would have without us.
std::atomic<int> g_interrupt{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
    if (g_interrupt.exchange(signal) != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

// Our own handlers of SIGINT and SIGTERM for the host's lifetime (SDL's would turn them into a
// quit event, which reads as the window being closed), and the ones before them.
struct InterruptHandlers {
    struct sigaction previousInt {};
    struct sigaction previousTerm {};

    void Install() {
        g_interrupt = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInt);
        sigaction(SIGTERM, &action, &previousTerm);
    }
    void Restore() {
        sigaction(SIGINT, &previousInt, nullptr);
        sigaction(SIGTERM, &previousTerm, nullptr);
    }
};
InterruptHandlers g_handlers;

// A window of the requested size, made smaller (keeping its shape) when the display's usable
// area cannot hold it, and centred in that area. Without a usable area SDL centres it.
struct WindowPlace {
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    int width = 0;
    int height = 0;
    SDL_Rect usable{};  // empty when the display did not say
};

WindowPlace PlaceWindow(int width, int height) {
    WindowPlace place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
    SDL_Rect usable{};
    if (SDL_GetNumVideoDisplays() < 1 || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w < 1 || usable.h < 1) {
        return place;
    }
    if (width > usable.w || height > usable.h) {
        const double scale = std::min(static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height);
        place.width = std::max(1, static_cast<int>(width * scale));
        place.height = std::max(1, static_cast<int>(height * scale));
    }
    place.x = usable.x + (usable.w - place.width) / 2;
    place.y = usable.y + (usable.h - place.height) / 2;
    place.usable = usable;
    return place;
}

}  // namespace

PictureFit FitPicture(int pictureWidth, int pictureHeight, int drawableWidth, int drawableHeight) {
    if (pictureWidth < 1 || pictureHeight < 1 || drawableWidth < 1 || drawableHeight < 1) return {};
    PictureFit fit;
    // Compared in integers, so that a drawable of the picture's very shape is filled exactly.
    if (static_cast<int64_t>(drawableWidth) * pictureHeight <= static_cast<int64_t>(drawableHeight) * pictureWidth) {
        fit.width = drawableWidth;
        fit.height =
            static_cast<int>((static_cast<int64_t>(drawableWidth) * pictureHeight + pictureWidth / 2) / pictureWidth);
    } else {
        fit.height = drawableHeight;
        fit.width =
            static_cast<int>((static_cast<int64_t>(drawableHeight) * pictureWidth + pictureHeight / 2) / pictureHeight);
    }
    fit.width = std::clamp(fit.width, 1, drawableWidth);
    fit.height = std::clamp(fit.height, 1, drawableHeight);
    fit.x = (drawableWidth - fit.width) / 2;
    fit.y = (drawableHeight - fit.height) / 2;
    return fit;
}

struct Host::State {
    Logger* log = &ProcessLog();
    bool headless = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string driver;
    std::string renderer;
    InputCollector input;
    MemoryClipboard memoryClipboard;
    SdlClipboard sdlClipboard;
    std::optional<PixelImage> lastFrame;
    // Fences of the frames handed to the driver and not yet known to be done, oldest first.
    std::deque<GLsync> framesInFlight;

    // Hands the frame just presented to the driver and waits for the one kFramesInFlight
    // before it, so that the driver never queues more than that many frames. A window's swap
    // may throttle on its own; an offscreen surface's does not, and its driver would queue
    // every frame's commands (and their memory) without bound.
    void BoundFramesInFlight();
    void DropFences();

    // The picture the app draws (HostOptions): its size, and while it does not fill the
    // window exactly, the framebuffer it is drawn into before it is fitted into the window.
    int pictureWidth = 0;
    int pictureHeight = 0;
    GLuint pictureFramebuffer = 0;
    GLuint pictureColor = 0;
    GLuint pictureDepth = 0;

    // Window and context of one attempt; released again by Close on failure.
    std::string Open(const HostOptions& options, bool offscreen);
    void Close();
    void UpdateViewSize();
    int DrawableWidth() const;
    int DrawableHeight() const;
    PictureFit Fit() const { return FitPicture(pictureWidth, pictureHeight, DrawableWidth(), DrawableHeight()); }
    // Whether the picture is the window's drawable itself (no framebuffer of its own needed).
    bool PictureIsWindow() const;
    // Binds the framebuffer the frame's picture is drawn into and makes it the screen's.
    void BeginPicture();
    // Fits the drawn picture into the window, with black bars.
    void PresentPicture();
    // One frame's picture: drawn by `draw` (none: cleared to black), then fitted into the window.
    void DrawPicture(const FrameInfo& frame, const std::function<void(const FrameInfo&)>& draw);
    void DropPictureFramebuffer();

    ~State() { Close(); }
};

std::string Host::State::Open(const HostOptions& options, bool offscreen) {
    const char* what = offscreen ? "offscreen" : "windowed";
    if (offscreen) {
        // SDL's offscreen driver draws into EGL pbuffers on an EGL device; Mesa's software
        // device (llvmpipe) serves it without any display or render node.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        // The same EGL path as offscreen (X11 would otherwise pick GLX).
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    }
    const bool videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (offscreen) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (!videoUp) {
        return std::string("cannot start SDL video (") + what + "): " + SdlError();
    }
    const char* name = SDL_GetCurrentVideoDriver();
    driver = name != nullptr ? name : "";
    if (!offscreen && (driver == "offscreen" || driver == "dummy")) {
        // SDL found no display it could open and settled for a driver without one.
        Close();
        const char* display = std::getenv("DISPLAY");
        return std::string("cannot open the display") + (display != nullptr && *display != '\0' ? " " : "") +
               (display != nullptr ? display : "") + " (SDL fell back to its " + driver + " driver)";
    }

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    WindowPlace place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height};
    if (!offscreen) {
        flags |= SDL_WINDOW_RESIZABLE;
        place = PlaceWindow(options.width, options.height);
        if (place.usable.w > 0) {
            const auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
            const auto at = [](int x, int y) { return '(' + std::to_string(x) + ", " + std::to_string(y) + ')'; };
            log->Info("host: a " + size(place.width, place.height) + " window at " + at(place.x, place.y) +
                      " in the display's usable area, " + size(place.usable.w, place.usable.h) + " at " +
                      at(place.usable.x, place.usable.y) +
                      (place.width != options.width || place.height != options.height
                           ? " (which holds no " + size(options.width, options.height) + " window)"
                           : ""));
        }
    }
    window = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height, flags);
    if (window == nullptr) {
        std::string error = std::string("cannot create the ") + (offscreen ? "offscreen surface" : "window") +
                            " for OpenGL ES: " + SdlError();
        Close();
        return error;
    }
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        std::string error = std::string("cannot create an OpenGL ES 3.0 context (") + what + "): " + SdlError();
        Close();
        return error;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        std::string error = std::string("cannot make the OpenGL ES context current (") + what + "): " + SdlError();
        Close();
        return error;
    }
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (version == nullptr || std::strncmp(version, "OpenGL ES ", 10) != 0 || version[10] < '3' || version[10] > '9') {
        std::string error = std::string("the ") + what + " context is not OpenGL ES 3 or later (GL_VERSION: " +
                            (version != nullptr ? version : "none") + ")";
        Close();
        return error;
    }
    PinLoadedLibrariesForLeakCheck();
    renderer = std::string(version) + ", " + (rendererName != nullptr ? rendererName : "unknown renderer");
    headless = offscreen;
    SDL_GL_SetSwapInterval(0);
    if (options.pictureWidth > 0 && options.pictureHeight > 0) {
        const PictureFit fit =
            FitPicture(options.pictureWidth, options.pictureHeight, DrawableWidth(), DrawableHeight());
        pictureWidth = fit.width;
        pictureHeight = fit.height;
    } else {
        pictureWidth = DrawableWidth();
        pictureHeight = DrawableHeight();
    }
    UpdateViewSize();
    input.SetPointerPresent(!offscreen && SDL_GetMouseFocus() == window);
    return {};
}

void Host::State::BoundFramesInFlight() {
    glFlush();
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0); fence != nullptr) {
        framesInFlight.push_back(fence);
    }
    while (framesInFlight.size() > kFramesInFlight) {
        GLsync oldest = framesInFlight.front();
        framesInFlight.pop_front();
        // A generous timeout: a lost context must not hang the loop.
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceTimeoutNs);
        glDeleteSync(oldest);
    }
}

void Host::State::DropFences() {
    for (GLsync fence : framesInFlight) {
        glDeleteSync(fence);
    }
    framesInFlight.clear();
}

bool Host::State::PictureIsWindow() const {
    return pictureWidth == DrawableWidth() && pictureHeight == DrawableHeight();
}

void Host::State::DropPictureFramebuffer() {
    if (pictureFramebuffer != 0) glDeleteFramebuffers(1, &pictureFramebuffer);
    if (pictureColor != 0) glDeleteTextures(1, &pictureColor);
    if (pictureDepth != 0) glDeleteRenderbuffers(1, &pictureDepth);
    pictureFramebuffer = 0;
    pictureColor = 0;
    pictureDepth = 0;
}

void Host::State::BeginPicture() {
    if (PictureIsWindow() || pictureWidth < 1 || pictureHeight < 1) {
        SetScreenFramebuffer(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (pictureFramebuffer == 0) {
        // The window's own framebuffer's make-up: colour, 24-bit depth, 8-bit stencil.
        glGenTextures(1, &pictureColor);
        glBindTexture(GL_TEXTURE_2D, pictureColor);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, pictureWidth, pictureHeight);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &pictureDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, pictureDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pictureWidth, pictureHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &pictureFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, pictureFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pictureColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, pictureDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log->Error("host: cannot draw a " + std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight) +
                       " picture apart from the window; it is drawn into the window's corner");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            DropPictureFramebuffer();
            SetScreenFramebuffer(0);
            return;
        }
    }
    SetScreenFramebuffer(pictureFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, pictureFramebuffer);
}

void Host::State::PresentPicture() {
    if (pictureFramebuffer == 0 || ScreenFramebuffer() != pictureFramebuffer) return;
    const PictureFit fit = Fit();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, pictureFramebuffer);
    if (fit.width > 0 && fit.height > 0) {
        glBlitFramebuffer(0, 0, pictureWidth, pictureHeight, fit.x, fit.y, fit.x + fit.width, fit.y + fit.height,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Host::State::DrawPicture(const FrameInfo& frame, const std::function<void(const FrameInfo&)>& draw) {
    BeginPicture();
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_SCISSOR_TEST);
    if (draw) {
        draw(frame);
    } else {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    PresentPicture();
}

void Host::State::Close() {
    if (context != nullptr) {
        DropFences();
        DropPictureFramebuffer();
        SetScreenFramebuffer(0);
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (SDL_WasInit(0) == 0) {
        SDL_Quit();
    }
}

int Host::State::DrawableWidth() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    return width;
}

int Host::State::DrawableHeight() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    return height;
}

void Host::State::UpdateViewSize() {
    int windowWidth = 0;
    int windowHeight = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    input.SetViewSize(windowWidth, windowHeight, drawableWidth, drawableHeight);
    const PictureFit fit = FitPicture(pictureWidth, pictureHeight, drawableWidth, drawableHeight);
    input.SetPicture(static_cast<float>(fit.x), static_cast<float>(fit.y), static_cast<float>(fit.width),
                     static_cast<float>(fit.height), pictureWidth, pictureHeight);
}

Host::Host(std::unique_ptr<State> state) : state_(std::move(state)) { g_handlers.Install(); }

Host::~Host() {
    StopRoutingSoundMessages();
    state_.reset();
    g_handlers.Restore();
    g_hostOpen = false;
}

Host::Created Host::Create(const HostOptions& options, Logger* log) {
    if (options.width < 1 || options.height < 1 || options.width > kMaxSurfaceSide ||
        options.height > kMaxSurfaceSide) {
        return {nullptr, "the window size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                             " is out of range (1 to " + std::to_string(kMaxSurfaceSide) + ")"};
    }
    if (g_hostOpen.exchange(true)) {
        return {nullptr, "a host is already open"};
    }
    auto state = std::make_unique<State>();
    if (log != nullptr) {
        state->log = log;
    }
    RouteSoundMessages(state->log);
    // SIGINT and SIGTERM are the host's own (see InterruptHandlers), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    bool offscreen = options.headless;
    if (!offscreen && !HasDisplay()) {
        state->log->Info("no display (DISPLAY and WAYLAND_DISPLAY are unset): running headless");
        offscreen = true;
    }
    if (!offscreen) {
        std::string error = state->Open(options, false);
        if (error.empty()) {
            return {std::unique_ptr<Host>(new Host(std::move(state))), {}};
        }
        state->log->Warning(error + "; running headless");
        offscreen = true;
    }
    std::string error = state->Open(options, true);
    if (!error.empty()) {
        StopRoutingSoundMessages();
        state.reset();
        g_hostOpen = false;
        return {nullptr, error};
    }
    return {std::unique_ptr<Host>(new Host(std::move(state))), {}};
}

double Host::FramePeriod(int targetFrameRate) {
    return 1.0 / static_cast<double>(targetFrameRate > 0 ? targetFrameRate : kDefaultFrameRate);
}

RunResult Host::Run(World& world, const RunOptions& options) {
    State& s = *state_;
    RunResult result;
    s.lastFrame.reset();
    FramePacer pacer;
    double frameStart = SecondsNow();
    pacer.Start(frameStart);
    double time = 0.0;
    int appliedVsync = INT_MIN;
    std::optional<ScriptRunner> script;
    if (options.script != nullptr) {
        script.emplace(*options.script, options.scriptTarget, options.screenshotDir, &GetClipboard());
    }

    while ((options.maxFrames <= 0 || result.frames < options.maxFrames) && !(script && script->Failed())) {
        s.UpdateViewSize();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                result.userQuit = true;
            } else if (const std::optional<bool> paused = PauseChange(event)) {
                world.SetApplicationPaused(*paused);
            } else {
                s.input.Handle(event);
            }
        }
        result.interruptedBy = g_interrupt.load();
        if (result.userQuit || result.interruptedBy != 0) {
            break;
        }
        const int64_t frame = result.frames + 1;
        if (script) {
            script->BeginFrame(frame, time, s.pictureWidth, s.pictureHeight, s.input);
            if (script->Failed()) {
                // What the failed step looked at: the frame the reader saw last. A window keeps
                // each frame; an offscreen surface (an EGL pbuffer, which a swap leaves as it
                // is) still holds it. Drawn again without a tick, the frame would be empty.
                if (options.keepLastFrame && result.frames > 0 && s.headless) {
                    s.lastFrame = ReadPixels();
                }
                break;
            }
            if (const std::optional<bool>& paused = script->PauseDue()) world.SetApplicationPaused(*paused);
        }
        result.frames = frame;
        world.SetInput(s.input.TakeFrame());

        const double period = FramePeriod(world.TargetFrameRate());
        float delta = static_cast<float>(period);
        if (!s.headless) {
            const double now = SecondsNow();
            if (frame > 1) {
                delta = static_cast<float>(now - frameStart);
            }
            frameStart = now;
        }
        time += static_cast<double>(delta);
        world.Tick(delta);

        if (!s.headless && world.VSyncCount() != appliedVsync) {
            appliedVsync = world.VSyncCount();
            ApplySwapInterval(appliedVsync);
        }

        FrameInfo info;
        info.frame = frame;
        info.delta = delta;
        info.time = time;
        info.width = s.pictureWidth;
        info.height = s.pictureHeight;
        s.DrawPicture(info, options.draw);

        if (script && script->ScreenshotDue()) {
            const std::string& path = *script->ScreenshotDue();
            const std::string error = WritePng(path, ReadPixels());
            if (error.empty()) {
                result.screenshots.push_back(path);
            }
            script->ScreenshotSaved(error);
        }
        const bool scriptStops = script && (script->Failed() || (options.stopWhenScriptEnds && script->Finished()));
        const bool last = world.QuitRequested() || scriptStops || (options.maxFrames > 0 && frame >= options.maxFrames);
        // In a window the user may close it at any frame, so each frame is kept in turn.
        if (options.keepLastFrame && (last || !s.headless)) {
            s.lastFrame = ReadPixels();
        }
        SDL_GL_SwapWindow(s.window);
        s.BoundFramesInFlight();
        if (world.QuitRequested()) {
            result.worldQuit = true;
            break;
        }
        if (scriptStops) {
            break;
        }
        if (!s.headless && !last) {
            const double wait = pacer.Wait(SecondsNow(), period);
            if (wait > 0.0) {
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
        }
    }
    if (script) {
        if (!result.userQuit && result.interruptedBy == 0) {
            script->RunStopped(result.frames, !result.worldQuit);
        }
        result.scriptEnded = script->Finished();
        result.scriptFailure = script->Failure();
    }
    return result;
}

bool Host::Headless() const { return state_->headless; }

Clipboard& Host::GetClipboard() {
    if (state_->headless) return state_->memoryClipboard;
    return state_->sdlClipboard;
}
std::string Host::VideoDriver() const { return state_->driver; }
std::string Host::Renderer() const { return state_->renderer; }
int Host::DrawableWidth() const { return state_->pictureWidth; }
int Host::DrawableHeight() const { return state_->pictureHeight; }
int Host::WindowPixelWidth() const { return state_->DrawableWidth(); }
int Host::WindowPixelHeight() const { return state_->DrawableHeight(); }
PictureFit Host::PictureInWindow() const { return state_->Fit(); }

PixelImage Host::ReadPixels() const {
    PixelImage image;
    image.width = WindowPixelWidth();
    image.height = WindowPixelHeight();
    if (image.width <= 0 || image.height <= 0) {
        return {};
    }
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * static_cast<size_t>(image.height));
    // Read tightly packed rows from the default framebuffer whatever the drawing code left
    // bound or set, and put its state back afterwards.
    GLint readFramebuffer = 0;
    GLint packBuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    const GLenum packParameters[] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS};
    GLint packValues[4] = {4, 0, 0, 0};
    for (size_t i = 0; i < 4; ++i) {
        glGetIntegerv(packParameters[i], &packValues[i]);
        glPixelStorei(packParameters[i], i == 0 ? 1 : 0);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    for (size_t i = 0; i < 4; ++i) {
        glPixelStorei(packParameters[i], packValues[i]);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    // GL counts rows from the bottom; images count them from the top.
    image.rgba.resize(bottomUp.size());
    for (int row = 0; row < image.height; ++row) {
        const size_t from = static_cast<size_t>(image.height - 1 - row) * rowBytes;
        std::memcpy(image.rgba.data() + static_cast<size_t>(row) * rowBytes, bottomUp.data() + from, rowBytes);
    }
    return image;
}

const std::optional<PixelImage>& Host::LastFrame() const { return state_->lastFrame; }

std::string Host::SaveScreenshot(const std::string& path) const {
    if (state_->lastFrame) {
        return WritePng(path, *state_->lastFrame);
    }
    return WritePng(path, ReadPixels());
}

}  // namespace Taleweave::Platform
