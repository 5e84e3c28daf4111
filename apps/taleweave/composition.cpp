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

std::vector<std::string> MiswiredServices(const CompositionParts& parts, const ComposedStory& composed) {
    const StoryServices& story = composed.story;
    const Player::Audio::Setup& audio = composed.audio;
    const Player::QTE::Setup& qte = composed.qte;
    struct Service {
        const char* field;
        bool wanted;        // always, or because its part was given
        bool there;         // the story or the module holds one
        bool given = true;  // the one it holds is the part given
    };
    const auto is = [](const auto& held) { return static_cast<bool>(held); };
    const Service services[] = {
        {"audio.streamedClipRequest", true, is(audio.streamedClipRequest)},
        {"audio.decodedClipRequest", true, is(audio.decodedClipRequest)},
        {"audio.videoVolumeSink", true, is(audio.videoVolumeSink)},
        {"qte.frameRequest", true, is(qte.frameRequest)},
        {"qte.screenSize", is(parts.screenSize), is(qte.screenSize)},
        {"maskRequest", true, is(composed.maskRequest)},
        {"inputSurface.screenSize", is(parts.screenSize), is(story.inputSurface.screenSize)},
        {"inputSurface.isPointerOverUIObject", is(parts.isPointerOverUI), is(story.inputSurface.isPointerOverUIObject)},
        {"providerLookup", is(parts.providerLookup), is(story.providerLookup)},
        {"contentView", is(parts.contentView), is(story.contentView), story.contentView == parts.contentView},
        {"resourceSource", is(parts.resources), is(story.resourceSource), story.resourceSource == parts.resources},
        {"soundOutput", true, is(story.soundOutput), story.soundOutput == parts.videoSound},
        {"audioWebRequest", is(parts.http), is(story.audioWebRequest)},
        {"videoUrlFetcher", is(parts.http), is(story.videoUrlFetcher)},
    };
    std::vector<std::string> amiss;
    for (const Service& service : services) {
        if (service.wanted && !service.there) {
            amiss.emplace_back(service.field);
        } else if (!service.wanted && service.there) {
            amiss.push_back(std::string(service.field) + " (left from an earlier composition)");
        } else if (service.there && !service.given) {
            amiss.push_back(std::string(service.field) + " (not the one given)");
        }
    }
    return amiss;
}

}  // namespace Taleweave::App
