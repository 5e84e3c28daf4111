/*
 * Turns a master level in decibels into a linear gain and passes it to the device's hook. Exposed
 * names all lead to that one level, so setting one changes what the others read.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/decibels.h"

namespace Taleweave::Platform {

AudioMixer::AudioMixer(std::function<void(float gain)> applyGain) : applyGain_(std::move(applyGain)) {}

void AudioMixer::SetMasterLevelDb(float decibels) {
    if (std::isnan(decibels)) {
        return;
    }
    // Stored as given, so GetFloat returns -897 even though the gain is 0.
    levelDb_ = decibels;
    const float gain = DecibelsToGain(decibels);
    // Levels with equal gain, such as two silent ones, do not call the hook again.
    if (gain != gain_) {
        gain_ = gain;
        if (applyGain_) {
            applyGain_(gain_);
        }
    }
}

void AudioMixer::ExposeMasterLevel(std::string name) {
    if (!IsExposed(name)) {
        exposed_.push_back(std::move(name));
    }
}

bool AudioMixer::SetFloat(std::string_view name, float value) {
    if (!IsExposed(name)) {
        return false;
    }
    SetMasterLevelDb(value);
    return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
    if (!IsExposed(name)) {
        return false;
    }
    value = levelDb_;
    return true;
}

bool AudioMixer::IsExposed(std::string_view name) const {
    return std::find(exposed_.begin(), exposed_.end(), name) != exposed_.end();
}

}  // namespace Taleweave::Platform
