#pragma once
// Audio: the engine module that plays the story's sound on four channels: background music and
// ambient sound, which loop and fade (LoopingChannel), and sound effects and voice lines, which
// play once each and may overlap (OneShotChannel). It requests the batch's clips, turns the
// eight audio commands into timeline events, stops music that a new batch does not play again,
// and maps the reader's volume setting onto the mixer's master level and the video players'
// master volume.
//
// The component is configured when it is made: its four sources and the mixer, the loaders of
// music and of effects (so that this module does not depend on how files are read) and where the
// reader's video volume goes. It registers with the engine (at the end of the module list) while
// enabled. A loader or a volume sink it was made without is said once, in one line, when a
// command or the settings first need it. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/context.h"
#include "player/engine/engine.h"
#include "player/engine/modules/audio/looping_channel.h"
#include "player/engine/modules/audio/one_shot_channel.h"

namespace Taleweave::Player {

namespace Commands::Audio {
class PlayCommand;
}

class Audio final : public Platform::Cloneable<Audio>,
                    public Engine::IModule,
                    public Engine::ISettingsListener,
                    public Engine::IStoppable {
public:
    using LoopingChannel = Player::LoopingChannel;
    using OneShotChannel = Player::OneShotChannel;

    // Requests a clip named `name` (bundle, no paths) from the batch's preloader.
    using ClipRequest = void (*)(IResourcePreloader& preloader, std::string_view name);

    // Where the component's sound goes and where its clips come from, set where it is
    // configured.
    struct Setup {
        // The fields, declared once (Platform::Context, platform/core/context.h, says how).
        // clang-format off
#define TW_AUDIO_SETUP_FIELDS(F)                                                                     \
        F(Wired, std::shared_ptr<Platform::AudioSource>, ambient, )                                \
        F(Wired, std::shared_ptr<Platform::AudioSource>, bgm, )                                    \
        F(Wired, std::shared_ptr<Platform::AudioSource>, sfx, )                                    \
        F(Wired, std::shared_ptr<Platform::AudioSource>, voice, )                                  \
        /* Not owned; outlives the component unless held below. */                                 \
        F(Wired, Platform::AudioMixer*, mixer, = nullptr)                                          \
        /* The mixer's exposed master level, in decibels, which follows the reader's volume. */    \
        F(Wired, std::string, mixerMaster, )                                                       \
        /* When given, keeps the mixer's owner for the component's life. */                        \
        F(Wired, std::shared_ptr<const void>, mixerOwner, )                                        \
        /* The loaders of music and ambient clips (read while they play) and of effects and */     \
        /* voices (decoded whole), both giving Platform::AudioClip assets (none: not requested). */ \
        F(Wired, ClipRequest, streamedClipRequest, = nullptr)                                      \
        F(Wired, ClipRequest, decodedClipRequest, = nullptr)                                       \
        /* Receives the reader's linear volume for the video players (none: not passed on). */     \
        F(Wired, std::function<void(float)>, videoVolumeSink, )
        TW_SERVICE_FIELDS(Setup, TW_AUDIO_SETUP_FIELDS)
        // clang-format on
    };

    explicit Audio(Setup setup);
    Audio(const Audio& other);
    ~Audio() override;

    // Engine::IModule
    void SetEnabled(bool enabled) override;
    void PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) override;
    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) override;
    void BeginBatch(Animator& animator, const Engine::CommandList& commands, IResourceSource& resources) override;
    void UpdateModule(Animator& animator, float deltaTime) override;
    // Engine::ISettingsListener: the master level is 20 log10 of the volume clamped to
    // [smallest positive float, 1] (volume 0 gives about -897 dB).
    void ApplySettings(const EngineSettings& settings) override;
    // Engine::IStoppable: music and ambient sound cut at once, effects and voices silenced.
    void StopAll() override;

    LoopingChannel& Bgm() { return *bgm_; }
    // What the component was made with.
    const Setup& Configuration() const { return setup_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // What PrepareResources and Apply pick by the command's class.
    void RequestStreamed(const Commands::Audio::PlayCommand& play, IResourcePreloader& preloader);
    void RequestDecoded(const Commands::Audio::PlayCommand& play, IResourcePreloader& preloader);
    void RequestStreamedClip(std::string_view name, IResourcePreloader& preloader);
    template <class Play, std::unique_ptr<LoopingChannel> Audio::*Channel>
    void SchedulePlayLoop(const std::shared_ptr<Play>& play, Animator& animator, IResourceSource& resources);
    template <class Stop, std::unique_ptr<LoopingChannel> Audio::*Channel>
    void ScheduleStopLoop(const std::shared_ptr<Stop>& stop, Animator& animator, IResourceSource& resources);
    template <OneShotChannel Audio::*Channel>
    void SchedulePlayOneShot(const std::shared_ptr<Commands::Audio::PlayCommand>& play, Animator& animator,
                             IResourceSource& resources);
    template <OneShotChannel Audio::*Channel>
    void ScheduleStopOneShots(const std::shared_ptr<Command>& stop, Animator& animator, IResourceSource& resources);
    // The request through `request`; without one, the line that says so, once.
    void RequestClip(ClipRequest request, bool& told, std::string_view what, IResourcePreloader& preloader,
                     std::string_view name);
    // Runs `action` once per command between two clearings of the once-only set.
    void Once(const std::shared_ptr<Command>& command, const std::function<void()>& action);
    // A timeline callback that reaches this component while it exists.
    std::function<void(float)> Event(std::function<void(Audio&, float)> action);

    Setup setup_;
    std::unique_ptr<LoopingChannel> ambient_;
    std::unique_ptr<LoopingChannel> bgm_;
    OneShotChannel sfx_;
    OneShotChannel voice_;
    std::unordered_set<std::shared_ptr<Command>> doneOnce_;
    // What was made without a loader or a sink has been said.
    bool toldNoStreamed_ = false;
    bool toldNoDecoded_ = false;
    bool toldNoVideoVolume_ = false;
};

}  // namespace Taleweave::Player
