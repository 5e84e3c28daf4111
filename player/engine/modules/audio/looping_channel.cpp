#include "player/engine/modules/audio/looping_channel.h"

#include <cmath>

#include "platform/core/world.h"

namespace Taleweave::Player {
namespace {

// A fade time that is not a number acts at once rather than leaving the level undefined.
float Sanitize(float fadeTime) { return std::isfinite(fadeTime) ? fadeTime : 0.0f; }

}  // namespace

LoopingChannel::LoopingChannel(Platform::Component& parent, std::shared_ptr<Platform::AudioSource> source)
    : parent_(parent), source_(std::move(source)) {
    if (source_) source_->SetLoop(true);
}

LoopingChannel::~LoopingChannel() { CancelFade(); }

void LoopingChannel::SetLevel(float level) {
    level_ = level;
    if (source_) source_->SetVolume(level_ * level_ * level_);
}

void LoopingChannel::CancelFade() {
    if (!holdsFade_) return;
    holdsFade_ = false;
    // A destroyed parent has stopped its routines already.
    if (!parent_.IsDestroyed() && fade_.Running()) parent_.StopRoutine(fade_);
    fade_ = {};
}

void LoopingChannel::StartFade(Platform::Routine routine) {
    // A routine cannot run on an inactive object; the fade is then not held at all.
    if (parent_.IsDestroyed() || !parent_.GetObject().ActiveInHierarchy()) return;
    holdsFade_ = true;
    fade_ = parent_.StartRoutine(std::move(routine));
}

float LoopingChannel::FrameDelta() const { return parent_.GetWorld().DeltaTime(); }

void LoopingChannel::Play(std::shared_ptr<Platform::AudioClip> clip, float fadeTime) {
    fadeTime = Sanitize(fadeTime);
    stopPending_ = false;
    fadingOut_ = false;
    CancelFade();
    if (clip == nullptr) {
        Stop(fadeTime * 0.5f);
        return;
    }
    if (!source_) return;
    const auto& current = source_->Clip();
    if (current != nullptr && current->Name() == clip->Name()) {
        if (current != clip) {
            // Another object of the same resource: go on at the same sample position.
            const auto position = source_->TimeSamples();
            source_->Stop();
            playing_ = false;
            source_->SetClip(clip);
            source_->SetTimeSamples(position);
        }
        if (!playing_) {
            source_->Play();
            playing_ = true;
        }
        if (level_ >= 1.0f) return;
        if (fadeTime < kMinFadeTime) {
            SetLevel(1.0f);
            return;
        }
        StartFade(FadeInRoutine(fadeTime));
        return;
    }
    if (fadeTime < kMinFadeTime) {
        source_->Stop();
        source_->SetClip(clip);
        source_->Play();
        SetLevel(1.0f);
        playing_ = true;
        return;
    }
    if (playing_) {
        StartFade(FadeRoutine(std::move(clip), fadeTime));
        return;
    }
    source_->SetClip(clip);
    SetLevel(0.0f);
    source_->Play();
    playing_ = true;
    StartFade(FadeInRoutine(fadeTime * 0.5f));
}

void LoopingChannel::Stop(float fadeTime) {
    fadeTime = Sanitize(fadeTime);
    stopPending_ = false;
    fadingOut_ = false;
    CancelFade();
    if (fadeTime < kMinFadeTime) {
        if (source_) {
            source_->Stop();
            source_->SetClip(nullptr);
        }
        playing_ = false;
        return;
    }
    fadingOut_ = true;
    StartFade(FadeOutRoutine(fadeTime));
}

void LoopingChannel::BeginBatch() {
    if (fadingOut_ && holdsFade_) return;  // the fade-out runs on (or has stopped the source)
    if (!fadingOut_ && holdsFade_) {
        // A fade-in or cross-fade stops where it is; the channel is not marked this time.
        CancelFade();
        return;
    }
    if (playing_) stopPending_ = true;
}

void LoopingChannel::Tick(float /*deltaTime*/) {
    if (!stopPending_) return;
    if (source_) source_->Stop();  // the clip stays on the source
    playing_ = false;
    stopPending_ = false;
}

std::optional<std::string> LoopingChannel::ClipName() const {
    if (!source_ || source_->Clip() == nullptr) return std::nullopt;
    return source_->Clip()->Name();
}

Platform::Routine LoopingChannel::FadeInRoutine(float fadeTime) {
    for (;;) {
        if (level_ >= 1.0f) {
            SetLevel(1.0f);
            co_return;
        }
        SetLevel(level_ + FrameDelta() / fadeTime);
        co_await Platform::NextFrame();
    }
}

Platform::Routine LoopingChannel::FadeOutRoutine(float fadeTime) {
    for (;;) {
        if (level_ > 0.0f) {
            SetLevel(level_ - FrameDelta() / fadeTime);
            co_await Platform::NextFrame();
            continue;
        }
        SetLevel(0.0f);
        if (source_) {
            source_->Stop();
            source_->SetClip(nullptr);
        }
        playing_ = false;
        co_return;
    }
}

Platform::Routine LoopingChannel::FadeRoutine(std::shared_ptr<Platform::AudioClip> clip, float fadeTime) {
    const float half = fadeTime * 0.5f;
    co_await FadeOutRoutine(half);
    if (source_) {
        source_->SetClip(clip);
        source_->Play();
    }
    SetLevel(0.0f);
    playing_ = true;
    co_await FadeInRoutine(half);
}

}  // namespace Taleweave::Player
