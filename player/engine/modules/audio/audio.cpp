/*
 * Turns a batch's sound commands into clip requests and timeline events, and those events into
 * channel calls. PrepareResources asks the preloader for clips; Apply then looks them up and puts
 * an event on the animator, and the channel is called when that event fires. Both pick a handler
 * by the command's class from a static table. One-shot events record their command in doneOnce_,
 * which PrepareResources and StopAll empty.
 */
#include "player/engine/modules/audio/audio.h"

#include <algorithm>
#include <utility>

#include "platform/audio/decibels.h"
#include "platform/core/log.h"
#include "platform/core/type_dispatch.h"
#include "platform/core/world.h"
#include "player/engine/commands/audio.h"

namespace Taleweave::Player {
namespace {

using namespace Commands::Audio;

std::shared_ptr<Platform::AudioClip> FetchClip(IResourceSource& resources, const std::string& name) {
    return resources.Get<Platform::AudioClip>(name, {});
}

}  // namespace

// setup_ is declared before the channels, so it is filled when they take their sources from it;
// the parameter has been moved from by then.
Audio::Audio(Setup setup)
    : setup_(std::move(setup)),
      ambient_(std::make_unique<LoopingChannel>(*this, setup_.ambient)),
      bgm_(std::make_unique<LoopingChannel>(*this, setup_.bgm)),
      sfx_(setup_.sfx),
      voice_(setup_.voice) {}

// The copy makes its own channels, since a LoopingChannel is given its component at construction.
// The once-only set and the told flags are not copied: the copy starts with an empty set and gives
// its own warnings.
Audio::Audio(const Audio& other)
    : Cloneable(other),
      IModule(other),
      setup_(other.setup_),
      ambient_(std::make_unique<LoopingChannel>(*this, setup_.ambient)),
      bgm_(std::make_unique<LoopingChannel>(*this, setup_.bgm)),
      sfx_(setup_.sfx),
      voice_(setup_.voice) {}

Audio::~Audio() = default;

void Audio::OnEnable() { Engine::RegisterModule<Audio>(*this, false, 0); }

void Audio::OnDisable() { Engine::UnregisterModule(*this); }

void Audio::SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

void Audio::PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) {
    using Table = Platform::TypeDispatch<Audio, const Command&, IResourcePreloader&>;
    // The two stop-all commands are PlayCommands too, so one that carries a name has that clip
    // requested. StopAmbient and StopBGM have no row and request nothing.
    static const Table kTable{
        Table::On<PlayAmbient, &Audio::RequestStreamed>(), Table::On<PlayBGM, &Audio::RequestStreamed>(),
        Table::On<PlaySFX, &Audio::RequestDecoded>(),      Table::On<StopAllSFX, &Audio::RequestDecoded>(),
        Table::On<PlayVoice, &Audio::RequestDecoded>(),    Table::On<StopAllVoices, &Audio::RequestDecoded>(),
    };
    // Lets one-shot commands act again; otherwise the same command objects, prepared a second
    // time, would stay silent.
    doneOnce_.clear();
    for (const auto& command : commands) {
        if (command) kTable(*this, *command, preloader);
    }
    // The clips on the looping sources, so that music that goes on is held by the new batch.
    if (auto name = ambient_->ClipName()) RequestStreamedClip(*name, preloader);
    if (auto name = bgm_->ClipName()) RequestStreamedClip(*name, preloader);
}

void Audio::RequestStreamed(const PlayCommand& play, IResourcePreloader& preloader) {
    RequestStreamedClip(play.name, preloader);
}

void Audio::RequestStreamedClip(std::string_view name, IResourcePreloader& preloader) {
    RequestClip(setup_.streamedClipRequest, toldNoStreamed_, "music and ambient sound", preloader, name);
}

void Audio::RequestDecoded(const PlayCommand& play, IResourcePreloader& preloader) {
    RequestClip(setup_.decodedClipRequest, toldNoDecoded_, "sound effects and voices", preloader, play.name);
}

void Audio::RequestClip(ClipRequest request, bool& told, std::string_view what, IResourcePreloader& preloader,
                        std::string_view name) {
    // Checked before the loader, so a stop-all without a name neither requests a clip nor uses up
    // the one warning.
    if (name.empty()) return;
    if (request != nullptr) return request(preloader, name);
    if (std::exchange(told, true)) return;
    GetWorld().Log().Warning("Audio: the module was made without a loader of " + std::string(what) +
                             ", so they are not loaded and play nothing (first: \"" + std::string(name) + "\")");
}

std::function<void(float)> Audio::Event(std::function<void(Audio&, float)> action) {
    // The timeline may hold the callback longer than the component lives, so the handle is
    // resolved at each call and a vanished component means no action.
    Platform::Handle<Audio> self(this);
    return [self, action = std::move(action)](float timeSinceEvent) {
        if (Audio* audio = self.Get()) action(*audio, timeSinceEvent);
    };
}

void Audio::Once(const std::shared_ptr<Command>& command, const std::function<void()>& action) {
    // The set compares pointers, so two commands with equal fields count as two. It also shares
    // ownership, so the address of a recorded command cannot be reused by a new one.
    if (!doneOnce_.insert(command).second) return;
    action();
}

bool Audio::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) {
    using Table = Platform::TypeDispatch<Audio, const std::shared_ptr<Command>&, Animator&, IResourceSource&>;
    static const Table kTable{
        Table::On<PlayAmbient, &Audio::SchedulePlayLoop<PlayAmbient, &Audio::ambient_>>(),
        Table::On<StopAmbient, &Audio::ScheduleStopLoop<StopAmbient, &Audio::ambient_>>(),
        Table::On<PlayBGM, &Audio::SchedulePlayLoop<PlayBGM, &Audio::bgm_>>(),
        Table::On<StopBGM, &Audio::ScheduleStopLoop<StopBGM, &Audio::bgm_>>(),
        Table::On<PlaySFX, &Audio::SchedulePlayOneShot<&Audio::sfx_>>(),
        Table::On<PlayVoice, &Audio::SchedulePlayOneShot<&Audio::voice_>>(),
        Table::On<StopAllSFX, &Audio::ScheduleStopOneShots<&Audio::sfx_>>(),
        Table::On<StopAllVoices, &Audio::ScheduleStopOneShots<&Audio::voice_>>(),
    };
    return kTable(*this, command, animator, resources);
}

// The batch's resources are loaded before any command is applied, so the clip a command will
// play is looked up now and kept with its event.

template <class Play, std::unique_ptr<LoopingChannel> Audio::*Channel>
void Audio::SchedulePlayLoop(const std::shared_ptr<Play>& play, Animator& animator, IResourceSource& resources) {
    // A null clip is passed on as well; the channel answers it by fading out what plays. There is
    // no Once here, so an event passed again calls Play again.
    auto clip = FetchClip(resources, play->name);
    animator.AddEvent(play->id, play->startTime,
                      Event([clip, play](Audio& a, float) { (a.*Channel)->Play(clip, play->fadeTime); }));
}

template <class Stop, std::unique_ptr<LoopingChannel> Audio::*Channel>
void Audio::ScheduleStopLoop(const std::shared_ptr<Stop>& stop, Animator& animator, IResourceSource& /*resources*/) {
    animator.AddEvent(stop->id, stop->startTime,
                      Event([stop](Audio& a, float) { (a.*Channel)->Stop(stop->fadeTime); }));
}

template <OneShotChannel Audio::*Channel>
void Audio::SchedulePlayOneShot(const std::shared_ptr<PlayCommand>& play, Animator& animator,
                                IResourceSource& resources) {
    auto clip = FetchClip(resources, play->name);
    animator.AddEvent(play->id, play->startTime, Event([clip, play](Audio& a, float timeSinceEvent) {
                          // Once records the command even when the clip is then skipped as too
                          // late. A 2 s clip reached 1.5 s late is started, without an offset;
                          // reached 2 s late it is not, as 2 < 2 fails. The inner lambda can hold
                          // references because Once runs it before returning.
                          a.Once(play, [&a, &clip, timeSinceEvent] {
                              // A clip that would already have ended is not played at all.
                              if (clip && timeSinceEvent < clip->Length()) (a.*Channel).Play(clip);
                          });
                      }));
}

template <OneShotChannel Audio::*Channel>
void Audio::ScheduleStopOneShots(const std::shared_ptr<Command>& stop, Animator& animator,
                                 IResourceSource& /*resources*/) {
    animator.AddEvent(stop->id, stop->startTime,
                      Event([stop](Audio& a, float) { a.Once(stop, [&a] { (a.*Channel).Stop(); }); }));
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
    // Only the upper end is clamped here: 1.5 becomes 1 and so 0 dB, while 0.5 gives about -6.02
    // dB. NaN fails the comparison and goes on to the conversion.
    const float level = Platform::LinearToDecibels(volume > 1.0f ? 1.0f : volume);
    if (setup_.mixer != nullptr) setup_.mixer->SetFloat(setup_.mixerMaster, level);
    if (setup_.videoVolumeSink) {
        setup_.videoVolumeSink(volume);
    } else if (!std::exchange(toldNoVideoVolume_, true)) {
        GetWorld().Log().Warning(
            "Audio: the module was made without a video volume sink, so the videos keep their "
            "volume when the reader changes it");
    }
}

void Audio::StopAll() {
    // After this, a timeline that still runs may play its one-shot commands again.
    doneOnce_.clear();
    ambient_->Stop(0.0f);
    bgm_->Stop(0.0f);
    sfx_.Stop();
    voice_.Stop();
}

}  // namespace Taleweave::Player
