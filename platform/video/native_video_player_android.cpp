/*
 * Plays a video with a Java player and copies its pictures into a GL texture through a native
 * plug-in. Load makes the player and registers the shared State under an integer id, the only
 * thing a render event carries; the OnRender functions look the State up again on the render
 * thread. Update waits for the player to be ready, reads the size, queues the creation of the
 * blit, and then wraps the output texture and queues an update each frame. Release parks the
 * player in releasedPlayer, so that the destroy event can free the surface, the blit and the Java
 * object.
 */
#include "platform/video/native_video_player_android.h"

#include <map>

#include "platform/android/java_bridge.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"

namespace Taleweave::Platform {

namespace {

using Platform::Android::JavaError;
using Platform::Android::JavaObject;
using Platform::Android::JavaValue;
using State = NativeVideoPlayer_Android::State;

using BlitCreate = std::intptr_t();
using BlitInitialize = std::int32_t(std::intptr_t, std::int32_t, std::int32_t, std::int32_t);
using BlitUpdate = void(std::intptr_t);
using BlitDestroy = void(std::intptr_t);

// registryLock guards the registry and the id counter, pluginLock the plug-in and its four
// functions.
struct Process {
    std::mutex registryLock;
    bool availabilityChecked = false;
    bool available = false;
    std::map<std::int32_t, std::shared_ptr<State>> registry;
    std::int32_t nextInstanceId = 0;
    // The plug-in, resolved on the render thread at first use.
    std::mutex pluginLock;
    std::shared_ptr<Platform::Android::INativePlugin> plugin;
    BlitCreate* create = nullptr;
    BlitInitialize* initialize = nullptr;
    BlitUpdate* update = nullptr;
    BlitDestroy* destroy = nullptr;
};

// One per process: the native plugin is the process's.
Process& TheProcess() {
    static Process process;
    return process;
}

// The pointer is copied under the lock, so a render callback keeps its State alive even if the
// entry is erased meanwhile. Ids that are not registered, -1 among them, give null.
std::shared_ptr<State> Lookup(std::int32_t id) {
    std::lock_guard lock(TheProcess().registryLock);
    const auto it = TheProcess().registry.find(id);
    return it != TheProcess().registry.end() ? it->second : nullptr;
}

// An answer of another type counts as false here, while AsInt throws, since no int could stand for
// "no answer".
bool AsBool(const JavaValue& value) { return std::holds_alternative<bool>(value) && std::get<bool>(value); }
std::int32_t AsInt(const JavaValue& value) {
    if (!std::holds_alternative<std::int32_t>(value)) throw JavaError("not an int");
    return std::get<std::int32_t>(value);
}

// The plug-in's functions, resolved once; false when the plug-in or a function is missing.
bool ResolvePlugin(const Platform::Android::Environment& env) {
    Process& p = TheProcess();
    std::lock_guard lock(p.pluginLock);
    // `create` is set only after all four functions were found, so testing it alone is enough.
    if (p.create != nullptr) return true;
    if (!p.plugin && env.openPlugin) p.plugin = env.openPlugin(NativeVideoPlayer_Android::kPluginName);
    if (!p.plugin) return false;
    auto* create = reinterpret_cast<BlitCreate*>(p.plugin->Find("NativeVideoPlayerBlit_Create"));
    auto* initialize = reinterpret_cast<BlitInitialize*>(p.plugin->Find("NativeVideoPlayerBlit_Initialize"));
    auto* update = reinterpret_cast<BlitUpdate*>(p.plugin->Find("NativeVideoPlayerBlit_Update"));
    auto* destroy = reinterpret_cast<BlitDestroy*>(p.plugin->Find("NativeVideoPlayerBlit_Destroy"));
    // The functions are held in locals until this check, so a partly resolved plug-in leaves the
    // record unset and a later call looks them up again, without opening the plug-in twice.
    if (create == nullptr || initialize == nullptr || update == nullptr || destroy == nullptr) return false;
    p.create = create;
    p.initialize = initialize;
    p.update = update;
    p.destroy = destroy;
    return true;
}

}  // namespace

bool NativeVideoPlayer_Android::IsAvailable() {
    Process& p = TheProcess();
    // The first answer is kept, a negative one too, so the environment must be in place before the
    // first call.
    if (p.availabilityChecked) return p.available;
    p.availabilityChecked = true;
    const auto env = Platform::Android::CurrentEnvironment();
    if (!env || (env->graphicsApi != Platform::Android::GraphicsApi::OpenGLES2 &&
                 env->graphicsApi != Platform::Android::GraphicsApi::OpenGLES3)) {
        return false;
    }
    if (!env->java) return false;
    try {
        p.available = AsBool(env->java->CallStatic(kJavaClass, "isAvailable", {}));
    } catch (const std::exception&) {
        p.available = false;
    }
    return p.available;
}

void NativeVideoPlayer_Android::ResetForTesting() {
    Process& p = TheProcess();
    {
        std::lock_guard lock(p.registryLock);
        p.registry.clear();
        p.nextInstanceId = 0;
        p.availabilityChecked = false;
        p.available = false;
    }
    std::lock_guard lock(p.pluginLock);
    p.plugin.reset();
    p.create = nullptr;
    p.initialize = nullptr;
    p.update = nullptr;
    p.destroy = nullptr;
}

std::size_t NativeVideoPlayer_Android::RegisteredCount() {
    std::lock_guard lock(TheProcess().registryLock);
    return TheProcess().registry.size();
}

std::int32_t NativeVideoPlayer_Android::InstanceId() const { return state_->instanceId.load(); }

NativeVideoPlayer_Android::~NativeVideoPlayer_Android() {
    Release();
    // A Java player whose surface was never made is released with the object.
    std::shared_ptr<JavaObject> released;
    {
        std::lock_guard lock(state_->playerMutex);
        // With a blit present, the queued destroy event needs the player and frees it; the
        // registry keeps the State alive until then. Moving the pointer out under the mutex means
        // that just one side gets it.
        if (state_->blit.load() == 0) released = std::move(state_->releasedPlayer);
    }
    if (released) {
        if (const auto env = Platform::Android::CurrentEnvironment(); env && env->java) {
            try {
                env->java->Release(*released);
            } catch (const std::exception& e) {
                ProcessLog().Warning(std::string("unable to free a released android video ") + e.what());
            }
        }
    }
}

// `call` starts the actual loading on the new player and says whether Java accepted it. It runs
// only after an environment with Java was found and the player was made.
bool NativeVideoPlayer_Android::Load(const std::function<bool(JavaObject&)>& call) {
    if (!IsAvailable()) return false;
    const auto env = Platform::Android::CurrentEnvironment();
    if (!env || !env->java) return false;
    std::shared_ptr<JavaObject> player;
    try {
        player = env->java->NewObject(kJavaClass);
    } catch (const std::exception& e) {
        ProcessLog().Error(std::string("Unable to create android video: ") + e.what());
        return false;
    }
    if (!player) return false;
    bool accepted = false;
    try {
        accepted = call(*player);
    } catch (const std::exception& e) {
        ProcessLog().Error(std::string("unable to load android video ") + e.what());
        accepted = false;
    }
    // A refused player never reaches state_, so Release would not find it; it has to be freed
    // here.
    if (!accepted) {
        try {
            env->java->Release(*player);
        } catch (const std::exception& e) {
            ProcessLog().Warning(std::string("unable to free a refused android video ") + e.what());
        }
        return false;
    }
    {
        std::lock_guard lock(state_->playerMutex);
        // The player is stored before Register publishes the State, so a render callback that
        // finds the id also finds the player.
        state_->player = std::move(player);
    }
    Register();
    isReady_ = false;
    return true;
}

bool NativeVideoPlayer_Android::LoadLocal(const std::string& path, bool loop) {
    const auto env = Platform::Android::CurrentEnvironment();
    return Load([&](JavaObject& player) { return AsBool(env->java->Call(player, "videoWithPath", {path, loop})); });
}

bool NativeVideoPlayer_Android::LoadData(const std::vector<std::uint8_t>& data, bool loop) {
    const auto env = Platform::Android::CurrentEnvironment();
    return Load([&](JavaObject& player) { return AsBool(env->java->Call(player, "videoWithData", {data, loop})); });
}

void NativeVideoPlayer_Android::Register() {
    Process& p = TheProcess();
    std::lock_guard lock(p.registryLock);
    // Ids count up and are not reused while the process runs normally, so a late event for an old
    // video finds nothing instead of hitting a newer one.
    const std::int32_t id = p.nextInstanceId++;
    state_->instanceId = id;
    p.registry[id] = state_;
}

void NativeVideoPlayer_Android::Unregister() {
    // The exchange makes a second call return early, as -1 marks an unregistered State.
    const std::int32_t id = state_->instanceId.exchange(-1);
    if (id < 0) return;
    std::lock_guard lock(TheProcess().registryLock);
    TheProcess().registry.erase(id);
}

void NativeVideoPlayer_Android::Update() {
    std::shared_ptr<JavaObject> player;
    {
        std::lock_guard lock(state_->playerMutex);
        // A copy of the pointer is enough to keep the player alive, so the mutex is not held
        // during the Java calls below.
        player = state_->player;
    }
    if (!player) return;
    const auto env = Platform::Android::CurrentEnvironment();
    if (!env || !env->java) return;
    if (!isReady_) {
        try {
            isReady_ = AsBool(env->java->Call(*player, "isReady", {}));
        } catch (const std::exception&) {
            isReady_ = false;
        }
        if (!isReady_) return;
    }
    // A height below 1 means that the size is not known yet, and it is asked for again on the next
    // Update. Once Java reports 1280 by 720, this call queues the blit's creation and returns, and
    // later calls skip the block.
    if (state_->videoHeight.load() < 1) {
        try {
            state_->videoWidth = AsInt(env->java->Call(*player, "getVideoWidth", {}));
            if (state_->videoWidth.load() < 0) return;
            state_->videoHeight = AsInt(env->java->Call(*player, "getVideoHeight", {}));
            if (state_->videoHeight.load() < 0) return;
            if (state_->blit.load() == 0 && state_->videoWidth.load() >= 1 && state_->videoHeight.load() >= 1) {
                if (!env->renderEvents) throw JavaError("no render thread");
                env->renderEvents->Issue(&OnRenderCreate, state_->instanceId.load());
                ProcessLog().Info("Called to create Blit");
                return;
            }
        } catch (const std::exception& e) {
            ProcessLog().Error(std::string("NativeVideoPlayer.Update ") + e.what());
            return;
        }
    }
    // The id is filled in by OnRenderCreate on the render thread, so it may take some frames to
    // appear; the texture is wrapped once, when the id is at least 1.
    if (!texture_ && state_->outputTextureId.load() >= 1 && env->wrapTexture) {
        texture_ = env->wrapTexture(static_cast<std::uint32_t>(state_->outputTextureId.load()),
                                    state_->videoWidth.load(), state_->videoHeight.load());
    }
    // This may be queued before the blit exists; OnRenderUpdate then does nothing.
    if (env->renderEvents) env->renderEvents->Issue(&OnRenderUpdate, state_->instanceId.load());
}

// `verb` serves only the log line. Without a player the call does nothing.
void NativeVideoPlayer_Android::CallPlayer(const char* method, const char* verb) {
    std::shared_ptr<JavaObject> player;
    {
        std::lock_guard lock(state_->playerMutex);
        player = state_->player;
    }
    if (const auto env = Platform::Android::CurrentEnvironment(); player && env && env->java) {
        // A Java failure is logged here: left to the caller it would end the frame loop.
        try {
            env->java->Call(*player, method, {});
        } catch (const std::exception& e) {
            ProcessLog().Error(std::string("unable to ") + verb + " android video " + e.what());
        }
    }
}

void NativeVideoPlayer_Android::Play() { CallPlayer("playVideo", "play"); }
void NativeVideoPlayer_Android::Pause() { CallPlayer("pauseVideo", "pause"); }
void NativeVideoPlayer_Android::Stop() { CallPlayer("stopVideo", "stop"); }

void NativeVideoPlayer_Android::Release() {
    const auto env = Platform::Android::CurrentEnvironment();
    bool destroyIssued = false;
    std::shared_ptr<JavaObject> player;
    {
        std::lock_guard lock(state_->playerMutex);
        player = state_->player;
        // Both pointers change under one lock: Update and the play controls stop seeing the player
        // at once, while the render thread can still reach it to free its surface.
        if (player) state_->releasedPlayer = player;
        state_->player.reset();
    }
    if (player) {
        if (env && env->java) {
            try {
                env->java->Call(*player, "releaseVideo", {});
            } catch (const std::exception& e) {
                ProcessLog().Error(std::string("unable to release android video ") + e.what());
            }
        }
        // A blit is destroyed on the render thread, so its cleanup is queued. Without a blit the
        // State is unregistered below, and a create event handled after that finds nothing.
        if (state_->blit.load() != 0 && env && env->renderEvents) {
            env->renderEvents->Issue(&OnRenderDestroy, state_->instanceId.load());
            destroyIssued = true;
            // The destructor calls Release again, this time with no player. Without this flag that
            // call would unregister the State, and the waiting destroy event could no longer find
            // the blit.
            destroyPending_ = true;
        }
    }
    // Only the wrapper goes: the GL texture belongs to the blit.
    texture_.reset();
    // With a destroy event queued, the render thread unregisters the object.
    if (!destroyIssued && !destroyPending_) Unregister();
}

void NativeVideoPlayer_Android::OnRenderCreate(std::int32_t id) {
    const std::shared_ptr<State> state = Lookup(id);
    // A repeated create event must not make a second blit over the first.
    if (!state || state->blit.load() != 0) return;
    const auto env = Platform::Android::CurrentEnvironment();
    if (!env || !ResolvePlugin(*env)) return;
    std::int32_t source = 0;
    std::shared_ptr<JavaObject> player;
    {
        std::lock_guard lock(state->playerMutex);
        player = state->player;
    }
    if (player && env->java) {
        try {
            // Java can be called only from a thread attached to its virtual machine, so each
            // render callback attaches before its first call.
            env->java->AttachCurrentThread();
            source = AsInt(env->java->Call(*player, "createGLESTexture", {}));
        } catch (const std::exception&) {
            // The blit is still created when Java gives no texture; it is then initialised with
            // source 0.
            source = 0;
        }
    }
    const Process& p = TheProcess();
    const std::intptr_t blit = p.create();
    state->blit = blit;
    // The size was stored by Update before it queued this event. The returned texture id is what
    // Update waits for before wrapping.
    state->outputTextureId = p.initialize(blit, state->videoWidth.load(), state->videoHeight.load(), source);
}

void NativeVideoPlayer_Android::OnRenderUpdate(std::int32_t id) {
    const std::shared_ptr<State> state = Lookup(id);
    if (!state || state->blit.load() == 0) return;
    const auto env = Platform::Android::CurrentEnvironment();
    if (!env || !env->java || !ResolvePlugin(*env)) return;
    std::shared_ptr<JavaObject> player;
    {
        std::lock_guard lock(state->playerMutex);
        player = state->player;
    }
    if (!player) return;
    bool newFrame = false;
    try {
        env->java->AttachCurrentThread();
        newFrame = AsBool(env->java->Call(*player, "updateGLES", {}));
    } catch (const std::exception&) {
        // This runs every frame, so a failure just skips the frame without a log line.
        return;
    }
    // The copy is made only when Java reports a new picture; otherwise the texture keeps the last
    // one.
    if (newFrame) TheProcess().update(state->blit.load());
}

void NativeVideoPlayer_Android::OnRenderDestroy(std::int32_t id) {
    const std::shared_ptr<State> state = Lookup(id);
    if (!state) return;
    {
        std::lock_guard lock(TheProcess().registryLock);
        // Erasing the id first makes later events for it find nothing; the local `state` keeps the
        // record alive for the rest of the cleanup.
        TheProcess().registry.erase(id);
    }
    state->instanceId = -1;
    std::shared_ptr<JavaObject> released;
    {
        std::lock_guard lock(state->playerMutex);
        released = std::move(state->releasedPlayer);
    }
    if (!released) return;
    const auto env = Platform::Android::CurrentEnvironment();
    // Swapping in 0 before destroying keeps the handle from being destroyed twice.
    if (const std::intptr_t blit = state->blit.exchange(0); blit != 0 && env && ResolvePlugin(*env)) {
        TheProcess().destroy(blit);
    }
    if (!env || !env->java) return;
    try {
        env->java->AttachCurrentThread();
        env->java->Call(*released, "releaseSurface", {});
    } catch (const std::exception& e) {
        ProcessLog().Warning(std::string("unable to release android video surface ") + e.what());
    }
    try {
        // The Java object goes last, because releaseSurface is called on it. The separate try
        // blocks let it be freed even when releasing the surface fails.
        env->java->Release(*released);
    } catch (const std::exception& e) {
        ProcessLog().Warning(std::string("unable to free a released android video ") + e.what());
    }
}

}  // namespace Taleweave::Platform
