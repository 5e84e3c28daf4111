#pragma once
// AudioDevice: the sound output. It makes sources, holds the mixer they all play through and is
// updated once per frame (streamed clips are refilled, finished one-shots retired). Two kinds
// behind one interface: OpenAL (a real output, or a loopback one rendered on demand) and a
// silent device that plays nothing but keeps time, for when no output can be opened.
// Main thread only.
//
// Headless runs with OpenAL Soft: ALSOFT_DRIVERS=null plays into nothing; ALSOFT_DRIVERS=wave
// with ALSOFT_CONF naming a config file that holds "[wave]" and "file = out.wav" writes the mix
// to that file in real time (both are read once, at OpenAL's first use in the process).

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"

namespace Taleweave::Platform {

struct AudioDeviceOptions {
    // Output device to open; empty for the system default.
    std::string deviceName;
    // Mixing rate in Hz; 0 for the device's own.
    int sampleRate = 0;
    // Open no output: the mix is rendered on demand with AudioDevice::Render (stereo float).
    bool loopback = false;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // "OpenAL Soft", "OpenAL loopback" or "silent" and the like, for the log.
    virtual std::string_view Name() const = 0;
    // True for the silent device.
    virtual bool IsSilent() const = 0;
    // The mixing rate in Hz.
    virtual int SampleRate() const = 0;

    // A new source, stopped and without a clip, playing through this device's mixer.
    virtual std::shared_ptr<AudioSource> CreateSource() = 0;

    // Called once per frame with the frame's real time step in seconds. The OpenAL device
    // refills streams and retires one-shots; the silent device advances its sources' positions.
    virtual void Update(float deltaSeconds) = 0;

    // Loopback devices only: mixes out.size() / 2 stereo frames into `out` and returns true.
    // Other devices return false and leave `out` alone.
    virtual bool Render(std::span<float> out);

    AudioMixer& Mixer() { return *mixer_; }
    const AudioMixer& Mixer() const { return *mixer_; }

protected:
    explicit AudioDevice(std::unique_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) {}

private:
    std::unique_ptr<AudioMixer> mixer_;
};

// Opens OpenAL. Returns none and sets `error` to a clear message when no device can be opened.
std::unique_ptr<AudioDevice> OpenAudioDevice(const AudioDeviceOptions& options, std::string& error);

// A device that plays nothing; sources behave as if they played (time advances with Update).
std::unique_ptr<AudioDevice> CreateSilentAudioDevice(int sampleRate = 48000);

// OpenAudioDevice, or the silent device when it fails (then `error` holds why).
std::unique_ptr<AudioDevice> OpenAudioDeviceOrSilent(const AudioDeviceOptions& options, std::string& error);

}  // namespace Taleweave::Platform
