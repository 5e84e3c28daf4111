/*
 * Gives the particle bundle and atlas records their reflected names and field tables, finds
 * records by id, name or name prefix, and checks which emitters start one another. The lookups
 * return pointers into the data's own containers, so a result lasts only as long as the data it
 * came from stays alive and unchanged. The check follows the same rule as the id lookup, that the
 * first emitter with an id counts, and the two have to agree.
 */
#include "player/particles/bundle_data.h"

#include <algorithm>
#include <cstdint>

#include "player/particles/particle_limits.h"

namespace Taleweave::Player::Particles {

namespace {
// Stored names join a nested record to its owner with a plus sign, as in
// "Taleweave.Player.Particles.BundleData+Spawn".
constexpr std::string_view kPrefix = "Taleweave.Player.Particles.";
std::string StoredName(std::string_view name) { return std::string(kPrefix) + std::string(name); }
}  // namespace

// Each field table lists its record's fields under their file names, from the record's list.
#define TW_FIELD(type, member) b.Field(#member, &C::member);

// The alias C is needed in each of these functions because TW_FIELD expands to it: the entry for
// id becomes b.Field("id", &C::id), and the type argument is dropped. A member's C++ name is thus
// also its name in the file, so renaming one changes the format that is read.
void Describe(Common::ClassBuilder<BundleData::BaseEffect>& b) {
    using C = BundleData::BaseEffect;
    b.Name(StoredName("BundleData+BaseEffect"));
    TW_PARTICLES_BASE_EFFECT_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<BundleData::Params>& b) {
    using C = BundleData::Params;
    b.Name(StoredName("BundleData+Params"));
    TW_PARTICLES_PARAMS_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<BundleData::Core>& b) {
    using C = BundleData::Core;
    b.Name(StoredName("BundleData+Core"));
    TW_PARTICLES_CORE_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<BundleData::ComponentParams>& b) {
    using C = BundleData::ComponentParams;
    b.Name(StoredName("BundleData+ComponentParams"));
    TW_PARTICLES_COMPONENT_PARAMS_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<BundleData::Spawn>& b) {
    using C = BundleData::Spawn;
    b.Name(StoredName("BundleData+Spawn"));
    TW_PARTICLES_SPAWN_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<BundleData::Spawns>& b) {
    using C = BundleData::Spawns;
    b.Name(StoredName("BundleData+Spawns"));
    TW_PARTICLES_SPAWNS_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<BundleData::Settings>& b) {
    using C = BundleData::Settings;
    b.Name(StoredName("BundleData+Settings"));
    TW_PARTICLES_SETTINGS_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<BundleData::Emitter>& b) {
    using C = BundleData::Emitter;
    b.Name(StoredName("BundleData+Emitter"));
    // The field list below holds only what Emitter adds; id, name, type and containerId come from
    // the base record. Sequence is described in the same way.
    b.Base<BundleData::BaseEffect>();
    TW_PARTICLES_EMITTER_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<BundleData::EffectSettings>& b) {
    using C = BundleData::EffectSettings;
    b.Name(StoredName("BundleData+EffectSettings"));
    TW_PARTICLES_EFFECT_SETTINGS_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<BundleData::Sequence>& b) {
    using C = BundleData::Sequence;
    b.Name(StoredName("BundleData+Sequence"));
    b.Base<BundleData::BaseEffect>();
    TW_PARTICLES_SEQUENCE_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<BundleData>& b) {
    using C = BundleData;
    b.Name(StoredName("BundleData"));
    // This list takes two macros because the header declares its last two members differently.
    // Their table entries have the same form, so TW_FIELD serves for both.
    TW_PARTICLES_BUNDLE_FIELDS(TW_FIELD, TW_FIELD)
}

// The C++ type is AtlasPos at namespace level, but its stored name keeps the nested form. The same
// holds for the other atlas records.
void Describe(Common::ClassBuilder<AtlasData::Pos>& b) {
    using C = AtlasData::Pos;
    b.Name(StoredName("AtlasData+Pos"));
    TW_PARTICLES_ATLAS_POS_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<AtlasData::Size>& b) {
    using C = AtlasData::Size;
    b.Name(StoredName("AtlasData+Size"));
    TW_PARTICLES_ATLAS_SIZE_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<AtlasData::PosSize>& b) {
    using C = AtlasData::PosSize;
    b.Name(StoredName("AtlasData+PosSize"));
    TW_PARTICLES_ATLAS_POS_SIZE_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<AtlasData::Frame>& b) {
    using C = AtlasData::Frame;
    b.Name(StoredName("AtlasData+Frame"));
    TW_PARTICLES_ATLAS_FRAME_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<AtlasData::Meta>& b) {
    using C = AtlasData::Meta;
    b.Name(StoredName("AtlasData+Meta"));
    TW_PARTICLES_ATLAS_META_FIELDS(TW_FIELD)
}

void Describe(Common::ClassBuilder<AtlasData>& b) {
    using C = AtlasData;
    b.Name(StoredName("AtlasData"));
    TW_PARTICLES_ATLAS_FIELDS(TW_FIELD)
}

#undef TW_FIELD

namespace {
// Scans in file order, so the first of several records with the same id wins. An absent list and
// an unknown id both give null.
template <class R>
const R* FirstWithId(const std::optional<std::vector<R>>& list, std::int32_t id) {
    if (!list) return nullptr;
    for (const R& record : *list) {
        if (record.id == id) return &record;
    }
    return nullptr;
}
}  // namespace

// Walks depth first and returns the text for the first problem it meets. If emitter 4 starts 7 and
// 7 starts 9, their depths are settled from the end of the chain: 9 gets 1, 7 gets 2 and 4 gets 3.
std::string CheckStartChains(const BundleData& bundle) {
    if (!bundle.emitters) return {};
    const std::vector<BundleData::Emitter>& emitters = *bundle.emitters;
    Common::OrderedMap<std::int32_t, std::size_t> first;
    // try_emplace leaves an existing entry alone, so each id maps to its first emitter. Later
    // emitters with the same id are neither roots nor children in the walk.
    for (std::size_t i = 0; i < emitters.size(); ++i) first.try_emplace(emitters[i].id, i);
    // The emitter a child request starts at once, if any.
    const auto started = [&](const BundleData::Spawn& request) -> std::optional<std::size_t> {
        if (request.type != 0) return std::nullopt;  // a sequence starts nothing in its own start
        const auto found = first.find(request.id);
        // A request for an id that no emitter has starts nothing and is not reported.
        if (found == first.end()) return std::nullopt;
        return found->second;
    };
    const auto at = [](std::size_t index) { return "$.emitters[" + std::to_string(index) + "].childs: emitter "; };

    // A walk of the start graph with an explicit stack: a hostile bundle must not recurse here either.
    enum class State : std::uint8_t { New, Open, Done };
    // New is not yet visited, Open is on the stack with children still to look at, and Done has
    // its final depth. Meeting an Open child therefore means that a chain has come back to itself.
    std::vector<State> state(emitters.size(), State::New);
    std::vector<int> depth(emitters.size(), 0);  // emitters in the longest chain started from here
    struct Step {
        std::size_t emitter;
        std::size_t next;  // the next child request to look at
    };
    std::vector<Step> stack;
    // A chain may begin at any emitter, so each id is tried as a root. Those finished under an
    // earlier root are skipped, which keeps each emitter to a single walk.
    for (const auto& entry : first) {
        const std::size_t root = entry.second;
        if (state[root] != State::New) continue;
        state[root] = State::Open;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            const std::size_t current = stack.back().emitter;
            const BundleData::SpawnList& childs = emitters[current].childs;
            if (childs && stack.back().next < childs->size()) {
                // The position moves on before the child is pushed, so the walk resumes at the
                // following request once the child is popped.
                const std::optional<std::size_t> child = started((*childs)[stack.back().next++]);
                if (!child) continue;
                if (state[*child] == State::Open) {
                    std::string chain;
                    bool inCycle = false;
                    // The stack holds the path from the root, and the cycle begins where the child
                    // already stands on it. With 1, 4, 7 on the stack and 7 starting 4, the text
                    // is "4 -> 7 -> 4"; emitter 1 only leads into the cycle and is left out.
                    for (const Step& step : stack) {
                        inCycle = inCycle || step.emitter == *child;
                        if (inCycle) chain += std::to_string(emitters[step.emitter].id) + " -> ";
                    }
                    chain += std::to_string(emitters[*child].id);
                    return at(*child) + std::to_string(emitters[*child].id) + " starts itself through its children (" +
                           chain + ")";
                }
                // A Done child is not walked again; its stored depth is read when the current
                // emitter is finished.
                if (state[*child] == State::New) {
                    state[*child] = State::Open;
                    stack.push_back({*child, 0});
                }
                continue;
            }
            // By now each child started from here is Done, so its depth is final. An emitter that
            // starts none counts as a chain of 1, and of several children the deepest decides.
            int longest = 1;
            if (childs) {
                for (const BundleData::Spawn& request : *childs) {
                    if (const std::optional<std::size_t> child = started(request)) {
                        longest = std::max(longest, 1 + depth[*child]);
                    }
                }
            }
            // A chain of exactly the limit passes. Children are checked before their parents, so
            // the emitter named is one whose chain is just one longer than allowed.
            if (longest > ParticleLimits::kMaxStartDepth) {
                return at(current) + std::to_string(emitters[current].id) + " starts a chain of more than " +
                       std::to_string(ParticleLimits::kMaxStartDepth) + " emitters through its children";
            }
            depth[current] = longest;
            state[current] = State::Done;
            stack.pop_back();
        }
    }
    return {};
}

// The comparison is exact, including case.
const BundleData::Emitter* BundleData::FindEmitterByName(std::string_view emitterName) const {
    if (!emitters) return nullptr;
    for (const Emitter& emitter : *emitters) {
        if (emitter.name == emitterName) return &emitter;
    }
    return nullptr;
}

const BundleData::Emitter* BundleData::FindEmitter(std::int32_t emitterId) const {
    return FirstWithId(emitters, emitterId);
}

const BundleData::Sequence* BundleData::FindSequence(std::int32_t sequenceId) const {
    return FirstWithId(sequences, sequenceId);
}

const AtlasData::Frame* AtlasData::FindFrame(std::string_view name) const {
    const auto found = frames.find(name);
    return found != frames.end() ? &found->second : nullptr;
}

// The closing underscore keeps "fire" from matching "mc_fire2_1". Names are ordered as text, not
// by number, so "mc_fire_10" comes before "mc_fire_2" unless the numbers are padded with zeros.
// With no match the result is empty.
std::vector<const AtlasData::Frame*> AtlasData::AnimationFrames(std::string_view componentId) const {
    const std::string prefix = "mc_" + std::string(componentId) + "_";
    // Whole map entries are collected, as the sort needs the names; the frames are taken out
    // afterwards.
    std::vector<const std::pair<std::string, Frame>*> matching;
    for (const auto& entry : frames) {
        if (std::string_view(entry.first).starts_with(prefix)) matching.push_back(&entry);
    }
    // Ordinal order: bytes compared as unsigned, as std::string compares them.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const auto* a, const auto* b) { return a->first < b->first; });
    std::vector<const Frame*> result;
    result.reserve(matching.size());
    for (const auto* entry : matching) result.push_back(&entry->second);
    return result;
}

}  // namespace Taleweave::Player::Particles
