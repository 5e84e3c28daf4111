#pragma once
// AudioClipLoader: audio clips from sound resources (WAV, AIFF, Ogg Vorbis, MP3), the audio
// resource kind of the batches' resource cache. Where the default resource source can tell, a
// web address is fetched through the web request the loader is given (none: such a sound
// gives no clip and a log line); a streaming load of a file on the
// device reads that file while the clip plays (it stays open until Release); anything else is
// read through the source and decoded from memory. StreamingAudioFileLoader is the streaming
// form, for music and ambient sound.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_loader.h"
#include "assets/audio_decoder.h"
#include "platform/audio/audio_clip.h"
#include "platform/net/http_download.h"

namespace Taleweave::Platform {
class HttpClient;
}

namespace Taleweave::App {

class AudioClipLoader : public TypedAssetLoader<Platform::AudioClip> {
public:
    using Callback = std::function<void(std::shared_ptr<Platform::AudioClip>)>;
    // Fetches `url` and decodes it as `format`, then calls `onLoaded` exactly once.
    using WebRequest = std::function<void(const std::string& url, AudioFormat format, Callback onLoaded)>;

    AudioClipLoader() = default;
    explicit AudioClipLoader(WebRequest webRequest) : webRequest_(std::move(webRequest)) {}

    // The clip of names[0], decoded whole; completions after the loader is gone do nothing.
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
    // Drops the clip and closes the file a streamed clip reads from.
    void Release() override;

    // Loads one clip and calls `onLoaded` exactly once, with the clip or with none.
    void LoadRuntimeAudioLoader(std::string_view name, bool streaming, Callback onLoaded);
    // Through this loader's web request, its type from the address's extension; calls
    // `onLoaded` exactly once.
    void LoadFromUrl(const std::string& url, Callback onLoaded) const;
    // The format a web address's extension asks for: .wav, .aiff, .mp3 (any case), else Ogg.
    static AudioFormat FormatOfUrl(std::string_view url);

    // "http://" or "https://" at the start.
    static bool IsUrl(std::string_view text);
    // "OggS", "RIFF", "FORM" at the start, in that order; anything else is MP3.
    static AudioFormat DetectAudioFormat(std::span<const std::uint8_t> data);
    static bool StartsWithMagic(std::span<const std::uint8_t> data, std::string_view magic);

    // The largest body a sound at a web address may have, where who fetches it knows (none:
    // kMaxSoundDownloadBytes).
    using BodyLimit = std::function<std::optional<std::uint64_t>(const std::string& url)>;
    // The largest sound fetched by address whose size nothing lists.
    static constexpr std::uint64_t kMaxSoundDownloadBytes = std::uint64_t{256} << 20;
    // A web request that downloads through `client` (polled by its owner) and decodes whole: a
    // body of at most what `limit` gives for the address, and no longer than `deadline` gives a
    // download of that size; one that fails says why in one line.
    static WebRequest HttpWebRequest(std::shared_ptr<Platform::HttpClient> client, BodyLimit limit = nullptr,
                                     Platform::DownloadDeadline deadline = {});

    // The file a streamed clip reads, while it is open.
    bool HasOpenFile() const { return fileStream_ && fileStream_->IsOpen(); }

protected:
    void LoadInto(const std::vector<std::string>& names, bool streaming, std::function<void()> onComplete);

private:
    WebRequest webRequest_;
    std::shared_ptr<AudioByteStream> fileStream_;
    std::shared_ptr<AudioClipLoader*> self_ = std::make_shared<AudioClipLoader*>(this);
};

class StreamingAudioFileLoader : public AudioClipLoader {
public:
    StreamingAudioFileLoader() = default;
    explicit StreamingAudioFileLoader(WebRequest webRequest) : AudioClipLoader(std::move(webRequest)) {}
    // The clip of names[0], streamed.
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override;
};

}  // namespace Taleweave::App
