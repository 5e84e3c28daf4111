#pragma once
// LoopingChannel: one looping clip at a time on one audio source (the story's music or its
// ambient sound), moving between clips with fades. A change of clip fades the old one out over
// the first half of the fade time and the new one in over the second half; the source's volume
// is always the fade level cubed. It also carries the rule that music a new command batch does
// not play again is stopped: BeginBatch marks the channel and the next Tick stops it unless a
// Play or Stop reached it first.
//
// Fades run as routines of the parent component, stepped once per frame with the frame's
// time step; the first step is taken when a fade starts. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace Taleweave::Player {

class LoopingChannel {
public:
    // A fade time below this acts at once.
    static constexpr float kMinFadeTime = 0.05f;

    // Keeps both and switches the source's looping on.
    LoopingChannel(Platform::Component& parent, std::shared_ptr<Platform::AudioSource> source);
    LoopingChannel(const LoopingChannel&) = delete;
    LoopingChannel& operator=(const LoopingChannel&) = delete;
    ~LoopingChannel();

    // Makes `clip` the channel's sound (none: stop with half the fade time).
    void Play(std::shared_ptr<Platform::AudioClip> clip, float fadeTime);
    // Ends the channel's sound, at once or with a fade-out.
    void Stop(float fadeTime);
    // At the start of every command batch's timeline.
    void BeginBatch();
    // Once per frame; carries out a mark left by BeginBatch.
    void Tick(float deltaTime);

    // The name of the clip on the source, playing or not; none without a clip.
    std::optional<std::string> ClipName() const;

    // State, for the module and tests.
    float Level() const { return level_; }
    bool Playing() const { return playing_; }
    bool StopPending() const { return stopPending_; }
    bool FadingOut() const { return fadingOut_; }
    // A fade routine is held (running or ended by itself, until Play, Stop or BeginBatch).
    bool HoldsFade() const { return holdsFade_; }
    bool FadeRunning() const { return holdsFade_ && fade_.Running(); }

private:
    void SetLevel(float level);
    void CancelFade();
    void StartFade(Platform::Routine routine);
    float FrameDelta() const;

    Platform::Routine FadeInRoutine(float fadeTime);
    Platform::Routine FadeOutRoutine(float fadeTime);
    Platform::Routine FadeRoutine(std::shared_ptr<Platform::AudioClip> clip, float fadeTime);

    Platform::Component& parent_;
    std::shared_ptr<Platform::AudioSource> source_;
    Platform::RoutineHandle fade_;
    bool holdsFade_ = false;
    bool playing_ = false;
    bool stopPending_ = false;
    bool fadingOut_ = false;
    float level_ = 1.0f;
};

}  // namespace Taleweave::Player
