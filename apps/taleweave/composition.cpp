#include "apps/taleweave/composition.h"

#include "apps/taleweave/story_services.h"
#include "assets/asset_services.h"
#include "assets/audio_clip_loader.h"
#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "platform/core/context.h"
#include "player/engine/modules/audio/audio.h"
#include "player/engine/modules/minigames/qte.h"
#include "player/engine/modules/transitions/scene_transitions.h"

namespace Taleweave::App {

void Compose(const CompositionParts& parts) {
    StoryServices& story = StoryServices::Current();
    story.streamedClipRequest = &Player::PreloadWith<StreamingAudioFileLoader>;
    story.decodedClipRequest = &Player::PreloadWith<AudioClipLoader>;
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
    story.videoVolumeSink = parts.videoVolume;
    story.soundOutput = parts.videoSound;
    story.qteFrameRequest = &Player::PreloadWith<TextureLoader>;
    story.qteScreenSize = parts.screenSize;
    story.maskRequest = Player::SceneTransitions::MaskRequestThrough<TextureLoader>();
    story.inputSurface = {parts.screenSize, parts.isPointerOverUI};
    story.providerLookup = parts.providerLookup;
    Player::Content::SetView(parts.contentView);
    story.resourceSource = parts.resources;
}

}  // namespace Taleweave::App
