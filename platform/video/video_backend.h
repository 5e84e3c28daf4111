#pragma once
// IVideoBackend: one kind of video decoder behind the scene's NativeVideoPlayer, the one
// interface through which the player reaches a decoding library or a device's player (the
// back ends beside this file: libVLC, the Android player, the Apple placeholder; the engine
// player's back end sits with the front, as it needs the front's cache files). The operations
// keep this order in every kind. The front makes one back end per load, calls Update once per
// frame from a successful load until Release, and drops the object after Release.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Taleweave::Platform {

class Texture;

class IVideoBackend {
public:
    virtual ~IVideoBackend() = default;

    // The texture showing the video (owned by the back end); none until there is one.
    virtual std::shared_ptr<Platform::Texture> GetTexture() = 0;
    // Begin loading an existing local file, a URL, or a whole file in memory. False: the
    // kind did not take it, and the front calls nothing else on this object.
    virtual bool LoadLocal(const std::string& path, bool loop) = 0;
    virtual bool LoadUrl(const std::string& url, bool loop) = 0;
    virtual bool LoadData(const std::vector<std::uint8_t>& data, bool loop) = 0;
    // True once the picture is available.
    virtual bool IsPrepared() = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Ends playback; only right before Release, while playback is wanted.
    virtual void Stop() = 0;
    virtual void Update() = 0;
    // Frees everything of the load; a second call does nothing.
    virtual void Release() = 0;

    // The kind's name, for the log.
    virtual const char* KindName() const = 0;
};

}  // namespace Taleweave::Platform
