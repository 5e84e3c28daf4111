#include "apps/taleweave/composition.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "apps/taleweave/story_loaders.h"
#include "apps/taleweave/story_services.h"
#include "assets/default_source.h"
#include "assets/delivery/web_resource_provider.h"
#include "assets/texture_loader.h"
#include "platform/core/context.h"
#include "platform/net/http_download.h"
#include "player/engine/modules/content/content.h"

namespace Taleweave::App {

Player::Scene2DNodes::NativeVideoPlayer_Corvane::UrlFetcher VideoUrlFetcher(
    const std::shared_ptr<Platform::HttpClient>& http) {
    if (!http) return nullptr;
    // Straight into the player's file as the body arrives, so that no more of a film than a
    // piece of it is held, and stopped at the player's limit or, for a film the drama's
    // resources list names, at the size listed for it; a download's deadline ends one that
    // trickles.
    return [client = std::weak_ptr<Platform::HttpClient>(http)](
               const std::string& url, const std::string& file, std::uint64_t maxBytes,
               std::function<void(bool, const std::string&)> onFetched) {
        const std::shared_ptr<Platform::HttpClient> held = client.lock();
        if (!held) return onFetched(false, "no network client");
        std::uint64_t limit = maxBytes;
        if (const auto* web = dynamic_cast<const WebResourceProvider*>(Common::IResourceSource::Current().get())) {
            if (const std::optional<std::uint64_t> listed = web->ListedBodyBytes(url)) limit = std::min(limit, *listed);
        }
        Platform::HttpRequest request = Platform::HttpRequest::Get(url);
        request.maxResponseBytes = static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX));
        request.timeout = Platform::DownloadDeadline{}.For(limit);
        Platform::DownloadToFile(*held, std::move(request), file,
                                 [onFetched](Platform::HttpResponse response, bool complete) {
                                     std::string failure;
                                     if (!complete) {
                                         failure = response.ErrorMessage();
                                         if (failure.empty()) failure = "the body could not be kept";
                                     }
                                     onFetched(complete, failure);
                                 });
    };
}

ModuleServices Compose(const CompositionParts& parts) {
    StoryServices& story = StoryServices::Current();
    ModuleServices modules;
    modules.audio.streamedClipRequest = &Player::PreloadWith<StoryStreamedSoundLoader>;
    modules.audio.decodedClipRequest = &Player::PreloadWith<StorySoundLoader>;
    story.audioWebRequest = parts.http ? AudioClipLoader::HttpWebRequest(parts.http) : nullptr;
    modules.audio.videoVolumeSink = parts.videoVolume;
    modules.qte.frameRequest = &Player::PreloadWith<TextureLoader>;
    modules.qte.screenSize = parts.screenSize;
    modules.maskRequest = Player::SceneTransitions::MaskRequestThrough<TextureLoader>();
    modules.nodeKinds.videoUrlFetcher = VideoUrlFetcher(parts.http);
    modules.nodeKinds.videoSound = parts.videoSound;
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
        {"audioWebRequest", is(parts.http), is(story.audioWebRequest)},
        {"nodeKinds.videoSound", true, is(composed.nodeKinds.videoSound),
         composed.nodeKinds.videoSound == parts.videoSound},
        {"nodeKinds.videoUrlFetcher", is(parts.http), is(composed.nodeKinds.videoUrlFetcher)},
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
