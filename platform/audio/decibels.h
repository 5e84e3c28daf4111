#pragma once
// Conversions between linear volumes and levels in decibels, and the mixer's floor: a level at
// or below SilentDecibels plays as silence (gain 0).

namespace Taleweave::Platform {

// Levels at or below this play as silence.
inline constexpr float kSilentDecibels = -80.0f;
// Highest level the mixer applies; higher levels are treated as this one.
inline constexpr float kMaxDecibels = 20.0f;

// 20 × log10 of `linear`, in 32-bit float. Values below the smallest positive float (also 0,
// negative values and NaN) count as that smallest float, so 0 gives about −897 dB, never −inf.
float LinearToDecibels(float linear);

// Linear gain of a level: 0 at or below SilentDecibels (and for −inf), 10^(dB/20) above it,
// with levels above MaxDecibels treated as MaxDecibels. NaN gives 0.
float DecibelsToGain(float decibels);

}  // namespace Taleweave::Platform
