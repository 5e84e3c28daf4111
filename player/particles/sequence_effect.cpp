/*
 * Plays a timetable by adding up update steps and comparing the sum with the current entry's
 * moment. Init must run before the first Update, since it schedules the first entry or marks an
 * empty sequence finished. Each later step goes through Advance, which moves the shared index on
 * and computes the next moment.
 */
#include "player/particles/sequence_effect.h"

#include <charconv>

namespace Taleweave::Player::Particles {

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::optional<std::int32_t> SequenceEffect::ParseId(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    // from_chars takes a minus but no plus, so the plus is stripped by hand; without this test
    // "+-3" would then be read as -3.
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both parts count: "12a" stops early at the "a", and "99999999999" reports an overflow.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void SequenceEffect::Init(const SpawnFunction&) {
    // One before the first entry, so that Advance lands on entry 0.
    index = -1;
    Advance();
}

void SequenceEffect::Advance() {
    index = index + 1;
    if (static_cast<std::size_t>(index) < EntryCount()) {
        nextTime = data.delay + (*data.effects)[static_cast<std::size_t>(index)].delay;
    } else {
        finished = true;
    }
}

void SequenceEffect::Update(float deltaTime, ParticleList&, const SpawnFunction& spawn) {
    // Once finished, the index is past the last entry and must not be used.
    if (finished) return;
    time = time + deltaTime;
    if (time < nextTime) return;
    const BundleData::EffectSettings& entry = (*data.effects)[static_cast<std::size_t>(index)];
    if (entry.componentType == 2) {
        if (const std::optional<std::int32_t> id = ParseId(entry.componentId)) {
            BundleData::Spawn request;
            request.type = 0;
            request.id = *id;
            request.adoptRotation = false;
            if (std::shared_ptr<ParticleEffect> started = spawn(request)) {
                started->position = position;
                started->rotation = rotation + random_.Range(entry.rotationMin, entry.rotationMax);
            }
        }
    }
    // Entries that started nothing also move on, so a bad id costs one update but never stalls the
    // sequence.
    Advance();
}

}  // namespace Taleweave::Player::Particles
