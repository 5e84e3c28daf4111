#include "apps/taleweave/composition.h"

#include "apps/taleweave/story_services.h"
#include "assets/asset_services.h"
#include "assets/audio_clip_loader.h"
#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "platform/core/context.h"
#include "player/engine/modules/content/content.h"

namespace Taleweave::App {

ModuleServices Compose(const CompositionParts& parts) {
    StoryServices& story = StoryServices::Current();
    ModuleServices modules;
    modules.audio.streamedClipRequest = &Player::PreloadWith<StreamingAudioFileLoader>;
    modules.audio.decodedClipRequest = &Player::PreloadWith<AudioClipLoader>;
    story.audioWebRequest = parts.http ? AudioClipLoader::HttpWebRequest(parts.http) : nullptr;
    story.videoUrlFetcher = nullptr;
    if (parts.http) {
        story.videoUrlFetcher = [http = std::weak_ptr<Platform::HttpClient>(parts.http)](
                                    const std::string& url,
                                    std::function<void(std::optional<std::vector<std::uint8_t>>)> onFetched) {
            const std::shared_ptr<Platform::HttpClient> client = http.lock();
            if (!client) return onFetched(std::nullopt);
            client->Send(Platform::HttpRequest::Get(url), [onFetched](Platform::HttpResponse response) {
                if (!response.Succeeded() || response.body.empty()) return onFetched(std::nullopt);
                onFetched(std::move(response.body));
            });
        };
    }
    modules.audio.videoVolumeSink = parts.videoVolume;
    story.soundOutput = parts.videoSound;
    modules.qte.frameRequest = &Player::PreloadWith<TextureLoader>;
    modules.qte.screenSize = parts.screenSize;
    modules.maskRequest = Player::SceneTransitions::MaskRequestThrough<TextureLoader>();
    story.inputSurface = {parts.screenSize, parts.isPointerOverUI};
    story.providerLookup = parts.providerLookup;
    Player::Content::SetView(parts.contentView);
    story.resourceSource = parts.resources;
    return modules;
}

std::vector<std::string> MissingServices(const CompositionParts& parts, const ComposedStory& composed) {
    const StoryServices& story = composed.story;
    const Player::Audio::Setup& audio = composed.audio;
    const Player::QTE::Setup& qte = composed.qte;
    struct Service {
        const char* field;
        bool wanted;  // always, or because its part was given
        bool there;
    };
    const Service services[] = {
        {"audio.streamedClipRequest", true, audio.streamedClipRequest != nullptr},
        {"audio.decodedClipRequest", true, audio.decodedClipRequest != nullptr},
        {"audio.videoVolumeSink", static_cast<bool>(parts.videoVolume), static_cast<bool>(audio.videoVolumeSink)},
        {"qte.frameRequest", true, qte.frameRequest != nullptr},
        {"qte.screenSize", static_cast<bool>(parts.screenSize), static_cast<bool>(qte.screenSize)},
        {"maskRequest", true, composed.maskRequest != nullptr},
        {"inputSurface.screenSize", static_cast<bool>(parts.screenSize),
         static_cast<bool>(story.inputSurface.screenSize)},
        {"inputSurface.isPointerOverUIObject", static_cast<bool>(parts.isPointerOverUI),
         static_cast<bool>(story.inputSurface.isPointerOverUIObject)},
        {"providerLookup", static_cast<bool>(parts.providerLookup), static_cast<bool>(story.providerLookup)},
        {"contentView", parts.contentView != nullptr, story.contentView == parts.contentView},
        {"resourceSource", parts.resources != nullptr, story.resourceSource == parts.resources},
        {"soundOutput", parts.videoSound != nullptr, story.soundOutput == parts.videoSound},
        {"audioWebRequest", parts.http != nullptr, static_cast<bool>(story.audioWebRequest)},
        {"videoUrlFetcher", parts.http != nullptr, static_cast<bool>(story.videoUrlFetcher)},
    };
    std::vector<std::string> missing;
    for (const Service& service : services) {
        if (service.wanted && !service.there) missing.emplace_back(service.field);
    }
    return missing;
}

}  // namespace Taleweave::App
