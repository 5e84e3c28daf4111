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

// The records nested in BundleData are defined after it, and those of AtlasData before it:
// a record defined inside its enclosing class has its default member initialisers parsed
// only once that class is complete, so a std::optional of it declared in the class fixes its
// traits too early, and clang then takes it for not default-constructible for good. (AtlasData
// holds one of them in std::optional directly, which needs the record complete before.)
struct BundleData {
    struct BaseEffect;      // the common head of Emitter and Sequence
    struct Params;          // a spawn shape's parameters
    struct Core;            // the spawn shape
    struct ComponentParams; // anchor and animation of a particle's picture
    struct Spawn;           // a request to start an effect: type 0 an emitter, 1 a sequence
    using SpawnList = std::optional<std::vector<Spawn>>;
    struct Spawns;          // the request lists fired at a particle's events
    struct Settings;        // everything about the particles of an emitter
    struct Emitter;
    struct EffectSettings;  // one entry of a sequence's timetable
    struct Sequence;

    std::string name;
    std::string spritesheetFilter;
    std::int32_t maxParticles = 0;
    bool useBlendModes = false;
    std::optional<std::vector<Emitter>> emitters;
    std::optional<std::vector<Sequence>> sequences;

    // The first emitter in file order with this exact name; none when there is none.
    const Emitter* FindEmitterByName(std::string_view emitterName) const;
    // The first emitter, or sequence, in file order with this id; none when there is none.
    const Emitter* FindEmitter(std::int32_t emitterId) const;
    const Sequence* FindSequence(std::int32_t sequenceId) const;
};

struct BundleData::BaseEffect {
    std::int32_t id = 0;
    std::string name;
    std::int32_t type = 0;
    std::string containerId;
};

struct BundleData::Params {
    float radius = 0.0f;
    bool radial = false;
    float angle = 0.0f;
    bool uniform = false;
    float width = 0.0f;
    float height = 0.0f;
};

struct BundleData::Core {
    std::string type;  // "circle", "box" or "ring"
    std::optional<Params> params;
};

struct BundleData::ComponentParams {
    float animationSpeedMin = 0.0f;
    float animationSpeedMax = 0.0f;
    float anchorX = 0.0f;
    float anchorY = 0.0f;
    bool loop = false;
};

struct BundleData::Spawn {
    std::int32_t type = 0;
    std::int32_t id = 0;
    float scale = 0.0f;
    std::string containerId;
    bool adoptRotation = false;
};

struct BundleData::Spawns {
    SpawnList onStart;
    SpawnList onHalfway;
    SpawnList onBounce;
    SpawnList onComplete;
};

struct BundleData::Settings {
    std::int32_t componentType = 0;
    std::string componentID;
    std::optional<ComponentParams> componentParams;
    float durationMin = 0.0f, durationMax = 0.0f;
    float distanceMin = 0.0f, distanceMax = 0.0f;
    std::string distanceEase;
    float moveSpeedMin = 0.0f, moveSpeedMax = 0.0f;
    float bounceFacMin = 0.0f, bounceFacMax = 0.0f;
    float frictionMin = 0.0f, frictionMax = 0.0f;
    bool useMotion = false;
    bool useRotation = false;
    bool useAlpha = false;
    bool useScale = false;
    bool useTint = false;
    bool useChilds = false;
    bool useSpawns = false;
    bool stopOnBounce = false;
    bool align = false;
    std::int32_t blendMode = 0;
    bool addOnTop = false;
    float rotationSpeedMin = 0.0f, rotationSpeedMax = 0.0f;
    bool randomRotationDirection = false;
    bool randomStartRotation = false;
    bool fadeIn = false;
    float fadeInDurationFac = 0.0f;
    std::string fadeInEase;
    float alphaStartMin = 0.0f, alphaStartMax = 0.0f;
    float alphaEndMin = 0.0f, alphaEndMax = 0.0f;
    std::string alphaEase;
    std::uint32_t tintStart = 0;
    std::uint32_t tintEnd = 0;
    std::string tintEase;
    bool scaleIn = false;
    float scaleInDurationFac = 0.0f;
    std::string scaleInEase;
    bool uniformScale = false;
    float scaleXStartMin = 0.0f, scaleXStartMax = 0.0f;
    float scaleXEndMin = 0.0f, scaleXEndMax = 0.0f;
    std::string scaleXEase;
    float scaleYStartMin = 0.0f, scaleYStartMax = 0.0f;
    float scaleYEndMin = 0.0f, scaleYEndMax = 0.0f;
    std::string scaleYEase;
    float scaleStartMin = 0.0f, scaleStartMax = 0.0f;
    float scaleEndMin = 0.0f, scaleEndMax = 0.0f;
    std::string scaleEase;
    SpawnList childs;
    std::optional<Spawns> spawn;
};

struct BundleData::Emitter : BaseEffect {
    std::optional<Core> core;
    float spawnFrequencyMin = 0.0f;
    float spawnFrequencyMax = 0.0f;
    std::int32_t maxParticles = 0;
    std::int32_t spawnCountMin = 0;
    std::int32_t spawnCountMax = 0;
    float duration = 0.0f;
    bool infinite = false;
    bool useGravity = false;
    float gravity = 0.0f;
    bool useFloor = false;
    float floorY = 0.0f;
    float rotation = 0.0f;
    float autoRotation = 0.0f;
    std::optional<Settings> particleSettings;
    SpawnList childs;
};

struct BundleData::EffectSettings {
    std::string componentId;
    std::int32_t componentType = 0;
    float delay = 0.0f;
    std::optional<ComponentParams> componentParams;
    float scaleMin = 0.0f, scaleMax = 0.0f;
    float alphaMin = 0.0f, alphaMax = 0.0f;
    float rotationMin = 0.0f, rotationMax = 0.0f;
    std::int32_t blendMode = 0;
    std::int32_t tint = 0;
    float duration = 0.0f;
    std::string containerId;
    std::string triggerValue;
};

struct BundleData::Sequence : BaseEffect {
    float delay = 0.0f;
    float scaleMin = 0.0f;
    float scaleMax = 0.0f;
    std::optional<std::vector<EffectSettings>> effects;
};

// The records of an atlas file; AtlasData names them Pos, Size, PosSize, Frame and Meta.
struct AtlasPos {
    float x = 0.0f;
    float y = 0.0f;
};

struct AtlasSize {
    float w = 0.0f;
    float h = 0.0f;
};

struct AtlasPosSize {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

struct AtlasFrame {
    AtlasPosSize frame;
    bool rotated = false;
    bool trimmed = false;
    AtlasPosSize spriteSourceSize;
    AtlasSize sourceSize;
    AtlasPos pivot;
};

struct AtlasMeta {
    std::string image;
    AtlasSize size;
    std::string format;
    std::string version;
    std::string scale;
};

struct AtlasData {
    using Pos = AtlasPos;
    using Size = AtlasSize;
    using PosSize = AtlasPosSize;
    using Frame = AtlasFrame;
    using Meta = AtlasMeta;

    Common::OrderedMap<std::string, Frame> frames;
    std::optional<Meta> meta;

    // The frame named exactly `name`; none when there is none.
    const Frame* FindFrame(std::string_view name) const;
    // The frames of the animation `componentId`: those whose names begin with
    // "mc_" + componentId + "_", in ascending (byte-wise) order of their names.
    std::vector<const Frame*> AnimationFrames(std::string_view componentId) const;
};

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
