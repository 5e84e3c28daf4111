#pragma once
// SilentAudioDevice: plays nothing, but its sources keep the state and the clock a real output
// would give (positions advance with Update, clips end, one-shots run out), so the app behaves
// the same without sound.

#include <memory>
#include <vector>

#include "platform/audio/audio_device.h"

namespace Taleweave::Platform {

class SilentAudioSource;

class SilentAudioDevice final : public AudioDevice {
public:
    explicit SilentAudioDevice(int sampleRate);

    std::string_view Name() const override { return "silent"; }
    bool IsSilent() const override { return true; }
    int SampleRate() const override { return sampleRate_; }
    std::shared_ptr<AudioSource> CreateSource() override;
    void Update(float deltaSeconds) override;

private:
    int sampleRate_;
    std::vector<std::weak_ptr<SilentAudioSource>> sources_;
};

}  // namespace Taleweave::Platform
