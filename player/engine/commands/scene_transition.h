/*
 * Declares the transitions as records over one abstract base that holds their duration and curve;
 * several kinds add nothing and differ only by their type.
 */
#pragma once
// The whole-scene transition commands, carried out by the scene-transitions module.

#include <string>

#include "player/engine/commands/command.h"
#include "player/engine/commands/easing.h"

namespace Taleweave::Player::Commands::SceneTransition {

class TransitionCommand : public Command {
public:
    // Pure, so that only a concrete kind of transition can be created.
    ~TransitionCommand() override = 0;
    float time = 0.0f;  // seconds
    Easing easing = Easing::Linear;
};

class Fade final : public TransitionCommand {
public:
    // All three channels start at 0, so a fade goes through black unless a colour is set.
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// Empty on purpose of type: code can tell it apart by its dynamic type or its described name.
class Blend final : public TransitionCommand {};

class Mask final : public TransitionCommand {
public:
    std::string maskTexture;
    float soft = 0.0f;
};

class PageCurl final : public TransitionCommand {};
class WaterDrop final : public TransitionCommand {};
class Zoom final : public TransitionCommand {};

class Shader final : public TransitionCommand {
public:
    std::string name;
};

void Describe(Common::ClassBuilder<TransitionCommand>& b);
void Describe(Common::ClassBuilder<Fade>& b);
void Describe(Common::ClassBuilder<Blend>& b);
void Describe(Common::ClassBuilder<Mask>& b);
void Describe(Common::ClassBuilder<PageCurl>& b);
void Describe(Common::ClassBuilder<WaterDrop>& b);
void Describe(Common::ClassBuilder<Zoom>& b);
void Describe(Common::ClassBuilder<Shader>& b);

}  // namespace Taleweave::Player::Commands::SceneTransition
