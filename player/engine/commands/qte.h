#pragma once
// The timed mini-game commands, carried out by the mini-game module.

#include <cstdint>
#include <string>
#include <vector>

#include "player/engine/commands/command.h"

namespace Taleweave::Player::Commands::QTE {

// Tap `count` times within `time` seconds.
class Count final : public BlockingCommand {
public:
    std::int32_t count = 0;
    float time = 0.0f;
    OptionalId nextID;
    OptionalId failID;
};

// Taps in rhythm with marks running across a bar.
class Rythm final : public BlockingCommand {
public:
    struct Color {
        float r = 1.0f;
        float g = 1.0f;
        float b = 1.0f;
        float a = 1.0f;
    };

    float speed = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::string bkgImg;
    float markX = 0.0f;
    std::string markImg;
    std::vector<std::string> frames;
    Color frameColor;
    Color framePassColor;
    Color frameFailColor;
    OptionalId nextID;
    OptionalId failID;
};

void Describe(Common::ClassBuilder<Count>& b);
void Describe(Common::ClassBuilder<Rythm::Color>& b);
void Describe(Common::ClassBuilder<Rythm>& b);

}  // namespace Taleweave::Player::Commands::QTE
