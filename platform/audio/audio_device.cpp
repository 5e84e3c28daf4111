/*
 * Chooses which sound output the program gets: OpenAL when it opens, otherwise a silent device
 * that still keeps time, so callers of the fallback form receive a device either way.
 */
#include "platform/audio/audio_device.h"

#include "platform/audio/openal_device.h"
#include "platform/audio/silent_device.h"

namespace Taleweave::Platform {

bool AudioDevice::Render(std::span<float> /*out*/) { return false; }

std::unique_ptr<AudioDevice> OpenAudioDevice(const AudioDeviceOptions& options, std::string& error) {
    return OpenAlAudioDevice::Open(options, error);
}

std::unique_ptr<AudioDevice> CreateSilentAudioDevice(int sampleRate) {
    return std::make_unique<SilentAudioDevice>(sampleRate);
}

std::unique_ptr<AudioDevice> OpenAudioDeviceOrSilent(const AudioDeviceOptions& options, std::string& error) {
    error.clear();
    if (auto device = OpenAudioDevice(options, error)) {
        return device;
    }
    // A requested rate of 0 means the device's own, which silence lacks.
    return CreateSilentAudioDevice(options.sampleRate > 0 ? options.sampleRate : 48000);
}

}  // namespace Taleweave::Platform
