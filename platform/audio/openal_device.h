#pragma once
// OpenAlAudioDevice: the AudioDevice on OpenAL (OpenAL Soft). Sources are OpenAL sources;
// decoded clips become OpenAL buffers on first play, streamed clips are fed through a small
// queue of buffers that Update refills; the master level is the listener gain.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"

namespace Taleweave::Platform {

struct AlContext;
class OpenAlSource;

class OpenAlAudioDevice final : public AudioDevice {
public:
    // Opens the device; none with `error` set when it cannot.
    static std::unique_ptr<AudioDevice> Open(const AudioDeviceOptions& options, std::string& error);

    OpenAlAudioDevice(std::shared_ptr<AlContext> context, std::string name, int sampleRate);
    ~OpenAlAudioDevice() override;

    std::string_view Name() const override { return name_; }
    bool IsSilent() const override { return false; }
    int SampleRate() const override { return sampleRate_; }
    std::shared_ptr<AudioSource> CreateSource() override;
    void Update(float deltaSeconds) override;
    bool Render(std::span<float> out) override;

private:
    std::shared_ptr<AlContext> context_;
    std::string name_;
    int sampleRate_;
    std::vector<std::weak_ptr<OpenAlSource>> sources_;
};

}  // namespace Taleweave::Platform
