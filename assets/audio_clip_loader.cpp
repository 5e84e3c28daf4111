/*
 * Turns a sound's name into a decoded clip and hands it to a callback, or hands over null when
 * that fails. The default resource source tells where the name lives: a web address goes to the
 * web request given to the loader, a streamed device file is opened and kept by the loader, and
 * the rest is read as bytes and decoded from memory. Both Load forms go through LoadInto, which
 * stores the clip in asset only while the loader still exists. Web addresses get their format from
 * the extension, bytes at hand from their first four.
 */
#include "assets/audio_clip_loader.h"

#include <algorithm>
#include <cctype>

#include "assets/default_source.h"
#include "assets/raw_texture.h"
#include "platform/core/log.h"
#include "platform/net/http_client.h"

namespace Taleweave::App {

bool AudioClipLoader::IsUrl(std::string_view text) {
    return text.starts_with("http://") || text.starts_with("https://");
}

// An empty magic matches any data, even none; data shorter than the magic is turned away first,
// which keeps the loop inside the span.
bool AudioClipLoader::StartsWithMagic(std::span<const std::uint8_t> data, std::string_view magic) {
    if (data.size() < magic.size()) return false;
    for (std::size_t i = 0; i < magic.size(); ++i) {
        // The cast compares both sides as unsigned bytes: where char is signed, a magic character
        // of 0x80 or more would be negative and could not match.
        if (data[i] != static_cast<std::uint8_t>(magic[i])) return false;
    }
    return true;
}

// Never reports failure: data of an unknown kind comes out as MP3, and that it is not MP3 shows
// only when decoding fails.
AudioFormat AudioClipLoader::DetectAudioFormat(std::span<const std::uint8_t> data) {
    if (StartsWithMagic(data, "OggS")) return AudioFormat::OggVorbis;
    if (StartsWithMagic(data, "RIFF")) return AudioFormat::Wav;
    if (StartsWithMagic(data, "FORM")) return AudioFormat::Aiff;
    return AudioFormat::Mp3;
}

AudioFormat AudioClipLoader::FormatOfUrl(std::string_view url) {
    // The extension of the path: query and fragment are not part of it.
    const std::string_view path = url.substr(0, std::min(url.find('?'), url.find('#')));
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return AudioFormat::OggVorbis;
    std::string extension(path.substr(dot));
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".wav") return AudioFormat::Wav;
    if (extension == ".aiff") return AudioFormat::Aiff;
    if (extension == ".mp3") return AudioFormat::Mp3;
    return AudioFormat::OggVorbis;
}

void AudioClipLoader::LoadFromUrl(const std::string& url, Callback onLoaded) const {
    // A copy: what it calls back may end this loader while the request runs.
    WebRequest request = webRequest_;
    if (!request) {
        Platform::ProcessLog().Warning("No web request for audio clips; cannot load " + url);
        if (onLoaded) onLoaded(nullptr);
        return;
    }
    // The callback captures no loader, only the address and onLoaded, so it can run after the
    // loader has ended. The clip takes the address as its name, whatever the request called it.
    request(url, FormatOfUrl(url), [url, onLoaded = std::move(onLoaded)](std::shared_ptr<Platform::AudioClip> clip) {
        if (clip) clip->SetName(url);
        if (onLoaded) onLoaded(std::move(clip));
    });
}

AudioClipLoader::WebRequest AudioClipLoader::HttpWebRequest(std::shared_ptr<Platform::HttpClient> client,
                                                            BodyLimit limit, Platform::DownloadDeadline deadline) {
    // Held weakly, so the returned function does not keep the client alive; once the client is
    // gone, a request completes at once with null and no log line.
    std::weak_ptr<Platform::HttpClient> weak = client;
    return [weak, limit = std::move(limit), deadline](const std::string& url, AudioFormat format, Callback onLoaded) {
        const std::shared_ptr<Platform::HttpClient> http = weak.lock();
        if (!http) {
            if (onLoaded) onLoaded(nullptr);
            return;
        }
        std::uint64_t maxBytes = kMaxSoundDownloadBytes;
        if (limit) {
            // A listed size can only lower the cap: 4096 listed allows 4096 bytes, while a listing
            // above 256 MiB still allows 256 MiB.
            if (const std::optional<std::uint64_t> listed = limit(url)) maxBytes = std::min(maxBytes, *listed);
        }
        Platform::HttpRequest request = Platform::HttpRequest::Get(url);
        request.maxResponseBytes = static_cast<std::size_t>(maxBytes);
        // Computed from the final cap, so the limit must be settled before this.
        request.timeout = deadline.For(maxBytes);
        http->Send(std::move(request), [url, format, onLoaded = std::move(onLoaded)](Platform::HttpResponse response) {
            std::shared_ptr<Platform::AudioClip> clip;
            // A failed request and a failed decode are logged; a successful response with an empty
            // body gives null without a line.
            if (!response.Succeeded()) {
                Platform::ProcessLog().Warning("Cannot load audio clip \"" + Platform::RedactUrl(url) +
                                               "\": " + response.ErrorMessage());
            } else if (!response.body.empty()) {
                auto decoded =
                    DecodeAudio(std::make_shared<MemoryAudioStream>(std::move(response.body)), format, url, false);
                if (decoded) {
                    clip = std::move(*decoded);
                } else {
                    Platform::ProcessLog().Warning("Cannot decode audio clip \"" + url + "\": " + decoded.error());
                }
            }
            if (onLoaded) onLoaded(std::move(clip));
        });
    };
}

void AudioClipLoader::LoadRuntimeAudioLoader(std::string_view name, bool streaming, Callback onLoaded) {
    const std::shared_ptr<Common::IResourceSource> source = DefaultResourceSource();
    std::string location;
    if (source != nullptr && source->GetUrl(name, location) && !location.empty()) {
        if (IsUrl(location)) {
            LoadFromUrl(location, std::move(onLoaded));
            return;
        }
        if (streaming) {
            // A loader keeps one open file at most, so a clip from its earlier streamed load has
            // nothing left to read after this.
            if (fileStream_) fileStream_->Close();  // the file of an earlier load of this loader
            fileStream_ = FileAudioStream::Open(location);
            std::uint8_t magic[4] = {};
            // Telling the format uses up four bytes, so the stream must go back to its start
            // before decoding. A file of three bytes is closed here and gives null without a log
            // line.
            if (!fileStream_ || fileStream_->Read(magic, 4) < 4 || fileStream_->Seek(0, SEEK_SET) != 0) {
                if (fileStream_) fileStream_->Close();
                fileStream_.reset();
                if (onLoaded) onLoaded(nullptr);
                return;
            }
            // The clip reads from the same stream object the loader keeps, which is how Release
            // can close the file under it.
            auto decoded = DecodeAudio(fileStream_, DetectAudioFormat(magic), std::string(name), true);
            if (!decoded) {
                Platform::ProcessLog().Warning("Cannot decode audio clip \"" + std::string(name) +
                                               "\": " + decoded.error());
            }
            if (onLoaded)
                onLoaded(decoded ? std::move(*decoded) : nullptr);  // a file that failed stays open until Release
            return;
        }
    }
    const std::string resource(name);
    // Shared, because copies of a std::function copy what it captured: each copy must see the same
    // flag for a second answer to be ignored.
    auto called = std::make_shared<bool>(false);
    Common::IResourceSource::LoadData(
        source.get(), resource,
        [resource, streaming, called, onLoaded = std::move(onLoaded)](const std::uint8_t* data, std::int32_t size,
                                                                      std::function<void()> release) {
            if (*called) return;
            *called = true;
            std::shared_ptr<Platform::AudioClip> clip;
            if (data != nullptr && size > 0) {
                const std::span<const std::uint8_t> bytes(data, static_cast<std::size_t>(size));
                const AudioFormat format = DetectAudioFormat(bytes);
                // The bytes are copied before release is called, since the source may take its
                // buffer back from then on.
                auto stream =
                    std::make_shared<MemoryAudioStream>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
                if (release) release();
                auto decoded = DecodeAudio(std::move(stream), format, resource, streaming);
                if (decoded) {
                    clip = std::move(*decoded);
                } else {
                    Platform::ProcessLog().Warning("Cannot decode audio clip \"" + resource + "\": " + decoded.error());
                }
            } else if (release) {
                release();
            }
            if (onLoaded) onLoaded(std::move(clip));
        });
}

void AudioClipLoader::LoadInto(const std::vector<std::string>& names, bool streaming,
                               std::function<void()> onComplete) {
    if (names.empty()) {
        asset.reset();
        if (onComplete) onComplete();
        return;
    }
    // self_ ends with the loader, so a late answer finds the weak pointer expired and touches
    // neither asset nor onComplete.
    std::weak_ptr<AudioClipLoader*> self = self_;
    LoadRuntimeAudioLoader(names.front(), streaming,
                           [self, onComplete = std::move(onComplete)](std::shared_ptr<Platform::AudioClip> clip) {
                               const std::shared_ptr<AudioClipLoader*> alive = self.lock();
                               if (!alive) return;
                               (*alive)->asset = std::move(clip);
                               if (onComplete) onComplete();
                           });
}

void AudioClipLoader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    LoadInto(names, false, std::move(onComplete));
}

// May be called before a load and more than once. The explicit Close matters: a clip held
// elsewhere shares the stream, so dropping the loader's pointer alone would leave the file open.
void AudioClipLoader::Release() {
    asset.reset();
    if (fileStream_) fileStream_->Close();
    fileStream_.reset();
}

void StreamingAudioFileLoader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    LoadInto(names, true, std::move(onComplete));
}

}  // namespace Taleweave::App
