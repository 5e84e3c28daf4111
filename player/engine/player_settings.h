#pragma once
// PlayerSettings: the reader's play settings that the story engine hands to its settings
// listeners (master volume, text box opacity, auto-mode speed, typing effect). The app's
// stored user settings extend it. EngineSettings is the engine's name for the same record.

#include "common/reflect/reflect.h"

namespace Taleweave::Player {

struct PlayerSettings {
    float mainVolume = 1.0f;           // master volume, 0 to 1
    float textBackgroundAlpha = 0.6f;  // opacity of the text box backgrounds, 0 to 1
    float autoModeSpeed = 0.5f;        // speed of the automatic text advance, 0 (slowest) to 1
    bool typingEffect = true;          // text is typed out letter by letter
};

using EngineSettings = PlayerSettings;

void Describe(Common::ClassBuilder<PlayerSettings>& b);

}  // namespace Taleweave::Player
