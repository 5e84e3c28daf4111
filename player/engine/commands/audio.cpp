/*
 * Describes the sound commands to the reflection registry, pairing each stored name with a member.
 * Each description lists just the fields its own class adds and reaches the rest through Base, so
 * PlayAmbient states fadeTime and leaves name to PlayCommand.
 */
#include "player/engine/commands/audio.h"

namespace Taleweave::Player::Commands::Audio {

// The destructor is pure, yet derived destructors still call it, so it needs this body to link.
PlayCommand::~PlayCommand() = default;

void Describe(Common::ClassBuilder<PlayCommand>& b) {
    b.Name("Taleweave.Player.Commands.Audio.PlayCommand").Base<Command>().Field("name", &PlayCommand::name);
}
void Describe(Common::ClassBuilder<PlayAmbient>& b) {
    b.Name("Taleweave.Player.Commands.Audio.PlayAmbient").Base<PlayCommand>().Field("fadeTime", &PlayAmbient::fadeTime);
}
void Describe(Common::ClassBuilder<StopAmbient>& b) {
    b.Name("Taleweave.Player.Commands.Audio.StopAmbient").Base<Command>().Field("fadeTime", &StopAmbient::fadeTime);
}
void Describe(Common::ClassBuilder<PlayBGM>& b) {
    b.Name("Taleweave.Player.Commands.Audio.PlayBGM").Base<PlayCommand>().Field("fadeTime", &PlayBGM::fadeTime);
}
void Describe(Common::ClassBuilder<StopBGM>& b) {
    b.Name("Taleweave.Player.Commands.Audio.StopBGM").Base<Command>().Field("fadeTime", &StopBGM::fadeTime);
}
void Describe(Common::ClassBuilder<PlaySFX>& b) {
    b.Name("Taleweave.Player.Commands.Audio.PlaySFX").Base<PlayCommand>();
}
// The base is PlayCommand, as in the class itself, so the record has a name field, unlike
// StopAmbient and StopBGM.
void Describe(Common::ClassBuilder<StopAllSFX>& b) {
    b.Name("Taleweave.Player.Commands.Audio.StopAllSFX").Base<PlayCommand>();
}
void Describe(Common::ClassBuilder<PlayVoice>& b) {
    b.Name("Taleweave.Player.Commands.Audio.PlayVoice").Base<PlayCommand>();
}
void Describe(Common::ClassBuilder<StopAllVoices>& b) {
    b.Name("Taleweave.Player.Commands.Audio.StopAllVoices").Base<PlayCommand>();
}

}  // namespace Taleweave::Player::Commands::Audio
