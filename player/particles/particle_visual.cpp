/*
 * Turns atlas frames into quad corners and matching atlas coordinates, and picks a frame of an
 * animation by age. SpriteVisual computes everything once in its constructor; AnimatedVisual
 * builds one SpriteVisual per frame and selects among them through FrameIndex.
 */
#include "player/particles/particle_visual.h"

#include <cmath>
#include <stdexcept>

namespace Taleweave::Player::Particles {

using Platform::Vector2;

SpriteVisual::SpriteVisual(const AtlasData::Frame& f, Vector2 pivot) {
    const float w = f.spriteSourceSize.w;
    const float h = f.spriteSourceSize.h;
    const float x = f.frame.x;
    const float y = f.frame.y;
    const float fw = f.frame.w;
    const float fh = f.frame.h;
    // The emitter's anchor and the frame's pivot add up; a frame pivot of 0.5 changes nothing.
    const float px = w * (pivot.x + (f.pivot.x - 0.5f));
    const float py = h * (pivot.y + (f.pivot.y - 0.5f));
    corners_ = {Vector2{-px, h - py}, Vector2{w - px, h - py}, Vector2{w - px, -py}, Vector2{-px, -py}};
    if (f.rotated) {
        // The same four points as below, started one corner later, which undoes the quarter turn
        // of the stored frame.
        uvs_ = {Vector2{x + fw, y + fh}, Vector2{x + fw, y}, Vector2{x, y}, Vector2{x, y + fh}};
    } else {
        uvs_ = {Vector2{x, y + fh}, Vector2{x + fw, y + fh}, Vector2{x + fw, y}, Vector2{x, y}};
    }
    quad_ = {w * 0.5f, h * 0.5f, w * 0.5f - px, h * 0.5f - py};
    frameRect_ = {fw, fh, x, y};
    rotated_ = f.rotated;
}

AnimatedVisual::AnimatedVisual(const std::vector<const AtlasData::Frame*>& frames, Vector2 pivot, float animationSpeed,
                               bool looped)
    : frameRate_(animationSpeed > 0.0f ? 1.0f / animationSpeed : 0.0f), looped_(looped) {
    // FrameIndex relies on this: with no frames, n - 1 would wrap round to a huge index.
    if (frames.empty()) throw std::invalid_argument("an animated particle picture needs at least one frame");
    frames_.reserve(frames.size());
    for (const AtlasData::Frame* frame : frames) frames_.emplace_back(*frame, pivot);
}

std::size_t AnimatedVisual::FrameIndex(float age) const {
    const std::size_t n = frames_.size();
    const float position = frameRate_ * age;
    // Compared as a float first: a negative, huge or undefined product never becomes an index.
    if (!(position >= 0.0f)) return 0;
    // Infinity is handled apart because fmod of it gives NaN.
    if (std::isinf(position)) return looped_ ? 0 : n - 1;
    const double whole = std::trunc(static_cast<double>(position));
    if (whole < static_cast<double>(n)) return static_cast<std::size_t>(whole);
    // With 5 frames at 0.1 seconds each, age 0.73 gives 7.3, cut to 7: looped shows frame 7 mod 5
    // = 2, held shows frame 4.
    if (looped_) return static_cast<std::size_t>(std::fmod(whole, static_cast<double>(n)));
    return n - 1;
}

}  // namespace Taleweave::Player::Particles
