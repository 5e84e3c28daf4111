#pragma once
// The small value types of the particle simulation (no engine types): 2D and 4D float
// vectors and an RGBA float colour, with the particle system's float constants.

#include <bit>
#include <cstdint>

namespace Taleweave::Player::Particles {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    friend bool operator==(Vec4 a, Vec4 b) = default;
};

struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    friend bool operator==(Rgba x, Rgba y) = default;
};

// Speeds, gravity and spin are given per step of this many seconds (not exactly 1/60).
inline constexpr float kStep = 0.0166666f;
static_assert(std::bit_cast<std::uint32_t>(kStep) == 0x3C888865u);
inline constexpr float kPi = 3.1415927f;
inline constexpr float kHalfPi = 1.5707964f;
inline constexpr float kTwoPi = 6.2831855f;
static_assert(std::bit_cast<std::uint32_t>(kPi) == 0x40490FDBu);

}  // namespace Taleweave::Player::Particles
