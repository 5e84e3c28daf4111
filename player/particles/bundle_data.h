#pragma once
// BundleData and AtlasData: the read-only records of a particle bundle file (emitters,
// sequences and everything about the particles they make) and of its sprite-sheet atlas
// (every frame's rectangle in one picture, and the picture's name). Both are read once from
// JSON (ReadBundleData, ReadAtlasData in record_json.h) and shared by every world made from
// them. A member absent from the file keeps its zero value: 0, false, empty text, and none
// (std::nullopt) for lists and nested records.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"

namespace Taleweave::Player::Particles {

// Each record's members are listed once, as F(type, name) in the files' order, in a
// TW_PARTICLES_..._FIELDS list: here the list declares them, each value-initialised (0, false,
// the empty text, none), and in bundle_data.cpp it makes the record's field table.
#define TW_PARTICLES_MEMBER(type, name) type name{};
// A list of records not yet defined where it is declared: no initialiser, which would make
// clang instantiate the list's destructor at once (an empty optional all the same).
#define TW_PARTICLES_LATER_MEMBER(type, name) type name;

// The records nested in BundleData are defined after it, and those of AtlasData before it:
// a record defined inside its enclosing class has its default member initialisers parsed
// only once that class is complete, so a std::optional of it declared in the class fixes its
// traits too early, and clang then takes it for not default-constructible for good. (AtlasData
// holds one of them in std::optional directly, which needs the record complete before.)
struct BundleData {
    struct BaseEffect;       // the common head of Emitter and Sequence
    struct Params;           // a spawn shape's parameters
    struct Core;             // the spawn shape
    struct ComponentParams;  // anchor and animation of a particle's picture
    struct Spawn;            // a request to start an effect: type 0 an emitter, 1 a sequence
    using SpawnList = std::optional<std::vector<Spawn>>;
    struct Spawns;    // the request lists fired at a particle's events
    struct Settings;  // everything about the particles of an emitter
    struct Emitter;
    struct EffectSettings;  // one entry of a sequence's timetable
    struct Sequence;

// The field lists are laid out by hand: clang-format does not settle on one form for them.
// clang-format off
#define TW_PARTICLES_BUNDLE_FIELDS(F, L)               \
    F(std::string, name)                               \
    F(std::string, spritesheetFilter)                  \
    F(std::int32_t, maxParticles)                      \
    F(bool, useBlendModes)                             \
    L(std::optional<std::vector<Emitter>>, emitters)   \
    L(std::optional<std::vector<Sequence>>, sequences)
    TW_PARTICLES_BUNDLE_FIELDS(TW_PARTICLES_MEMBER, TW_PARTICLES_LATER_MEMBER)

    // The first emitter in file order with this exact name; none when there is none.
    const Emitter* FindEmitterByName(std::string_view emitterName) const;
    // The first emitter, or sequence, in file order with this id; none when there is none.
    const Emitter* FindEmitter(std::int32_t emitterId) const;
    const Sequence* FindSequence(std::int32_t sequenceId) const;
};

#define TW_PARTICLES_BASE_EFFECT_FIELDS(F) \
    F(std::int32_t, id)                    \
    F(std::string, name)                   \
    F(std::int32_t, type)                  \
    F(std::string, containerId)
struct BundleData::BaseEffect {
    TW_PARTICLES_BASE_EFFECT_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_PARAMS_FIELDS(F) \
    F(float, radius)                  \
    F(bool, radial)                   \
    F(float, angle)                   \
    F(bool, uniform)                  \
    F(float, width)                   \
    F(float, height)
struct BundleData::Params {
    TW_PARTICLES_PARAMS_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_CORE_FIELDS(F)                      \
    F(std::string, type) /* "circle", "box" or "ring" */ \
    F(std::optional<Params>, params)
struct BundleData::Core {
    TW_PARTICLES_CORE_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_COMPONENT_PARAMS_FIELDS(F) \
    F(float, animationSpeedMin)                 \
    F(float, animationSpeedMax)                 \
    F(float, anchorX)                           \
    F(float, anchorY)                           \
    F(bool, loop)
struct BundleData::ComponentParams {
    TW_PARTICLES_COMPONENT_PARAMS_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_SPAWN_FIELDS(F) \
    F(std::int32_t, type)            \
    F(std::int32_t, id)              \
    F(float, scale)                  \
    F(std::string, containerId)      \
    F(bool, adoptRotation)
struct BundleData::Spawn {
    TW_PARTICLES_SPAWN_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_SPAWNS_FIELDS(F) \
    F(SpawnList, onStart)             \
    F(SpawnList, onHalfway)           \
    F(SpawnList, onBounce)            \
    F(SpawnList, onComplete)
struct BundleData::Spawns {
    TW_PARTICLES_SPAWNS_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_SETTINGS_FIELDS(F)                   \
    F(std::int32_t, componentType)                        \
    F(std::string, componentID)                           \
    F(std::optional<ComponentParams>, componentParams)    \
    F(float, durationMin) F(float, durationMax)           \
    F(float, distanceMin) F(float, distanceMax)           \
    F(std::string, distanceEase)                          \
    F(float, moveSpeedMin) F(float, moveSpeedMax)         \
    F(float, bounceFacMin) F(float, bounceFacMax)         \
    F(float, frictionMin) F(float, frictionMax)           \
    F(bool, useMotion)                                    \
    F(bool, useRotation)                                  \
    F(bool, useAlpha)                                     \
    F(bool, useScale)                                     \
    F(bool, useTint)                                      \
    F(bool, useChilds)                                    \
    F(bool, useSpawns)                                    \
    F(bool, stopOnBounce)                                 \
    F(bool, align)                                        \
    F(std::int32_t, blendMode)                            \
    F(bool, addOnTop)                                     \
    F(float, rotationSpeedMin) F(float, rotationSpeedMax) \
    F(bool, randomRotationDirection)                      \
    F(bool, randomStartRotation)                          \
    F(bool, fadeIn)                                       \
    F(float, fadeInDurationFac)                           \
    F(std::string, fadeInEase)                            \
    F(float, alphaStartMin) F(float, alphaStartMax)       \
    F(float, alphaEndMin) F(float, alphaEndMax)           \
    F(std::string, alphaEase)                             \
    F(std::uint32_t, tintStart)                           \
    F(std::uint32_t, tintEnd)                             \
    F(std::string, tintEase)                              \
    F(bool, scaleIn)                                      \
    F(float, scaleInDurationFac)                          \
    F(std::string, scaleInEase)                           \
    F(bool, uniformScale)                                 \
    F(float, scaleXStartMin) F(float, scaleXStartMax)     \
    F(float, scaleXEndMin) F(float, scaleXEndMax)         \
    F(std::string, scaleXEase)                            \
    F(float, scaleYStartMin) F(float, scaleYStartMax)     \
    F(float, scaleYEndMin) F(float, scaleYEndMax)         \
    F(std::string, scaleYEase)                            \
    F(float, scaleStartMin) F(float, scaleStartMax)       \
    F(float, scaleEndMin) F(float, scaleEndMax)           \
    F(std::string, scaleEase)                             \
    F(SpawnList, childs)                                  \
    F(std::optional<Spawns>, spawn)
struct BundleData::Settings {
    TW_PARTICLES_SETTINGS_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_EMITTER_FIELDS(F)           \
    F(std::optional<Core>, core)                 \
    F(float, spawnFrequencyMin)                  \
    F(float, spawnFrequencyMax)                  \
    F(std::int32_t, maxParticles)                \
    F(std::int32_t, spawnCountMin)               \
    F(std::int32_t, spawnCountMax)               \
    F(float, duration)                           \
    F(bool, infinite)                            \
    F(bool, useGravity)                          \
    F(float, gravity)                            \
    F(bool, useFloor)                            \
    F(float, floorY)                             \
    F(float, rotation)                           \
    F(float, autoRotation)                       \
    F(std::optional<Settings>, particleSettings) \
    F(SpawnList, childs)
struct BundleData::Emitter : BaseEffect {
    TW_PARTICLES_EMITTER_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_EFFECT_SETTINGS_FIELDS(F)         \
    F(std::string, componentId)                        \
    F(std::int32_t, componentType)                     \
    F(float, delay)                                    \
    F(std::optional<ComponentParams>, componentParams) \
    F(float, scaleMin) F(float, scaleMax)              \
    F(float, alphaMin) F(float, alphaMax)              \
    F(float, rotationMin) F(float, rotationMax)        \
    F(std::int32_t, blendMode)                         \
    F(std::int32_t, tint)                              \
    F(float, duration)                                 \
    F(std::string, containerId)                        \
    F(std::string, triggerValue)
struct BundleData::EffectSettings {
    TW_PARTICLES_EFFECT_SETTINGS_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_SEQUENCE_FIELDS(F)                    \
    F(float, delay)                                        \
    F(float, scaleMin)                                     \
    F(float, scaleMax)                                     \
    F(std::optional<std::vector<EffectSettings>>, effects)
struct BundleData::Sequence : BaseEffect {
    TW_PARTICLES_SEQUENCE_FIELDS(TW_PARTICLES_MEMBER)
};

// The records of an atlas file; AtlasData names them Pos, Size, PosSize, Frame and Meta.
#define TW_PARTICLES_ATLAS_POS_FIELDS(F) \
    F(float, x)                          \
    F(float, y)
struct AtlasPos {
    TW_PARTICLES_ATLAS_POS_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_ATLAS_SIZE_FIELDS(F) \
    F(float, w)                           \
    F(float, h)
struct AtlasSize {
    TW_PARTICLES_ATLAS_SIZE_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_ATLAS_POS_SIZE_FIELDS(F) \
    F(float, x)                               \
    F(float, y)                               \
    F(float, w)                               \
    F(float, h)
struct AtlasPosSize {
    TW_PARTICLES_ATLAS_POS_SIZE_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_ATLAS_FRAME_FIELDS(F) \
    F(AtlasPosSize, frame)                 \
    F(bool, rotated)                       \
    F(bool, trimmed)                       \
    F(AtlasPosSize, spriteSourceSize)      \
    F(AtlasSize, sourceSize)               \
    F(AtlasPos, pivot)
struct AtlasFrame {
    TW_PARTICLES_ATLAS_FRAME_FIELDS(TW_PARTICLES_MEMBER)
};

#define TW_PARTICLES_ATLAS_META_FIELDS(F) \
    F(std::string, image)                 \
    F(AtlasSize, size)                    \
    F(std::string, format)                \
    F(std::string, version)               \
    F(std::string, scale)
struct AtlasMeta {
    TW_PARTICLES_ATLAS_META_FIELDS(TW_PARTICLES_MEMBER)
};

struct AtlasData {
    using Pos = AtlasPos;
    using Size = AtlasSize;
    using PosSize = AtlasPosSize;
    using Frame = AtlasFrame;
    using Meta = AtlasMeta;
    using FrameMap = Common::OrderedMap<std::string, Frame>;

#define TW_PARTICLES_ATLAS_FIELDS(F) \
    F(FrameMap, frames)              \
    F(std::optional<Meta>, meta)
    TW_PARTICLES_ATLAS_FIELDS(TW_PARTICLES_MEMBER)

    // The frame named exactly `name`; none when there is none.
    const Frame* FindFrame(std::string_view name) const;
    // The frames of the animation `componentId`: those whose names begin with
    // "mc_" + componentId + "_", in ascending (byte-wise) order of their names.
    std::vector<const Frame*> AnimationFrames(std::string_view componentId) const;
};
// clang-format on

// Why the bundle cannot run safely, or the empty text when it can: the start of an emitter
// starts the emitters of its children at once, theirs in turn, and so on, so an emitter that
// comes back to itself that way ("emitter 4 starts itself through its children (4 -> 7 -> 4)")
// would start for ever, and a chain of more than ParticleLimits::kMaxStartDepth emitters
// would run too deep. Only the first emitter of an id counts, as only it is ever started.
std::string CheckStartChains(const BundleData& bundle);

void Describe(Common::ClassBuilder<BundleData::BaseEffect>& b);
void Describe(Common::ClassBuilder<BundleData::Params>& b);
void Describe(Common::ClassBuilder<BundleData::Core>& b);
void Describe(Common::ClassBuilder<BundleData::ComponentParams>& b);
void Describe(Common::ClassBuilder<BundleData::Spawn>& b);
void Describe(Common::ClassBuilder<BundleData::Spawns>& b);
void Describe(Common::ClassBuilder<BundleData::Settings>& b);
void Describe(Common::ClassBuilder<BundleData::Emitter>& b);
void Describe(Common::ClassBuilder<BundleData::EffectSettings>& b);
void Describe(Common::ClassBuilder<BundleData::Sequence>& b);
void Describe(Common::ClassBuilder<BundleData>& b);
void Describe(Common::ClassBuilder<AtlasData::Pos>& b);
void Describe(Common::ClassBuilder<AtlasData::Size>& b);
void Describe(Common::ClassBuilder<AtlasData::PosSize>& b);
void Describe(Common::ClassBuilder<AtlasData::Frame>& b);
void Describe(Common::ClassBuilder<AtlasData::Meta>& b);
void Describe(Common::ClassBuilder<AtlasData>& b);

}  // namespace Taleweave::Player::Particles
