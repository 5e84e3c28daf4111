/*
 * Makes a record of each creatable command class found in the reflection registry and compares
 * what a caller's probe reports for it with what the probe reports for no command. The probe can
 * be built from TakenBy, which applies one command to a fresh timeline and has ScheduleOf turn the
 * outcome into a short text that tests can compare.
 */
#include "player/engine/testing/every_command.h"

#include <algorithm>
#include <stdexcept>

#include "player/engine/command_types.h"
#include "player/engine/resource_cache.h"

namespace Taleweave::Player::Testing {

std::vector<CommandSample> EveryCommandClass(const Common::JsonImage& fields) {
    // The loop below finds the classes through the registry, so they have to be registered before
    // it runs.
    RegisterCommandTypes();
    const Common::ClassInfo& command = Common::ClassOf<Command>();
    std::vector<CommandSample> samples;
    for (const Common::ClassInfo* type : Common::RegisteredClasses()) {
        if (!type->IsA(command) || !type->CanCreate()) continue;
        Common::JsonImage image = {{"$type", std::string(type->Name())}};
        for (const auto& [name, value] : fields.items()) {
            if (type->FindField(name) != nullptr) image[name] = value;
        }
        samples.push_back({std::string(type->ShortName()), Common::ObjectFromJson(image).As<Command>()});
    }
    std::sort(samples.begin(), samples.end(),
              [](const CommandSample& a, const CommandSample& b) { return a.name < b.name; });
    // Sorting has put equal names side by side, so comparing neighbours finds a duplicate. Short
    // names drop the namespace and can therefore collide, and a map keyed by them would keep just
    // one of the two classes.
    const auto twice = std::adjacent_find(samples.begin(), samples.end(),
                                          [](const auto& a, const auto& b) { return a.name == b.name; });
    if (twice != samples.end()) throw std::logic_error("two command classes are named " + twice->name);
    return samples;
}

std::map<std::string, std::string> WhatEachCommandClassDoes(
    const Common::JsonImage& fields, const std::function<std::string(const std::shared_ptr<Command>&)>& run) {
    // The baseline comes from a null command, so `run` has to accept null.
    const std::string untouched = run(nullptr);
    std::map<std::string, std::string> done;
    for (const auto& sample : EveryCommandClass(fields)) {
        std::string result = run(sample.command);
        if (result != untouched) done.emplace(sample.name, std::move(result));
    }
    return done;
}

std::string TakenBy(Engine::IModule& module, const std::shared_ptr<Command>& command, const std::string& commandId) {
    if (!command) return "-";
    Animator probe;
    ResourceCache cache;
    return module.Apply(probe, command, cache) ? "taken" + ScheduleOf(probe, commandId) : "-";
}

// Each entry brings its own leading space. An own event and a foreign lerp of order 2, followed by
// a second section with an own event, give " E l2 / E"; an empty timeline section adds nothing but
// its separator.
std::string ScheduleOf(const Animator& animator, const std::string& commandId) {
    std::string out;
    for (std::size_t section = 0; section < animator.SectionCount(); ++section) {
        if (section > 0) out += " /";
        for (const auto& entry : animator.SectionAt(section).events) {
            const bool own = entry->id == commandId;
            out += ' ';
            if (entry->IsLerp()) {
                out += own ? 'L' : 'l';
                out += std::to_string(static_cast<const Animator::Lerp&>(*entry).order);
            } else {
                out += own ? 'E' : 'e';
            }
        }
    }
    return out;
}

}  // namespace Taleweave::Player::Testing
