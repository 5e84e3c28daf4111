#include "apps/taleweave/composition.h"

#include "assets/asset_services.h"
#include "assets/audio_clip_loader.h"
#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "platform/core/context.h"
#include "player/engine/modules/audio/audio.h"
#include "player/engine/modules/minigames/qte.h"
#include "player/engine/modules/transitions/scene_transitions.h"
#include "player/scene/video/native_video_player_corvane.h"

namespace Taleweave::App {

void Compose(const CompositionParts& parts) {
    Player::Audio::UseLoaders<StreamingAudioFileLoader, AudioClipLoader>();
    App::AssetServices::Current().audioWebRequest = parts.http ? AudioClipLoader::HttpWebRequest(parts.http) : nullptr;
    Player::Scene2DNodes::NativeVideoPlayer_Corvane::UrlFetcher videos;
    if (parts.http) {
        videos = [http = std::weak_ptr<Platform::HttpClient>(parts.http)](
                     const std::string& url, std::function<void(std::optional<std::vector<std::uint8_t>>)> onFetched) {
            const std::shared_ptr<Platform::HttpClient> client = http.lock();
            if (!client) return onFetched(std::nullopt);
            client->Send(Platform::HttpRequest::Get(url), [onFetched](Platform::HttpResponse response) {
                if (!response.Succeeded() || response.body.empty()) return onFetched(std::nullopt);
                onFetched(std::move(response.body));
            });
        };
    }
    Player::Scene2DNodes::NativeVideoPlayer_Corvane::SetUrlFetcher(std::move(videos));
    Player::Audio::SetVideoVolumeSink(parts.videoVolume);
    Platform::Context::Current().soundOutput = parts.videoSound;
    Player::QTE::UseFrameLoader<TextureLoader>();
    Player::QTE::SetScreenSize(parts.screenSize);
    Player::SceneTransitions::UseMaskLoader<TextureLoader>();
    Player::Engine::SetInputSurface({parts.screenSize, parts.isPointerOverUI});
    Player::Engine::SetProviderLookup(parts.providerLookup);
    Player::Content::SetView(parts.contentView);
    Common::CommonServices::Current().resourceSource = parts.resources;
}

}  // namespace Taleweave::App
