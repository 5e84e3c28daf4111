#pragma once
// What the jackpot game needs of its screen: the layout's objects, reached by plain setters,
// so that the game's rules run without a renderer. The player's UI binds a real layout.

#include <cstdint>
#include <string>
#include <vector>

namespace Taleweave::App {

struct JackpotColor {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    friend bool operator==(const JackpotColor&, const JackpotColor&) = default;
};

class JackpotView {
public:
    virtual ~JackpotView() = default;

    // The layout's facts, read once at creation.
    virtual std::vector<std::string> SymbolNames() const = 0;  // parallel to the symbol images
    virtual int SymbolCount() const = 0;                       // number of symbol images
    virtual int ReelCount() const = 0;                         // number of slot rectangles
    virtual float ReelWidth(int reel) const = 0;
    virtual float SymbolWidth(int reel, int symbol) const = 0;
    virtual JackpotColor GlowColor(int glow) const = 0;  // 0..3
    virtual JackpotColor MuteColor() const = 0;

    virtual void SetShown(bool shown) = 0;  // the game's object and its camera
    virtual void SetFade(bool active, float alpha) = 0;
    virtual void SetExitVisible(bool visible) = 0;
    virtual void SetAvailableText(bool visible, float scaleFactor) = 0;
    virtual void SetUnavailableTextVisible(bool visible) = 0;
    virtual void SetLoseText(bool active, float rotationY) = 0;
    virtual void SetPointsText(const std::string& text) = 0;
    virtual void SetSymbolPose(int reel, int symbol, float y, float scale) = 0;

    virtual void SetBackgroundColor(JackpotColor color) = 0;
    virtual void SetMuteButtonsColor(JackpotColor color) = 0;
    virtual void SetGlowActive(bool active) = 0;
    virtual void SetGlowColor(int glow, JackpotColor color) = 0;
    // The rotation about the view axis, in degrees, of glows 0 and 2 (pair 0) or 1 and 3 (pair 1).
    virtual void SetGlowRotation(int pair, float degrees) = 0;
    virtual void SetChestClosed(bool active, float scaleY) = 0;
    virtual void SetChestOpened(bool active, float scaleY) = 0;
    virtual void SetWinPoints(bool active, const std::string& text, float scaleY) = 0;
    // The win counter's text for a number of points: "{0} pts" unless the screen says it in the
    // reader's language.
    virtual std::string WinPointsText(std::int64_t points) const { return std::to_string(points) + " pts"; }
    virtual void SetCoins(bool active, bool emitting) = 0;
    virtual void SetStarsActive(bool active) = 0;

    virtual void SetMuteButtons(bool soundOn) = 0;   // mute button shown while sound is on
    virtual void SetSoundEnabled(bool enabled) = 0;  // both audio sources
    virtual void PlayMusicFromStart() = 0;
    virtual void PlayMusic() = 0;
    // Plays the effect clip of that name once; no clip, no sound.
    virtual void PlayEffect(const std::string& clip) = 0;
};

}  // namespace Taleweave::App
