#include "player/engine/modules/audio/audio.h"

#include <algorithm>

#include "platform/audio/decibels.h"
#include "player/engine/commands/audio.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player {
namespace {

using namespace Commands::Audio;

struct ClipRequests {
    Audio::ClipRequest streamed = nullptr;
    Audio::ClipRequest decoded = nullptr;
};

// The story's clip loaders and video volume sink.
struct AudioWiring {
    ClipRequests requests;
    std::function<void(float)> videoVolumeSink;
};

ClipRequests& Requests() { return StoryContext::Current().Part<AudioWiring>().requests; }

std::function<void(float)>& VideoVolumeSink() { return StoryContext::Current().Part<AudioWiring>().videoVolumeSink; }

void RequestClip(Audio::ClipRequest request, IResourcePreloader& preloader, std::string_view name) {
    if (request != nullptr && !name.empty()) request(preloader, name);
}

std::shared_ptr<Platform::AudioClip> FetchClip(IResourceSource& resources, const std::string& name) {
    return resources.Get<Platform::AudioClip>(name, {});
}

}  // namespace

Audio::Audio(Setup setup)
    : setup_(std::move(setup)),
      ambient_(std::make_unique<LoopingChannel>(*this, setup_.ambient)),
      bgm_(std::make_unique<LoopingChannel>(*this, setup_.bgm)),
      sfx_(setup_.sfx),
      voice_(setup_.voice) {}

Audio::Audio(const Audio& other)
    : Component(other),
      IModule(other),
      setup_(other.setup_),
      ambient_(std::make_unique<LoopingChannel>(*this, setup_.ambient)),
      bgm_(std::make_unique<LoopingChannel>(*this, setup_.bgm)),
      sfx_(setup_.sfx),
      voice_(setup_.voice) {}

Audio::~Audio() = default;

void Audio::SetClipRequests(ClipRequest streamed, ClipRequest decoded) { Requests() = {streamed, decoded}; }

void Audio::SetVideoVolumeSink(std::function<void(float)> sink) { VideoVolumeSink() = std::move(sink); }

void Audio::OnEnable() { Engine::RegisterModule<Audio>(*this, false, 0); }

void Audio::OnDisable() { Engine::UnregisterModule(*this); }

std::unique_ptr<Platform::Component> Audio::Clone() const { return CloneAs(*this); }

void Audio::SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

void Audio::PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) {
    doneOnce_.clear();
    const ClipRequests requests = Requests();
    for (const auto& command : commands) {
        auto play = std::dynamic_pointer_cast<PlayCommand>(command);
        if (!play) continue;
        const bool looping =
            std::dynamic_pointer_cast<PlayBGM>(command) || std::dynamic_pointer_cast<PlayAmbient>(command);
        RequestClip(looping ? requests.streamed : requests.decoded, preloader, play->name);
    }
    // The clips on the looping sources, so that music that goes on is held by the new batch.
    if (auto name = ambient_->ClipName()) RequestClip(requests.streamed, preloader, *name);
    if (auto name = bgm_->ClipName()) RequestClip(requests.streamed, preloader, *name);
}

std::function<void(float)> Audio::Event(std::function<void(Audio&, float)> action) {
    Platform::Handle<Audio> self(this);
    return [self, action = std::move(action)](float timeSinceEvent) {
        if (Audio* audio = self.Get()) action(*audio, timeSinceEvent);
    };
}

void Audio::Once(const std::shared_ptr<Command>& command, const std::function<void()>& action) {
    if (!doneOnce_.insert(command).second) return;
    action();
}

bool Audio::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) {
    if (!command) return false;
    // The batch's resources are loaded before any command is applied, so the clip a command
    // will play is looked up now and kept with its event.
    const std::string& id = command->id;
    const float at = command->startTime;
    if (auto play = std::dynamic_pointer_cast<PlayAmbient>(command)) {
        auto clip = FetchClip(resources, play->name);
        animator.AddEvent(id, at, Event([clip, play](Audio& a, float) { a.ambient_->Play(clip, play->fadeTime); }));
        return true;
    }
    if (auto stop = std::dynamic_pointer_cast<StopAmbient>(command)) {
        animator.AddEvent(id, at, Event([stop](Audio& a, float) { a.ambient_->Stop(stop->fadeTime); }));
        return true;
    }
    if (auto play = std::dynamic_pointer_cast<PlayBGM>(command)) {
        auto clip = FetchClip(resources, play->name);
        animator.AddEvent(id, at, Event([clip, play](Audio& a, float) { a.bgm_->Play(clip, play->fadeTime); }));
        return true;
    }
    if (auto stop = std::dynamic_pointer_cast<StopBGM>(command)) {
        animator.AddEvent(id, at, Event([stop](Audio& a, float) { a.bgm_->Stop(stop->fadeTime); }));
        return true;
    }
    const bool sfx = static_cast<bool>(std::dynamic_pointer_cast<PlaySFX>(command));
    if (sfx || std::dynamic_pointer_cast<PlayVoice>(command)) {
        auto clip = FetchClip(resources, std::static_pointer_cast<PlayCommand>(command)->name);
        animator.AddEvent(id, at, Event([clip, command, sfx](Audio& a, float timeSinceEvent) {
                              a.Once(command, [&a, &clip, sfx, timeSinceEvent] {
                                  // A clip that would already have ended is not played at all.
                                  if (clip && timeSinceEvent < clip->Length()) (sfx ? a.sfx_ : a.voice_).Play(clip);
                              });
                          }));
        return true;
    }
    const bool stopSfx = static_cast<bool>(std::dynamic_pointer_cast<StopAllSFX>(command));
    if (stopSfx || std::dynamic_pointer_cast<StopAllVoices>(command)) {
        animator.AddEvent(id, at, Event([command, stopSfx](Audio& a, float) {
                              a.Once(command, [&a, stopSfx] { (stopSfx ? a.sfx_ : a.voice_).Stop(); });
                          }));
        return true;
    }
    return false;
}

void Audio::BeginBatch(Animator& /*animator*/, const Engine::CommandList& /*commands*/,
                       IResourceSource& /*resources*/) {
    ambient_->BeginBatch();
    bgm_->BeginBatch();
}

void Audio::UpdateModule(Animator& /*animator*/, float deltaTime) {
    ambient_->Tick(deltaTime);
    bgm_->Tick(deltaTime);
}

void Audio::ApplySettings(const EngineSettings& settings) {
    // LinearToDecibels counts anything below the smallest positive float (0 and NaN too) as
    // that float, so volume 0 gives about -897 dB rather than -inf.
    const float volume = settings.mainVolume;
    const float level = Platform::LinearToDecibels(volume > 1.0f ? 1.0f : volume);
    if (setup_.mixer != nullptr) setup_.mixer->SetFloat(setup_.mixerMaster, level);
    if (const auto& sink = VideoVolumeSink()) sink(volume);
}

void Audio::StopAll() {
    doneOnce_.clear();
    ambient_->Stop(0.0f);
    bgm_->Stop(0.0f);
    sfx_.Stop();
    voice_.Stop();
}

}  // namespace Taleweave::Player
