#pragma once
// One record of every command class the story reads, for tests that go over all of them
// (which module takes each class, and what it does with it).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/reflect/json_image.h"
#include "player/engine/animator.h"
#include "player/engine/commands/command.h"
#include "player/engine/engine.h"

namespace Taleweave::Player::Testing {

struct CommandSample {
    std::string name;  // the class's stored name without its namespace, e.g. "MoveCameraIDS"
    std::shared_ptr<Command> command;
};

// A new record of every registered command class that can be made, in order of name, each
// with those of `fields` (a JSON object of field names and values) that its class has.
std::vector<CommandSample> EveryCommandClass(const Common::JsonImage& fields);

// What `run` gives for a record of each command class (with those of `fields` its class has),
// by class name, for the classes where that differs from what it gives for no command (null).
std::map<std::string, std::string> WhatEachCommandClassDoes(
    const Common::JsonImage& fields, const std::function<std::string(const std::shared_ptr<Command>&)>& run);

// "taken" and the schedule of `commandId` (ScheduleOf) when `module` takes `command` on a
// timeline of its own, with an empty resource cache; "-" when it does not (or for none).
std::string TakenBy(Engine::IModule& module, const std::shared_ptr<Command>& command, const std::string& commandId);

// The entries of a timeline, section by section ("/" between sections): "E" an event with
// the id `commandId`, "e" one with another id or none; "L<order>" and "l<order>" the same for
// lerps.
std::string ScheduleOf(const Animator& animator, const std::string& commandId);

}  // namespace Taleweave::Player::Testing
