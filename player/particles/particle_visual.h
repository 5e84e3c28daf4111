#pragma once
// The picture of a particle: which rectangle of the atlas picture is drawn and how the drawn
// quad sits around the particle's anchor point, in atlas pixels. One visual is built per
// emitter and shared by all its particles; it never changes after construction.
//   SpriteVisual:   one atlas frame for the whole life.
//   AnimatedVisual: a run of atlas frames chosen by the particle's age, drawn in the first
//                   frame's quad.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/render/vector_math.h"
#include "player/particles/bundle_data.h"

namespace Taleweave::Player::Particles {

class IParticleVisual {
public:
    virtual ~IParticleVisual() = default;
    // The quad's four corners relative to the anchor point: upper left, upper right, lower
    // right, lower left.
    virtual const std::array<Platform::Vector2, 4>& GetCorners() const = 0;
    // The atlas coordinates of the same corners for the frame shown at `age`.
    virtual const std::array<Platform::Vector2, 4>& GetUVs(float age) const = 0;
    // (half width, half height, x and y offset of the quad's centre from the anchor point).
    virtual Platform::Vector4 GetQuad() const = 0;
    // (width, height, x, y) of the atlas rectangle shown at `age`; `rotated` tells whether
    // that frame is stored turned a quarter turn in the atlas.
    virtual Platform::Vector4 GetFrame(float age, bool& rotated) const = 0;
};

class SpriteVisual final : public IParticleVisual {
public:
    // `pivot`: the anchor point as a share of the quad (the emitter's anchor).
    SpriteVisual(const AtlasData::Frame& f, Platform::Vector2 pivot);

    const std::array<Platform::Vector2, 4>& GetCorners() const override { return corners_; }
    const std::array<Platform::Vector2, 4>& GetUVs(float) const override { return uvs_; }
    Platform::Vector4 GetQuad() const override { return quad_; }
    Platform::Vector4 GetFrame(float, bool& rotated) const override {
        rotated = rotated_;
        return frameRect_;
    }

private:
    std::array<Platform::Vector2, 4> corners_{};
    std::array<Platform::Vector2, 4> uvs_{};
    Platform::Vector4 quad_{};
    Platform::Vector4 frameRect_{};
    bool rotated_ = false;
};

class AnimatedVisual final : public IParticleVisual {
public:
    // `frames` must not be empty; `animationSpeed` is seconds per frame (0 or less holds the
    // first frame).
    AnimatedVisual(const std::vector<const AtlasData::Frame*>& frames, Platform::Vector2 pivot, float animationSpeed,
                   bool looped);

    const std::array<Platform::Vector2, 4>& GetCorners() const override { return frames_.front().GetCorners(); }
    const std::array<Platform::Vector2, 4>& GetUVs(float age) const override {
        return frames_[FrameIndex(age)].GetUVs(age);
    }
    Platform::Vector4 GetQuad() const override { return frames_.front().GetQuad(); }
    Platform::Vector4 GetFrame(float age, bool& rotated) const override {
        return frames_[FrameIndex(age)].GetFrame(age, rotated);
    }

    // The frame shown at `age`: frame rate x age truncated; past the end the last frame, or
    // (looped) counted again from the first. Never outside the frames, whatever the age.
    std::size_t FrameIndex(float age) const;
    std::size_t FrameCount() const { return frames_.size(); }
    float FrameRate() const { return frameRate_; }

private:
    std::vector<SpriteVisual> frames_;
    float frameRate_ = 0.0f;
    bool looped_ = false;
};

}  // namespace Taleweave::Player::Particles
