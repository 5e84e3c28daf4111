/*
 * Keeps a chain of entries per track, the newest at the head and each owning the one it fades
 * from, and turns the chains into one pose. Update moves the clocks and ends finished fades; Apply
 * only reads them, so posing again without an Update shows the same moment. A fade shares a weight
 * of 1 along its chain, blended from one captured base, while discrete timelines come from a
 * single entry.
 */
#include "player/skeletal/spine/animation_state.h"

#include <algorithm>
#include <string>

#include "player/skeletal/spine/skeleton.h"
#include "player/skeletal/spine/skeleton_data.h"
#include "player/skeletal/spine/spine_error.h"

namespace Taleweave::Player::Spine {

float TrackEntry::MixWeight() const {
    // A zero duration must not reach the division. It gives weight 1 at once, even while the
    // replaced entry is still linked and waits for the next Update to drop it.
    if (!mixingFrom_ || mixDuration <= 0.0f) return 1.0f;
    return std::clamp(mixTime / mixDuration, 0.0f, 1.0f);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw SpineError("an animation state needs skeleton data");
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view animation, bool loop) {
    const Animation* found = data_->FindAnimation(animation);
    if (found == nullptr) throw SpineArgumentError("Animation not found: " + std::string(animation));
    return SetAnimation(track, found, loop);
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, const Animation* animation, bool loop) {
    if (animation == nullptr) throw SpineArgumentError("no animation given");
    if (track < 0 || track >= kMaxTracks) {
        throw SpineError("track index " + std::to_string(track) + " is outside 0 to " + std::to_string(kMaxTracks - 1));
    }
    if (static_cast<size_t>(track) >= tracks_.size()) tracks_.resize(static_cast<size_t>(track) + 1);
    auto entry = std::make_shared<TrackEntry>(animation, loop);
    std::shared_ptr<TrackEntry>& slot = tracks_[static_cast<size_t>(track)];
    if (slot) {
        entry->mixingFrom_ = std::move(slot);
        // Cut the chain so that repeated restarts within one fade stay bounded.
        TrackEntry* link = entry->mixingFrom_.get();
        // The replaced entry is depth 1, so the new entry keeps at most kMaxMixDepth older ones.
        // The last one kept has nothing left to fade from and takes all the weight passed to it,
        // so the sum stays 1.
        for (int depth = 1; link != nullptr; ++depth, link = link->mixingFrom_.get()) {
            if (depth >= kMaxMixDepth) {
                link->mixingFrom_.reset();
                break;
            }
        }
    }
    slot = entry;
    return entry;
}

void AnimationState::ClearTracks() { tracks_.clear(); }

void AnimationState::ClearTrack(int track) {
    if (track >= 0 && static_cast<size_t>(track) < tracks_.size()) tracks_[static_cast<size_t>(track)].reset();
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)];
}

void AnimationState::Update(float dt) {
    const float delta = dt * timeScale;
    for (const std::shared_ptr<TrackEntry>& current : tracks_) {
        if (!current) continue;
        current->trackTime += delta * current->timeScale;
        // The fade advances in the state's time, whatever the entries' own time scales.
        for (TrackEntry* entry = current.get(); entry->mixingFrom_; entry = entry->mixingFrom_.get()) {
            TrackEntry& from = *entry->mixingFrom_;
            from.trackTime += delta * from.timeScale;
            entry->mixTime += delta;
            // Releases everything older than this entry as well. The break is needed, since the
            // loop's step would otherwise go on through the emptied pointer.
            if (entry->mixTime >= entry->mixDuration) {
                entry->mixingFrom_.reset();
                break;
            }
        }
    }
}

void AnimationState::ApplyEntry(Skeleton& skeleton, const TrackEntry& entry, float weight, const TrackEntry*& heaviest,
                                float& heaviestWeight) {
    float own = weight;
    if (entry.mixingFrom_) {
        const float mix = entry.MixWeight();
        ApplyEntry(skeleton, *entry.mixingFrom_, weight * (1.0f - mix), heaviest, heaviestWeight);
        own = weight * mix;
    }
    entry.animation_->Apply(skeleton, entry.trackTime, entry.loop, own, base_, false);
    // The newer entry wins a tie, so that a fade's discrete keys switch at its midpoint.
    if (own >= heaviestWeight) {
        heaviest = &entry;
        heaviestWeight = own;
    }
}

void AnimationState::Apply(Skeleton& skeleton) {
    skeleton.SetToSetupPose();
    for (const std::shared_ptr<TrackEntry>& current : tracks_) {
        if (!current) continue;
        // Captured once per track, before its entries write, so that a fade's second entry does
        // not blend from the first one's result.
        base_.Capture(skeleton);
        const TrackEntry* heaviest = nullptr;
        float heaviestWeight = 0.0f;
        ApplyEntry(skeleton, *current, 1.0f, heaviest, heaviestWeight);
        if (heaviest != nullptr && heaviestWeight > 0.0f) {
            heaviest->animation_->Apply(skeleton, heaviest->trackTime, heaviest->loop, 1.0f, base_, true);
        }
    }
}

}  // namespace Taleweave::Player::Spine
