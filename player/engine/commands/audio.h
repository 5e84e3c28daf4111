/*
 * Declares the sound records in two groups: those under PlayCommand, which have a name, and
 * StopAmbient and StopBGM, which derive from Command directly and have just a fade time. The
 * Describe overloads must follow any change to members or bases here.
 */
#pragma once
// The sound commands (ambient sound, music, effects, voices), carried out by the audio module.

#include <string>

#include "player/engine/commands/command.h"

namespace Taleweave::Player::Commands::Audio {

// The pure destructor alone makes this class abstract; it exists to share `name` and is never
// created itself.
class PlayCommand : public Command {
public:
    ~PlayCommand() override = 0;
    std::string name;
};

class PlayAmbient final : public PlayCommand {
public:
    float fadeTime = 0.0f;
};

class StopAmbient final : public Command {
public:
    float fadeTime = 0.0f;
};

class PlayBGM final : public PlayCommand {
public:
    float fadeTime = 0.0f;
};

class StopBGM final : public Command {
public:
    float fadeTime = 0.0f;
};

class PlaySFX final : public PlayCommand {};
class StopAllSFX final : public PlayCommand {};
class PlayVoice final : public PlayCommand {};
class StopAllVoices final : public PlayCommand {};

void Describe(Common::ClassBuilder<PlayCommand>& b);
void Describe(Common::ClassBuilder<PlayAmbient>& b);
void Describe(Common::ClassBuilder<StopAmbient>& b);
void Describe(Common::ClassBuilder<PlayBGM>& b);
void Describe(Common::ClassBuilder<StopBGM>& b);
void Describe(Common::ClassBuilder<PlaySFX>& b);
void Describe(Common::ClassBuilder<StopAllSFX>& b);
void Describe(Common::ClassBuilder<PlayVoice>& b);
void Describe(Common::ClassBuilder<StopAllVoices>& b);

}  // namespace Taleweave::Player::Commands::Audio
