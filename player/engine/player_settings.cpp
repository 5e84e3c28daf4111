/*
 * Gives reflection the names and members of PlayerSettings; a field added to the struct stays
 * unknown to reflection until it is listed here.
 */
#include "player/engine/player_settings.h"

namespace Taleweave::Player {

void Describe(Common::ClassBuilder<PlayerSettings>& b) {
    b.Name("Taleweave.Player.PlayerSettings")
        .Field("mainVolume", &PlayerSettings::mainVolume)
        .Field("textBackgroundAlpha", &PlayerSettings::textBackgroundAlpha)
        .Field("autoModeSpeed", &PlayerSettings::autoModeSpeed)
        .Field("typingEffect", &PlayerSettings::typingEffect);
}

}  // namespace Taleweave::Player
