#pragma once
// AnimationState: the animations playing on a skeleton, one entry per track. Tracks apply in
// index order, each over the pose the lower ones left, so a higher track overrides what it
// keys and leaves the rest. Setting an animation on a busy track cross-fades from the entry
// it replaces over the new entry's mix duration: the new entry's weight rises linearly from
// 0 to 1 while the old entry (and whatever it was still fading from) takes the rest, and
// the old entry is dropped once the fade is complete. A mix duration of 0 switches at once.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "player/skeletal/spine/animation.h"

namespace Taleweave::Player::Spine {

class Skeleton;
class SkeletonData;

class TrackEntry {
public:
    TrackEntry(const Animation* animation, bool looping) : loop(looping), animation_(animation) {}

    const Animation& GetAnimation() const { return *animation_; }

    bool loop;
    float timeScale = 1.0f;
    float mixDuration = 0.0f;  // seconds of the cross-fade from the entry this one replaced
    float mixTime = 0.0f;      // seconds of that fade gone by
    float trackTime = 0.0f;    // seconds this entry has played (scaled by timeScale)

    // 0..1: how far the fade-in has come (1 without a fade).
    float MixWeight() const;
    // The entry this one is fading from, or none.
    const std::shared_ptr<TrackEntry>& MixingFrom() const { return mixingFrom_; }

private:
    friend class AnimationState;
    const Animation* animation_;
    std::shared_ptr<TrackEntry> mixingFrom_;
};

class AnimationState {
public:
    // Track indices run from 0 to kMaxTracks - 1.
    static constexpr int kMaxTracks = 64;
    // A fade chain longer than this drops its oldest entries.
    static constexpr int kMaxMixDepth = 8;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    // A new entry at time 0 with time scale 1 that replaces the track's current one (which it
    // fades from). Throws SpineArgumentError for an animation the data lacks, and SpineError
    // for a track index outside 0 .. kMaxTracks - 1.
    std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view animation, bool loop);
    std::shared_ptr<TrackEntry> SetAnimation(int track, const Animation* animation, bool loop);
    void ClearTracks();
    void ClearTrack(int track);
    // The track's entry, or none.
    std::shared_ptr<TrackEntry> GetCurrent(int track) const;
    // One slot per track up to the highest in use; empty slots are none.

    // Moves every entry on by `dt` seconds times the state's and the entry's time scale.
    void Update(float dt);
    // Poses the skeleton: the bones and slots start from the setup pose, then every track
    // applies in index order.
    void Apply(Skeleton& skeleton);

    float timeScale = 1.0f;

private:
    void ApplyEntry(Skeleton& skeleton, const TrackEntry& entry, float weight, const TrackEntry*& heaviest,
                    float& heaviestWeight);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    PoseBase base_;
};

}  // namespace Taleweave::Player::Spine
