#pragma once
// SequenceEffect: the running form of one sequence record, a timetable. Each entry starts an
// emitter (entries of component type 2, naming the emitter's id as decimal text) at its
// moment, counted from the sequence's start plus the sequence's delay, at the sequence's
// position and turned by its rotation plus a drawn offset. At most one entry fires per update;
// the sequence finishes in the update that fires its last entry (at once when it has none).

#include <cstdint>
#include <optional>
#include <string_view>

#include "player/particles/bundle_data.h"
#include "player/particles/particle.h"
#include "player/particles/particle_effect.h"
#include "player/particles/particle_random.h"

namespace Taleweave::Player::Particles {

class SequenceEffect final : public ParticleEffect {
public:
    SequenceEffect(const BundleData::Sequence& data, ParticleRandom& random) : data(data), random_(random) {}

    void Init(const SpawnFunction& spawn) override;
    void Update(float deltaTime, ParticleList& particles, const SpawnFunction& spawn) override;

    // A decimal integer of 32 bits with an optional sign, white space around it allowed.
    static std::optional<std::int32_t> ParseId(std::string_view text);

    const BundleData::Sequence& data;
    float time = 0.0f;
    float nextTime = 0.0f;
    std::int32_t index = 0;

private:
    void Advance();
    std::size_t EntryCount() const { return data.effects ? data.effects->size() : 0; }

    ParticleRandom& random_;
};

}  // namespace Taleweave::Player::Particles
