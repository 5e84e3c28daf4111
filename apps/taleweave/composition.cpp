#include "apps/taleweave/composition.h"

#include <algorithm>
#include <cstdint>

#include "apps/taleweave/story_loaders.h"
#include "apps/taleweave/story_services.h"
#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "platform/core/context.h"
#include "platform/net/http_download.h"
#include "player/engine/modules/audio/audio.h"
#include "player/engine/modules/minigames/qte.h"
#include "player/engine/modules/transitions/scene_transitions.h"

namespace Taleweave::App {

Player::Scene2DNodes::NativeVideoPlayer_Corvane::UrlFetcher VideoUrlFetcher(
    const std::shared_ptr<Platform::HttpClient>& http) {
    if (!http) return nullptr;
    // Straight into the player's file as the body arrives, so that no more of a film than a
    // piece of it is held, and stopped at the player's limit.
    return [client = std::weak_ptr<Platform::HttpClient>(http)](
               const std::string& url, const std::string& file, std::uint64_t maxBytes,
               std::function<void(bool, const std::string&)> onFetched) {
        const std::shared_ptr<Platform::HttpClient> held = client.lock();
        if (!held) return onFetched(false, "no network client");
        Platform::HttpRequest request = Platform::HttpRequest::Get(url);
        request.maxResponseBytes = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, SIZE_MAX));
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

void Compose(const CompositionParts& parts) {
    StoryServices& story = StoryServices::Current();
    story.streamedClipRequest = &Player::PreloadWith<StoryStreamedSoundLoader>;
    story.decodedClipRequest = &Player::PreloadWith<StorySoundLoader>;
    story.audioWebRequest = parts.http ? AudioClipLoader::HttpWebRequest(parts.http) : nullptr;
    story.videoVolumeSink = parts.videoVolume;
    story.qteFrameRequest = &Player::PreloadWith<TextureLoader>;
    story.qteScreenSize = parts.screenSize;
    story.maskRequest = Player::SceneTransitions::MaskRequestThrough<TextureLoader>();
    story.inputSurface = {parts.screenSize, parts.isPointerOverUI};
    story.providerLookup = parts.providerLookup;
    Player::Content::SetView(parts.contentView);
    story.resourceSource = parts.resources;
}

}  // namespace Taleweave::App
