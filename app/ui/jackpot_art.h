#pragma once
// The jackpot screen's placeholder art and sounds, made in code: the symbols' shapes, the
// glow's rotating rays, the coin and the star (white pictures whose alpha is the shape, tinted
// by the images that show them), and short tone clips for the effects and the music. The
// screen uses them where its options give no pictures or clips of their own.

#include <memory>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {
class AudioClip;
class Sprite;
}  // namespace Taleweave::Platform

namespace Taleweave::App::UI::JackpotArt {

// The pictures are `size` pixels square; none without a render device.
// The built-in shape of a symbol by its name ("cherry", "heart", ...; a square for another).
std::shared_ptr<Platform::Sprite> SymbolPicture(std::string_view name, int size);
// `frames` pictures of a glow of `rays` rays, turned by one ray period over the frames.
std::vector<std::shared_ptr<Platform::Sprite>> GlowFrames(int frames, int rays, int size);
std::shared_ptr<Platform::Sprite> CoinPicture();
std::shared_ptr<Platform::Sprite> StarPicture();

// The effect clips, by the names the game plays ("click001", "win001", ...), and the music.
std::vector<std::shared_ptr<Platform::AudioClip>> EffectClips();
std::shared_ptr<Platform::AudioClip> Music();

}  // namespace Taleweave::App::UI::JackpotArt
