#pragma once
// AudioMixer: the master level, in decibels, that every source of a device plays through.
// A level can also be reached by an exposed parameter name (SetFloat/GetFloat), so whoever
// configures the mixer decides the name that other code sets.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {

class AudioMixer {
public:
    // `applyGain` receives the linear master gain whenever it changes (the device's hook).
    explicit AudioMixer(std::function<void(float gain)> applyGain = {});

    // Sets the master level. NaN is ignored; levels above MaxDecibels act as MaxDecibels and
    // levels at or below SilentDecibels (down to −897 dB and −inf) play as silence.
    void SetMasterLevelDb(float decibels);
    // The level last set (0 dB at first), as given.
    float MasterLevelDb() const { return levelDb_; }
    // The linear gain the level gives.
    float MasterGain() const { return gain_; }

    // Makes `name` an exposed parameter that addresses the master level.
    void ExposeMasterLevel(std::string name);
    // Sets or reads an exposed parameter; false (and nothing done) for an unknown name.
    bool SetFloat(std::string_view name, float value);
    bool GetFloat(std::string_view name, float& value) const;

private:
    bool IsExposed(std::string_view name) const;

    std::function<void(float)> applyGain_;
    std::vector<std::string> exposed_;
    float levelDb_ = 0.0f;
    float gain_ = 1.0f;
};

}  // namespace Taleweave::Platform
