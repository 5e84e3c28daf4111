#include "apps/taleweave/composition.h"

#include "assets/audio_clip_loader.h"
#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "platform/text/font_library.h"
#include "platform/video/video_player.h"
#include "player/engine/modules/audio/audio.h"
#include "player/engine/modules/minigames/qte.h"
#include "player/engine/modules/transitions/scene_transitions.h"

namespace Taleweave::App {

void Compose(const CompositionParts& parts) {
    Player::Audio::UseLoaders<StreamingAudioFileLoader, AudioClipLoader>();
    Player::Audio::SetVideoVolumeSink(parts.videoVolume);
    Platform::VideoPlayer::SetSoundOutput(parts.videoSound);
    Player::QTE::UseFrameLoader<TextureLoader>();
    Player::QTE::SetScreenSize(parts.screenSize);
    Player::SceneTransitions::UseMaskLoader<TextureLoader>();
    Player::Engine::SetInputSurface({parts.screenSize, parts.isPointerOverUI});
    Player::Engine::SetProviderLookup(parts.providerLookup);
    Player::Content::SetView(parts.contentView);
    SetDefaultResourceSource(parts.resources);
    if (!parts.fontFolders.empty()) Platform::FontLibrary::SetSearchPath(parts.fontFolders);
}

}  // namespace Taleweave::App
