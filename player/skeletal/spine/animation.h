#pragma once
// Animations and their timelines. A timeline holds keys (a time and one or more values) and,
// for each key and value, the curve to the next key: linear, stepped (the key's value holds
// until the next key) or a cubic bezier given by two control points in absolute (time, value)
// units. Sampling between keys follows the curve; after the last key the last value holds;
// before the first key a timeline leaves the skeleton alone.
//
// Applying blends: each value moves from the pose the track started from (PoseBase) towards
// the timeline's value by the given weight, so that the entries of one track, whose weights
// add up to 1, cross-fade. Rotations take the short way round. Discrete timelines
// (attachments, draw order) apply whole, from the heaviest entry of a track only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/vector_math.h"
#include "player/skeletal/spine/skeleton_data.h"

namespace Taleweave::Player::Spine {

class Skeleton;

// The animated values of a skeleton at one moment, the starting point of a blend.
struct PoseBase {
    std::vector<BoneLocal> bones;
    std::vector<Platform::Color> colors;
    std::vector<Platform::Color> darks;
    std::vector<std::vector<float>> deforms;
    std::vector<float> ikMixes;
    std::vector<TransformMix> transformMixes;
    std::vector<PathState> paths;
    // Copies the skeleton's values, reusing the storage of an earlier capture.
    void Capture(const Skeleton& skeleton);
};

// Keys of `valueCount` values each, with their curves.
class CurveFrames {
public:
    static constexpr int kBezierSamples = 16;

    explicit CurveFrames(int valueCount) : valueCount_(valueCount) {}

    int ValueCount() const { return valueCount_; }
    int FrameCount() const { return static_cast<int>(times_.size()); }
    // The last key's time (0 without keys).
    float Duration() const { return times_.empty() ? 0.0f : times_.back(); }
    float Time(int frame) const { return times_[static_cast<size_t>(frame)]; }
    float KeyValue(int frame, int value) const { return values_[static_cast<size_t>(frame * valueCount_ + value)]; }

    // Keys must come in time order; a key earlier than the one before is an error (SpineError).
    void AddFrame(float time, const float* values);
    // The curve from `frame` to the next key, for one value (or every value).
    void SetStepped(int frame);
    void SetBezier(int frame, int value, float cx1, float cy1, float cx2, float cy2);

    // The last key at or before `time`; -1 before the first key.
    int Search(float time) const;
    // The value at `time`, given Search(time) >= 0.
    float Sample(int frame, int value, float time) const;

private:
    enum : std::int32_t { KLinear = -1, KStepped = -2 };
    int valueCount_;
    std::vector<float> times_;
    std::vector<float> values_;
    std::vector<std::int32_t> curves_;  // per key and value: kLinear, kStepped or a bezier index
    std::vector<float> bezier_;         // kBezierSamples (time, value) points per bezier
};

class Timeline {
public:
    virtual ~Timeline() = default;
    virtual bool Discrete() const { return false; }
    virtual float Duration() const = 0;
    // `weight` in 0..1; discrete timelines apply when it is above 0.
    virtual void Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const = 0;
};

enum class BoneProperty : std::uint8_t { Rotate, X, Y, ScaleX, ScaleY, ShearX, ShearY };

// Rotation, translation, scale or shear of one bone, one or two values per key. Values are
// relative to the setup pose: added (rotation in degrees, translation, shear) or multiplied
// (scale).
class BoneTimeline final : public Timeline {
public:
    BoneTimeline(int bone, BoneProperty first);
    BoneTimeline(int bone, BoneProperty first, BoneProperty second);

    CurveFrames& Frames() { return frames_; }
    const CurveFrames& Frames() const { return frames_; }
    float Duration() const override;
    void Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const override;

private:
    int bone_;
    BoneProperty properties_[2];
    CurveFrames frames_;
};

// A slot's colour: red, green, blue and alpha, or the first three, or alpha alone; the two
// forms with "2" also key the dark colour's red, green and blue after them (a slot without a
// dark colour takes only the light one).
class ColorTimeline final : public Timeline {
public:
    enum class Channels : std::uint8_t { Rgba, Rgb, Alpha, Rgba2, Rgb2 };
    ColorTimeline(int slot, Channels channels);

    CurveFrames& Frames() { return frames_; }
    float Duration() const override;
    void Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const override;

private:
    int slot_;
    Channels channels_;
    CurveFrames frames_;
};

// A slot's attachment by name (none: no attachment), looked up through the skin.
class AttachmentTimeline final : public Timeline {
public:
    explicit AttachmentTimeline(int slot) : slot_(slot) {}
    void AddFrame(float time, std::optional<std::string> name);

    bool Discrete() const override { return true; }
    float Duration() const override;
    void Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const override;

private:
    int slot_;
    std::vector<float> times_;
    std::vector<std::optional<std::string>> names_;
};

// Vertex offsets of one vertex attachment (a mesh, clipping polygon, path or bounding box) in
// one slot, applied while the slot shows it (or a linked mesh that takes its timelines).
class DeformTimeline final : public Timeline {
public:
    DeformTimeline(int slot, const VertexAttachment* attachment) : slot_(slot), attachment_(attachment) {}
    // `offsets` holds the attachment's DeformLength floats.
    void AddFrame(float time, std::vector<float> offsets);
    // The curve between key `frame` and the next, as the fraction of the way (0..1) over time.
    void SetStepped(int frame) { curve_.SetStepped(frame); }
    void SetBezier(int frame, float cx1, float cy1, float cx2, float cy2);

    float Duration() const override;
    void Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const override;

private:
    int slot_;
    const VertexAttachment* attachment_;
    CurveFrames curve_{1};  // key i has the value i: the fraction is the value minus the key
    std::vector<std::vector<float>> offsets_;
};

// The mix and bend direction of one IK constraint; the bend direction switches at its keys.
class IkTimeline final : public Timeline {
public:
    explicit IkTimeline(int constraint) : constraint_(constraint) {}
    CurveFrames& Frames() { return frames_; }
    // After the key of the same index is added to Frames().
    void AddBend(bool bendPositive) { bends_.push_back(bendPositive); }

    float Duration() const override { return frames_.Duration(); }
    void Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const override;

private:
    int constraint_;
    CurveFrames frames_{1};
    std::vector<bool> bends_;
};

// The values of a transform or path constraint that animations key: a transform
// constraint's six mixes (rotate, x, y, scale x, scale y, shear y), a path constraint's
// position, its spacing, or its three mixes (rotate, x, y).
class ConstraintTimeline final : public Timeline {
public:
    enum class Property : std::uint8_t { TransformMix, PathPosition, PathSpacing, PathMix };
    ConstraintTimeline(Property property, int constraint);

    CurveFrames& Frames() { return frames_; }
    float Duration() const override { return frames_.Duration(); }
    void Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const override;

private:
    Property property_;
    int constraint_;
    CurveFrames frames_;
};

// The drawing order of the slots (none at a key: the setup order).
class DrawOrderTimeline final : public Timeline {
public:
    void AddFrame(float time, std::optional<std::vector<int>> order);

    bool Discrete() const override { return true; }
    float Duration() const override;
    void Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const override;

private:
    std::vector<float> times_;
    std::vector<std::optional<std::vector<int>>> orders_;
};

class Animation {
public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines);

    const std::string& Name() const { return name_; }
    float Duration() const { return duration_; }
    const std::vector<std::unique_ptr<Timeline>>& Timelines() const { return timelines_; }

    // The time within the animation that `time` on a track shows: wrapped when looping,
    // held at the end otherwise.
    float LocalTime(float time, bool loop) const;
    // Applies the continuous timelines (or, with `discrete`, only the discrete ones).
    void Apply(Skeleton& skeleton, float time, bool loop, float weight, const PoseBase& base, bool discrete) const;

private:
    std::string name_;
    std::vector<std::unique_ptr<Timeline>> timelines_;
    float duration_ = 0.0f;
};

}  // namespace Taleweave::Player::Spine
