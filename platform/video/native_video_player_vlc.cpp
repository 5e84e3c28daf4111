/*
 * Plays a local file through libVLC, whose functions are looked up at run time, and turns its
 * decoded pictures into a texture. LoadLocal registers the C trampolines and starts playback;
 * libVLC then calls OnFormat to size the frame buffer, and OnLock and OnUnlock around each picture
 * it writes. Update, on the caller's side, converts a finished picture under frameLock_ and
 * uploads it. That lock guards the buffer, its size and the ready flag, which is all the two sides
 * share. The first texture pauses playback, and Play, Pause and Stop act only while a texture
 * exists.
 */
#include "platform/video/native_video_player_vlc.h"

#include <vlc/vlc.h>

#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/shared_library.h"
#include "platform/render/texture.h"

namespace Taleweave::Platform {

// The functions of libVLC, looked up once per process.
struct NativeVideoPlayer_VLC::Api {
    Platform::SharedLibrary library;
    decltype(&libvlc_new) vlcNew = nullptr;
    decltype(&libvlc_release) release = nullptr;
    decltype(&libvlc_media_new_path) mediaNewPath = nullptr;
    decltype(&libvlc_media_release) mediaRelease = nullptr;
    decltype(&libvlc_media_player_new_from_media) playerNew = nullptr;
    decltype(&libvlc_media_player_release) playerRelease = nullptr;
    decltype(&libvlc_media_player_play) play = nullptr;
    decltype(&libvlc_media_player_pause) pause = nullptr;
    decltype(&libvlc_media_player_stop) stop = nullptr;
    decltype(&libvlc_video_set_callbacks) setCallbacks = nullptr;
    decltype(&libvlc_video_set_format_callbacks) setFormatCallbacks = nullptr;
    decltype(&libvlc_audio_set_volume) setVolume = nullptr;

    // The library with every function, or none after one warning line; one per process while
    // a player holds it (the shared library is loaded once).
    static std::shared_ptr<Api> Load() {
        // Weak, so the library goes with its last user and a later load opens it again. A failed
        // attempt is not stored, so the next load tries anew.
        static std::weak_ptr<Api> shared;
        if (auto api = shared.lock()) return api;
        auto api = std::make_shared<Api>();
        std::string error;
        if (!api->library.Open(kLibraryName, &error)) {
            ProcessLog().Warning("NativeVideoPlayer_VLC Library not found: " + error);
            return nullptr;
        }
        bool ok = true;
        // Fills one slot with the function type taken from the slot itself. Once a lookup has
        // failed, later ones get no error string, so the warning names the first missing function.
        auto bind = [&](auto& slot, const char* name) {
            using F = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
            slot = api->library.Function<F>(name, ok ? &error : nullptr);
            if (slot == nullptr) ok = false;
        };
        bind(api->vlcNew, "libvlc_new");
        bind(api->release, "libvlc_release");
        bind(api->mediaNewPath, "libvlc_media_new_path");
        bind(api->mediaRelease, "libvlc_media_release");
        bind(api->playerNew, "libvlc_media_player_new_from_media");
        bind(api->playerRelease, "libvlc_media_player_release");
        bind(api->play, "libvlc_media_player_play");
        bind(api->pause, "libvlc_media_player_pause");
        bind(api->stop, "libvlc_media_player_stop");
        bind(api->setCallbacks, "libvlc_video_set_callbacks");
        bind(api->setFormatCallbacks, "libvlc_video_set_format_callbacks");
        bind(api->setVolume, "libvlc_audio_set_volume");
        if (!ok) {
            ProcessLog().Warning("NativeVideoPlayer_VLC: required function not found in NativeVideoPlayer library: " +
                                 error);
            return nullptr;
        }
        shared = api;
        return api;
    }
};

namespace {

// libVLC passes the format callback a pointer to the opaque value, but passes the other callbacks
// the value itself, hence the extra dereference here.
unsigned FormatTrampoline(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                          unsigned* lines) {
    return static_cast<NativeVideoPlayer_VLC*>(*opaque)->OnFormat(chroma, width, height, pitches, lines);
}
void* LockTrampoline(void* opaque, void** planes) {
    return static_cast<NativeVideoPlayer_VLC*>(opaque)->OnLock(planes);
}
void UnlockTrampoline(void* opaque, void*, void* const*) { static_cast<NativeVideoPlayer_VLC*>(opaque)->OnUnlock(); }
void DisplayTrampoline(void*, void*) {}
void CleanupTrampoline(void*) {}

}  // namespace

NativeVideoPlayer_VLC::NativeVideoPlayer_VLC() = default;
NativeVideoPlayer_VLC::~NativeVideoPlayer_VLC() { Release(); }

// The repeat option must stay last: OptionCount leaves it out by passing 3 instead of 4 when the
// video should not loop.
std::vector<const char*> NativeVideoPlayer_VLC::Options() {
    return {"--no-xlib", "--no-video-title-show", "--video-filter=transform{type=vflip}", "--input-repeat=65545"};
}

int NativeVideoPlayer_VLC::LibVlcVolume(float volume) {
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(volume > 0.0f)) return 0;
    // Clamped before the conversion, because casting a float beyond the range of int is undefined.
    // 5.0 becomes 2.0 and gives 200; 0.999 gives 99.
    if (volume > 2.0f) volume = 2.0f;
    return static_cast<int>(volume * 100.0f);
}

std::shared_ptr<Platform::Texture> NativeVideoPlayer_VLC::GetTexture() { return texture_; }

bool NativeVideoPlayer_VLC::LoadLocal(const std::string& path, bool loop) {
    api_ = Api::Load();
    if (!api_) return false;
    const std::vector<const char*> options = Options();
    instance_ = api_->vlcNew(OptionCount(loop), options.data());
    if (instance_ == nullptr) return false;
    auto* instance = static_cast<libvlc_instance_t*>(instance_);
    libvlc_media_t* media = api_->mediaNewPath(instance, path.c_str());
    if (media == nullptr) {
        // A refused load frees what it made: the front drops the object without a Release.
        api_->release(instance);
        instance_ = nullptr;
        return false;
    }
    mediaPlayer_ = api_->playerNew(media);
    // The player keeps its own reference to the media, so this one is given up whether or not the
    // player was made.
    api_->mediaRelease(media);
    if (mediaPlayer_ == nullptr) {
        api_->release(instance);
        instance_ = nullptr;
        return false;
    }
    auto* player = static_cast<libvlc_media_player_t*>(mediaPlayer_);
    // The callbacks must be in place before play, since libVLC picks its video output when
    // playback starts.
    api_->setCallbacks(player, LockTrampoline, UnlockTrampoline, DisplayTrampoline, this);
    api_->setFormatCallbacks(player, FormatTrampoline, CleanupTrampoline);
    // Applies a volume that was set before the load, when there was no player to take it.
    SetVolume(volume_);
    api_->play(player);
    return true;
}

unsigned NativeVideoPlayer_VLC::OnFormat(char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                                         unsigned* lines) {
    const unsigned w = *width;
    const unsigned h = *height;
    // A zero or oversized picture is refused (libVLC then shows nothing).
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return 0;
    {
        std::lock_guard lock(frameLock_);
        videoWidth_ = static_cast<int>(w);
        videoHeight_ = static_cast<int>(h);
        // One buffer for the current size; a new size replaces the old buffer.
        frameBuffer_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
        // The buffer now holds zeros, so a picture announced earlier must not be taken from it.
        frameReady_ = false;
    }
    // The chroma is a four-character code without a terminator, so exactly four bytes are written.
    std::memcpy(chroma, "RV24", 4);
    pitches[0] = w * 3;
    lines[0] = h;
    return 1;
}

void* NativeVideoPlayer_VLC::OnLock(void** planes) {
    // Stays locked after the return, while libVLC writes the picture, so Update cannot read half a
    // frame. OnUnlock must follow on the same thread, as a std::mutex requires.
    frameLock_.lock();
    planes[0] = frameBuffer_.data();
    return nullptr;
}

void NativeVideoPlayer_VLC::OnUnlock() {
    frameReady_ = true;
    frameLock_.unlock();
}

void NativeVideoPlayer_VLC::Update() {
    if (!frameReady_.load()) return;
    bool created = false;
    int width = 0;
    int height = 0;
    {
        std::lock_guard lock(frameLock_);
        // Cleared under the lock, so a picture finished after this block sets the flag again and
        // is taken by a later Update.
        frameReady_ = false;
        width = videoWidth_;
        height = videoHeight_;
        if (width < 1 || height < 1) return;
        // RV24 lays each pixel out blue, green, red in memory; the texture takes red first.
        const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (frameBuffer_.size() < pixels * 3) return;
        rgba_.resize(pixels * 4);
        // Pixel i moves from byte 3i to byte 4i: pixel 1 reads bytes 3 to 5 and writes bytes 4 to
        // 7, with alpha set to opaque. The upload works from this copy after the lock is released,
        // so it does not hold up the decoder.
        for (size_t i = 0; i < pixels; ++i) {
            rgba_[i * 4 + 0] = frameBuffer_[i * 3 + 2];
            rgba_[i * 4 + 1] = frameBuffer_[i * 3 + 1];
            rgba_[i * 4 + 2] = frameBuffer_[i * 3 + 0];
            rgba_[i * 4 + 3] = 255;
        }
    }
    if (texture_ && (texture_->Width() != width || texture_->Height() != height)) {
        // A new picture size: a texture of that size, never a copy past the old one.
        texture_->Destroy();
        texture_.reset();
    }
    if (!texture_) {
        Platform::Texture2D::Created made =
            Platform::Texture2D::Create(width, height, Platform::PixelFormat::Rgba32, false);
        // This picture is dropped, as its flag is already cleared; the next one tries again.
        if (!made.texture) return;
        texture_ = std::move(made.texture);
        created = true;
    }
    // libVLC 3 leaves RV24 pictures unflipped (its transform filter takes no packed RGB), so
    // the buffer holds the top row first.
    texture_->UploadRgba(rgba_, true);
    // The load started playback just to get a first picture. With that shown, the video waits for
    // Play.
    if (created && mediaPlayer_ != nullptr) api_->pause(static_cast<libvlc_media_player_t*>(mediaPlayer_));
}

void NativeVideoPlayer_VLC::SetVolume(float volume) {
    volume_ = volume;
    if (mediaPlayer_ != nullptr)
        api_->setVolume(static_cast<libvlc_media_player_t*>(mediaPlayer_), LibVlcVolume(volume));
}

void NativeVideoPlayer_VLC::Play() {
    // Without a texture the controls do nothing, so the playback begun by the load runs on to its
    // first picture.
    if (mediaPlayer_ != nullptr && texture_) api_->play(static_cast<libvlc_media_player_t*>(mediaPlayer_));
}

void NativeVideoPlayer_VLC::Pause() {
    if (mediaPlayer_ != nullptr && texture_) api_->pause(static_cast<libvlc_media_player_t*>(mediaPlayer_));
}

void NativeVideoPlayer_VLC::Stop() {
    if (mediaPlayer_ != nullptr && texture_) api_->stop(static_cast<libvlc_media_player_t*>(mediaPlayer_));
}

// Can run repeatedly and without a load, because each handle is nulled once freed; the destructor
// relies on this. The volume is kept for a later load.
void NativeVideoPlayer_VLC::Release() {
    if (mediaPlayer_ != nullptr) {
        // The player goes before its instance, and outside frameLock_: libVLC may still be
        // finishing a picture, and its callbacks need that lock.
        api_->playerRelease(static_cast<libvlc_media_player_t*>(mediaPlayer_));
        mediaPlayer_ = nullptr;
    }
    if (instance_ != nullptr) {
        api_->release(static_cast<libvlc_instance_t*>(instance_));
        instance_ = nullptr;
    }
    {
        std::lock_guard lock(frameLock_);
        frameReady_ = false;
        videoWidth_ = 0;
        videoHeight_ = 0;
        frameBuffer_.clear();
        frameBuffer_.shrink_to_fit();
    }
    if (texture_) {
        texture_->Destroy();
        texture_.reset();
    }
}

}  // namespace Taleweave::Platform
