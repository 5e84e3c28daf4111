/*
 * Turns a parsed DragonBones 5.x skeleton document into SkeletonData, multiplying lengths by the
 * caller's scale as they are read. ParseSkeleton checks the version, reads the armatures one by
 * one and then checks how they nest in each other. Inside an armature the order is fixed: bones
 * come first because slots, IK and weighted meshes refer to them, and skins come before animations
 * because deform keys need the meshes. Broken data throws DataError from any depth, and
 * ParseSkeleton turns it into the error result. A feature that is understood but not supported is
 * noted in the armature's unsupported list, and reading goes on.
 */
#include "player/skeletal/dragonbones/skeleton_json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "player/skeletal/dragonbones/json_fields.h"

namespace Taleweave::Player::DragonBones {

namespace {

using Common::JsonObject;
using Common::JsonValue;
using namespace JsonFields;

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Animations longer than this are refused: the documents come from the network.
constexpr int kMaxFrames = 1 << 24;

// Serves both setup poses and combined keys. A missing object gives the default transform. The
// scale applies to the position alone; angles and scale factors have no length in them.
Transform ReadTransform(const JsonObject* o, float scale) {
    Transform t;
    if (o == nullptr) return t;
    t.x = Number(*o, "x", 0.0f) * scale;
    t.y = Number(*o, "y", 0.0f) * scale;
    // skY is the angle of the x axis, skX the angle of the y axis.
    const float skX = Number(*o, "skX", 0.0f) * kDegToRad;
    const float skY = Number(*o, "skY", 0.0f) * kDegToRad;
    // Skew is kept as the difference of the two axis angles: skX 40 and skY 30 give a rotation of
    // 30 degrees and a skew of 10, both stored in radians.
    t.rotation = skY;
    t.skew = skX - skY;
    t.scaleX = Number(*o, "scX", 1.0f);
    t.scaleY = Number(*o, "scY", 1.0f);
    return t;
}

// Multipliers are percentages and offsets are in 255ths: aM 50 becomes 0.5 and rO 51 becomes 0.2.
// Values are not clamped. A missing object gives the neutral colour.
ColorTransform ReadColor(const JsonObject* o) {
    ColorTransform c;
    if (o == nullptr) return c;
    c.alphaMultiplier = Number(*o, "aM", 100.0f) / 100.0f;
    c.redMultiplier = Number(*o, "rM", 100.0f) / 100.0f;
    c.greenMultiplier = Number(*o, "gM", 100.0f) / 100.0f;
    c.blueMultiplier = Number(*o, "bM", 100.0f) / 100.0f;
    c.alphaOffset = Number(*o, "aO", 0.0f) / 255.0f;
    c.redOffset = Number(*o, "rO", 0.0f) / 255.0f;
    c.greenOffset = Number(*o, "gO", 0.0f) / 255.0f;
    c.blueOffset = Number(*o, "bO", 0.0f) / 255.0f;
    return c;
}

// An unknown mode, or a member that is not a string, falls back to Normal; unlike most members
// here, a bad one does not fail the load.
BlendMode ReadBlend(const JsonObject& o) {
    const JsonValue* v = o.Find("blendMode");
    if (v == nullptr || v->IsNull()) return BlendMode::Normal;
    if (const std::string* s = v->AsString()) {
        if (*s == "add") return BlendMode::Add;
        if (*s == "multiply") return BlendMode::Multiply;
        if (*s == "screen") return BlendMode::Screen;
        return BlendMode::Normal;
    }
    return BlendMode::Normal;
}

// tweenEasing: absent or null holds the key; 0 is linear; below 0 eases in, up to 1 eases
// out, above 1 eases in and out (strength = the value less 1). A "curve" wins over it.
void ReadTween(const JsonObject& o, KeyFrame& key) {
    const std::vector<float> curve = Numbers(o, "curve");
    if (!curve.empty()) {
        // N segments have 3N + 1 points, of which the first (0, 0) and the last (1, 1) are left
        // out. That leaves 6N - 2 numbers: 4, 10, 16 and so on.
        if (curve.size() < 4 || (curve.size() - 4) % 6 != 0) Fail("\"curve\" is not a list of bezier segments");
        key.tween.kind = Tween::Kind::Curve;
        key.tween.curve = curve;
        // x stays within 0..1 and never goes back, so that each x has one y.
        float previous = 0.0f;
        // The x values sit at even positions: 0.2, 0.1, 1.3 become 0.2, 0.2, 1. The y values are
        // left alone, so a curve may overshoot.
        for (std::size_t i = 0; i < key.tween.curve.size(); i += 2) {
            previous = std::clamp(key.tween.curve[i], previous, 1.0f);
            key.tween.curve[i] = previous;
        }
        return;
    }
    const JsonValue* v = o.Find("tweenEasing");
    // The key keeps its default tween, which holds the value until the next key.
    if (v == nullptr || v->IsNull()) return;
    const std::optional<double> n = v->AsNumber();
    if (!n || !std::isfinite(*n)) Fail("\"tweenEasing\" is not a number");
    const float e = static_cast<float>(*n);
    if (e == 0.0f) {
        key.tween.kind = Tween::Kind::Linear;
    } else if (e < 0.0f) {
        key.tween.kind = Tween::Kind::QuadIn;
        // The strength is the distance from 0, capped at 1: -0.5 gives 0.5 and -3 gives 1.
        key.tween.easing = std::min(-e, 1.0f);
    } else if (e <= 1.0f) {
        key.tween.kind = Tween::Kind::QuadOut;
        key.tween.easing = e;
    } else {
        key.tween.kind = Tween::Kind::QuadInOut;
        // 1.5 gives a strength of 0.5; 2 and above give 1.
        key.tween.easing = std::min(e - 1.0f, 1.0f);
    }
}

// Reads a list of keys, placing each after the one before it. `read` fills the value.
template <class K, class F>
std::vector<K> ReadKeys(const JsonValue::List* list, std::string_view name, F read) {
    // The document gives durations and the position is their running sum: durations 5, 0, 10 put
    // the keys at 0, 5 and 5. A key of length 0 therefore shares its position with the next one.
    std::vector<K> keys;
    if (list == nullptr) return keys;
    keys.reserve(list->size());
    long long position = 0;
    for (const JsonValue& item : *list) {
        const JsonObject& o = ItemObject(item, name);
        K key;
        key.position = static_cast<int>(position);
        key.duration = Integer(o, "duration", 1, 0, kMaxFrames);
        position += key.duration;
        // The sum is tested after each addition, so the cast of the next key's position to int is
        // exact.
        if (position > kMaxFrames) Fail("an animation is too long");
        // The tween is read before the callback so that a callback can reset it, as display and
        // draw order keys do. A malformed curve still fails the load on such a key.
        ReadTween(o, key);
        read(o, key);
        keys.push_back(std::move(key));
    }
    return keys;
}

// Notes a phrase of what an armature asks for and does not get, once.
void Note(ArmatureData& armature, std::string phrase) {
    // Phrases keep the order in which they were first noted, which the tests compare.
    for (const std::string& p : armature.unsupported) {
        if (p == phrase) return;
    }
    armature.unsupported.push_back(std::move(phrase));
}

// The animation that a list of actions starts ({"gotoAndPlay": name}, {"type": "play" or 0,
// "name": name}, or the older ["gotoAndPlay", name]), or "" when none of them plays one.
std::string PlayAction(const JsonValue::List* actions) {
    // The first entry that names an animation wins, and entries of other shapes are passed over.
    // For example, a "stop" action followed by ["gotoAndPlay", "run"] gives "run".
    if (actions == nullptr) return {};
    for (const JsonValue& item : *actions) {
        if (const JsonObject* o = item.AsObject()) {
            const std::string play = String(*o, "gotoAndPlay");
            if (!play.empty()) return play;
            const JsonValue* type = o->Find("type");
            // The type must be present: an entry with just a "name" starts nothing.
            const bool plays = type != nullptr && ((type->AsString() != nullptr && *type->AsString() == "play") ||
                                                   (type->AsNumber() && *type->AsNumber() == 0.0));
            if (plays) {
                const std::string name = String(*o, "name");
                if (!name.empty()) return name;
            }
        } else if (const JsonValue::List* l = item.AsList()) {
            // Items after the second are ignored, and a list that does not fit is skipped without
            // an error.
            if (l->size() >= 2 && (*l)[0].AsString() != nullptr && *(*l)[0].AsString() == "gotoAndPlay" &&
                (*l)[1].AsString() != nullptr) {
                return *(*l)[1].AsString();
            }
        }
    }
    return {};
}

// Setup-pose global matrices of the bones.
std::vector<Matrix> SetupGlobals(const ArmatureData& armature) {
    // One forward pass is enough because parents stand before their children, so a parent's global
    // matrix is ready when a child needs it. Call this once the bones are sorted.
    std::vector<Matrix> globals(armature.bones.size());
    for (std::size_t i = 0; i < armature.bones.size(); ++i) {
        const BoneData& bone = armature.bones[i];
        const Matrix local = Matrix::From(bone.transform);
        globals[i] = bone.parent >= 0 ? globals[static_cast<std::size_t>(bone.parent)] * local : local;
    }
    return globals;
}

// Reads six numbers from `at` on, translation last. The caller makes sure that they exist.
Matrix MatrixFrom(const std::vector<float>& v, std::size_t at) {
    Matrix m;
    m.a = v[at];
    m.b = v[at + 1];
    m.c = v[at + 2];
    m.d = v[at + 3];
    m.tx = v[at + 4];
    m.ty = v[at + 5];
    return m;
}

// What reading an armature needs besides the armature: bone indices of the document (meshes
// and poses count bones in document order, which the sorted list may not keep).
struct ArmatureContext {
    // Holds -1 for a bone not yet placed, which ReadBones uses as its progress mark. A document
    // listing child, then root, ends with {1, 0}.
    std::vector<int> boneByDocument;  // document position -> position in armature.bones
    std::vector<Matrix> setup;        // setup globals by sorted position
};

// The index arrives as a float because it comes out of a list of numbers. Fractions and values
// outside the list fail before the cast, so -1 and 1.5 are both errors. The result is a position
// in armature.bones.
int SortedBone(const ArmatureContext& context, float documentIndex, std::string_view what) {
    if (documentIndex < 0.0f || documentIndex >= static_cast<float>(context.boneByDocument.size()) ||
        documentIndex != std::floor(documentIndex)) {
        Fail(std::string(what) + " names no bone");
    }
    return context.boneByDocument[static_cast<std::size_t>(documentIndex)];
}

// The setup frames a weighted mesh was bound in: the slot's, and per influence the inverse of
// its bone's (what deform keys need to take offsets into each bone's frame).
struct MeshPoses {
    Matrix slotPose;
    // Runs parallel to the mesh's influenceBones, one entry per influence in the same order;
    // ReadDeformTimelines depends on that.
    std::vector<Matrix> influenceInverses;
};

// Without weights the vertices stay in the slot's space and `poses` is left untouched. With
// weights each vertex is also stored once per influence, in that bone's own frame, and `poses`
// receives the frames used for it.
std::shared_ptr<MeshData> ReadMesh(const JsonObject& o, const ArmatureContext& context, float scale, MeshPoses& poses) {
    auto mesh = std::make_shared<MeshData>();
    mesh->vertices = Numbers(o, "vertices");
    for (float& v : mesh->vertices) v *= scale;
    mesh->uvs = Numbers(o, "uvs");
    if (mesh->vertices.size() % 2 != 0) Fail("a mesh's \"vertices\" has an odd count");
    const std::size_t count = mesh->vertices.size() / 2;
    // Triangle corners are stored in 16 bits, so every vertex index must fit there.
    if (count > 65535) Fail("a mesh has too many vertices");
    if (mesh->uvs.size() != mesh->vertices.size()) Fail("a mesh's \"uvs\" do not match its vertices");
    const std::vector<float> triangles = Numbers(o, "triangles");
    if (triangles.size() % 3 != 0) Fail("a mesh's \"triangles\" is not a list of triangles");
    mesh->triangles.reserve(triangles.size());
    for (float t : triangles) {
        // Range and wholeness are tested on the float, so the narrowing on the next line changes
        // nothing. With 3 vertices the corners 0, 1 and 2 pass and 3 fails.
        if (t < 0.0f || t >= static_cast<float>(count) || t != std::floor(t)) Fail("a mesh's triangle names no vertex");
        mesh->triangles.push_back(static_cast<std::uint16_t>(t));
    }

    const std::vector<float> weights = Numbers(o, "weights");
    if (weights.empty()) return mesh;
    const std::vector<float> slotPose = Numbers(o, "slotPose");
    if (slotPose.size() >= 6) {
        poses.slotPose = MatrixFrom(slotPose, 0);
        // The vertices are already scaled, so the pose's translation must be scaled too; the other
        // four numbers are free of length.
        poses.slotPose.tx *= scale;
        poses.slotPose.ty *= scale;
    }
    // The bones' frames as the mesh lists them (a few), else their setup frames; inverted once.
    std::vector<std::pair<int, Matrix>> bound;
    const std::vector<float> bonePose = Numbers(o, "bonePose");
    // Each group is a bone's document index and the six numbers of its matrix. A trailing
    // incomplete group is ignored: 15 numbers give two bones.
    for (std::size_t i = 0; i + 7 <= bonePose.size(); i += 7) {
        const int bone = SortedBone(context, bonePose[i], "\"bonePose\"");
        Matrix m = MatrixFrom(bonePose, i + 1);
        m.tx *= scale;
        m.ty *= scale;
        bound.emplace_back(bone, m.Inverted());
    }
    // Searches the few listed bones, the first entry of a bone winning. A bone that is not listed
    // gets its setup frame, which is added so that later influences find it. The matrix is
    // returned by value because `bound` can grow and move its entries.
    const auto inverseOf = [&bound, &context](int bone) {
        for (const auto& [b, inverse] : bound) {
            if (b == bone) return inverse;
        }
        Matrix inverse = context.setup[static_cast<std::size_t>(bone)].Inverted();
        bound.emplace_back(bone, inverse);
        return inverse;
    };
    mesh->weighted = true;
    mesh->influenceCounts.reserve(count);
    // The list is one stream that `at` walks: per vertex a count, then that many pairs of bone and
    // weight. [2, 0, 0.5, 1, 0.5, 1, 0, 1] shares vertex 0 equally between bones 0 and 1 and gives
    // vertex 1 to bone 0.
    std::size_t at = 0;
    for (std::size_t v = 0; v < count; ++v) {
        if (at >= weights.size()) Fail("a mesh's \"weights\" end early");
        const float n = weights[at++];
        // The count is bounded before it drives the loop below, and each vertex has at least one
        // influence.
        if (n < 1.0f || n > 64.0f || n != std::floor(n)) Fail("a mesh's \"weights\" has a bad influence count");
        float gx = 0.0f, gy = 0.0f;
        // Takes the vertex from the slot's frame to the armature's; each influence then takes it
        // on into its bone's frame. With the slot at (10, 0) and an unturned bone at (12, 0),
        // vertex (5, 0) becomes (15, 0) and then (3, 0).
        poses.slotPose.Apply(mesh->vertices[v * 2], mesh->vertices[v * 2 + 1], gx, gy);
        mesh->influenceCounts.push_back(static_cast<int>(n));
        for (int i = 0; i < static_cast<int>(n); ++i) {
            if (at + 2 > weights.size()) Fail("a mesh's \"weights\" end early");
            const int b = SortedBone(context, weights[at++], "a mesh's \"weights\"");
            // Weights are stored as given; nothing makes them add up to 1.
            const float weight = weights[at++];
            float lx = 0.0f, ly = 0.0f;
            const Matrix inverse = inverseOf(b);
            inverse.Apply(gx, gy, lx, ly);
            poses.influenceInverses.push_back(inverse);
            mesh->influenceBones.push_back(b);
            mesh->influenceData.push_back(weight);
            mesh->influenceData.push_back(lx);
            mesh->influenceData.push_back(ly);
        }
    }
    // Numbers left over mean that the stream describes more vertices than the mesh has.
    if (at != weights.size()) Fail("a mesh's \"weights\" does not match its vertices");
    return mesh;
}

// A mesh a deform timeline can name: by skin, slot and the display's deform name.
struct MeshRef {
    // Unnamed skins are already called "default" here, so a timeline's skin name can be compared
    // directly.
    std::string skin;
    std::string slot;
    std::string display;
    std::shared_ptr<MeshData> mesh;
    MeshPoses poses;
};

// A mesh display that takes its vertices from another, resolved once the skins are read.
struct PendingShare {
    // Positions and names rather than pointers, because the display list and the skin are still
    // moved after this is recorded.
    std::size_t skin = 0;
    std::string slot;
    std::size_t display = 0;
    std::string source;
    bool inheritDeform = true;
};

// Besides the display, the results come back through the last three parameters. A non-empty
// `share` tells ReadSkins that the mesh is still missing and must be taken from the named display;
// `poses` is filled just for a weighted mesh of the display's own.
DisplayData ReadDisplay(const JsonObject& o, ArmatureData& armature, const ArmatureContext& context, float scale,
                        MeshPoses& poses, std::string& share, bool& inheritDeform) {
    DisplayData d;
    d.name = String(o, "name");
    d.path = String(o, "path", d.name);
    d.deformName = d.name;
    const std::string type = String(o, "type", "image");
    d.transform = ReadTransform(Object(o, "transform"), scale);
    if (const JsonObject* pivot = Object(o, "pivot")) {
        d.pivotX = Number(*pivot, "x", 0.5f);
        d.pivotY = Number(*pivot, "y", 0.5f);
    }
    if (type == "image") {
        d.type = DisplayType::Image;
    } else if (type == "mesh") {
        d.type = DisplayType::Mesh;
        if (o.Contains("glueWeights") || o.Contains("glueMeshes")) Note(armature, "glued meshes (drawn unglued)");
        share = String(o, "share");
        if (!share.empty()) {
            // "inheritDeform" wins when both members are present; "inheritFFD" supplies its
            // fallback.
            inheritDeform = Bool(o, "inheritDeform", Bool(o, "inheritFFD", true));
            return d;  // its mesh comes with the source
        }
        d.mesh = ReadMesh(o, context, scale, poses);
    } else if (type == "armature") {
        d.type = DisplayType::Armature;
        d.childAnimation = PlayAction(List(o, "actions"));
    } else {
        // Bounding boxes are not drawn by design; paths and the like are not drawn here.
        d.type = DisplayType::BoundingBox;
        // The display stays in the list even when it is not drawn, because display indexes count
        // positions.
        if (type != "boundingBox") Note(armature, "displays of type \"" + type + "\"");
    }
    return d;
}

// Bones sorted so that every parent comes before its children; a document that lists its
// bones that way keeps its order.
ArmatureContext ReadBones(const JsonObject& a, ArmatureData& armature, float scale) {
    // The parent is kept as a name until all bones are read, since it may be listed later.
    struct Raw {
        BoneData bone;
        std::string parent;
    };
    std::vector<Raw> raw;
    IndexByName byName;
    if (const JsonValue::List* list = List(a, "bone")) {
        raw.reserve(list->size());
        for (const JsonValue& item : *list) {
            const JsonObject& o = ItemObject(item, "bone");
            Raw r;
            r.bone.name = String(o, "name");
            r.parent = String(o, "parent");
            r.bone.length = Number(o, "length", 0.0f) * scale;
            r.bone.transform = ReadTransform(Object(o, "transform"), scale);
            // Parents, slots and timelines refer to bones by name, so a repeated name would be
            // ambiguous. Two bones without a name collide as well.
            if (!byName.try_emplace(r.bone.name, static_cast<int>(raw.size())).second) {
                Fail("two bones are named \"" + r.bone.name + "\"");
            }
            if (!Bool(o, "inheritTranslation", true) || !Bool(o, "inheritRotation", true) ||
                !Bool(o, "inheritScale", true) || !Bool(o, "inheritReflection", true)) {
                Note(armature,
                     "bones that do not inherit their parent's translation, rotation or scale (posed as if they did)");
            }
            if (String(o, "type", "bone") != "bone") Note(armature, "surface bones (posed as plain bones)");
            raw.push_back(std::move(r));
        }
    }
    const std::size_t n = raw.size();
    // Parents as document positions, with -1 for a bone that has none.
    std::vector<int> parentOf(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        if (raw[i].parent.empty()) continue;
        const auto found = byName.find(raw[i].parent);
        if (found == byName.end()) Fail("bone \"" + raw[i].bone.name + "\"'s \"parent\" names no bone");
        parentOf[i] = found->second;
    }
    ArmatureContext context;
    context.boneByDocument.assign(n, -1);
    armature.bones.reserve(n);
    std::vector<char> visiting(n, 0);
    std::vector<int> chain;
    for (std::size_t i = 0; i < n; ++i) {
        // Place the unplaced ancestors of i from the top down, then i.
        for (int at = static_cast<int>(i); at >= 0 && context.boneByDocument[static_cast<std::size_t>(at)] < 0;
             at = parentOf[static_cast<std::size_t>(at)]) {
            // The marks are not cleared, yet meeting one proves a cycle: a finished climb places
            // its whole chain, and the loop stops at placed bones, so an unplaced marked bone
            // belongs to this climb. With a under b and b under a, the climb marks a, then b, then
            // meets a again.
            if (visiting[static_cast<std::size_t>(at)]) Fail("bones are their own ancestors");
            visiting[static_cast<std::size_t>(at)] = 1;
            chain.push_back(at);
        }
        // The chain was collected from the bone upwards, so it is walked backwards to place the
        // topmost ancestor first.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const std::size_t doc = static_cast<std::size_t>(*it);
            // The bone is moved out of `raw`, so error texts that use its name must come before
            // this point.
            BoneData bone = std::move(raw[doc].bone);
            // The parent has been placed by now, so its sorted position is known and is lower than
            // the one this bone is about to get.
            bone.parent = parentOf[doc] >= 0 ? context.boneByDocument[static_cast<std::size_t>(parentOf[doc])] : -1;
            context.boneByDocument[doc] = static_cast<int>(armature.bones.size());
            armature.boneIndex.try_emplace(bone.name, static_cast<int>(armature.bones.size()));
            armature.bones.push_back(std::move(bone));
        }
        chain.clear();
    }
    context.setup = SetupGlobals(armature);
    return context;
}

// Needs the bone index that ReadBones fills. List order is the setup draw order.
void ReadSlots(const JsonObject& a, ArmatureData& armature) {
    const JsonValue::List* list = List(a, "slot");
    if (list == nullptr) return;
    armature.slots.reserve(list->size());
    for (const JsonValue& item : *list) {
        const JsonObject& o = ItemObject(item, "slot");
        SlotData s;
        s.name = String(o, "name");
        if (!armature.slotIndex.try_emplace(s.name, static_cast<int>(armature.slots.size())).second) {
            Fail("two slots are named \"" + s.name + "\"");
        }
        // A slot must hang on a bone. A missing "parent" reads as an empty name, which fails
        // unless a bone has that name.
        s.bone = armature.FindBone(String(o, "parent"));
        if (s.bone < 0) Fail("slot \"" + s.name + "\" has no bone");
        s.displayIndex = Integer(o, "displayIndex", 0, -1, 1 << 16);
        s.blendMode = ReadBlend(o);
        s.color = ReadColor(Object(o, "color"));
        s.childAnimation = PlayAction(List(o, "actions"));
        s.zOrder = static_cast<int>(armature.slots.size());
        armature.slots.push_back(std::move(s));
    }
}

void ReadIK(const JsonObject& a, ArmatureData& armature) {
    const JsonValue::List* list = List(a, "ik");
    if (list == nullptr) return;
    for (const JsonValue& item : *list) {
        const JsonObject& o = ItemObject(item, "ik");
        IKConstraintData ik;
        ik.name = String(o, "name");
        ik.bone = armature.FindBone(String(o, "bone"));
        ik.target = armature.FindBone(String(o, "target"));
        if (ik.bone < 0 || ik.target < 0) Fail("IK constraint \"" + ik.name + "\" names no bone");
        ik.bendPositive = Bool(o, "bendPositive", true);
        ik.weight = std::clamp(Number(o, "weight", 1.0f), 0.0f, 1.0f);
        // 0 solves the bone alone and 1 includes its parent. Higher values are noted and solved as
        // if they were 1.
        const int chain = Integer(o, "chain", 0, 0, 1 << 16);
        if (chain > 1) Note(armature, "IK chains of more than two bones (solved over the last two)");
        // A bone without a parent leaves -1 here, and the constraint then acts on that bone alone.
        if (chain >= 1) ik.root = armature.bones[static_cast<std::size_t>(ik.bone)].parent;
        armature.ik.push_back(std::move(ik));
    }
    // A chain's solve turns everything below its first bone, so chains nearer the root go
    // first: a later one then starts from the pose the earlier ones left.
    std::stable_sort(armature.ik.begin(), armature.ik.end(), [](const IKConstraintData& l, const IKConstraintData& r) {
        // Sorted bone positions work as the key because an ancestor has a lower position than its
        // descendants. A constraint on bone 1 alone comes before a chain from bone 4 to bone 5;
        // equal keys keep document order.
        return (l.root >= 0 ? l.root : l.bone) < (r.root >= 0 ? r.root : r.bone);
    });
    // The index is built after the sort, since sorting changes the positions. Of constraints with
    // the same name, the first to be solved is the one found.
    for (std::size_t i = 0; i < armature.ik.size(); ++i)
        armature.ikIndex.try_emplace(armature.ik[i].name, static_cast<int>(i));
}

// Works in two passes: the first reads the skins and collects the meshes, the second gives each
// sharing display its source's mesh, which may stand later in the document or in another skin.
void ReadSkins(const JsonObject& a, ArmatureData& armature, const ArmatureContext& context, float scale,
               std::vector<MeshRef>& meshes) {
    const JsonValue::List* list = List(a, "skin");
    if (list == nullptr) return;
    std::vector<PendingShare> shares;
    for (const JsonValue& item : *list) {
        const JsonObject& o = ItemObject(item, "skin");
        SkinData skin;
        skin.name = String(o, "name");
        // ReadDeformTimelines makes the same substitution; the two must agree for its lookups to
        // match.
        if (skin.name.empty()) skin.name = "default";
        if (const JsonValue::List* slots = List(o, "slot")) {
            for (const JsonValue& slotItem : *slots) {
                const JsonObject& so = ItemObject(slotItem, "slot");
                const std::string slotName = String(so, "name");
                std::vector<DisplayData> displays;
                // Held back until it is known whether this slot's display list is kept.
                std::vector<PendingShare> slotShares;
                if (const JsonValue::List* list2 = List(so, "display")) {
                    displays.reserve(list2->size());
                    for (const JsonValue& d : *list2) {
                        MeshPoses poses;
                        std::string share;
                        bool inherit = true;
                        displays.push_back(
                            ReadDisplay(ItemObject(d, "display"), armature, context, scale, poses, share, inherit));
                        if (!share.empty()) {
                            // The skin is not stored yet; the current size is the position it will
                            // take.
                            slotShares.push_back(
                                {armature.skins.size(), slotName, displays.size() - 1, share, inherit});
                        } else if (displays.back().mesh) {
                            meshes.push_back(
                                {skin.name, slotName, displays.back().name, displays.back().mesh, std::move(poses)});
                        }
                    }
                }
                // With a repeated slot name the first list stays. The shares of the dropped list
                // must go too, or their positions would point into the wrong list.
                if (skin.slots.try_emplace(slotName, std::move(displays)).second) {
                    shares.insert(shares.end(), slotShares.begin(), slotShares.end());
                }
            }
        }
        armature.skins.push_back(std::move(skin));
    }
    // A shared mesh names its source by display name: looked for in its own skin first.
    for (const PendingShare& p : shares) {
        SkinData& skin = armature.skins[p.skin];
        // The lookup cannot miss, because shares were kept only for lists that were stored.
        DisplayData& d = skin.slots.find(p.slot)->second[p.display];
        const MeshRef* source = nullptr;
        for (const MeshRef& m : meshes) {
            // A match in the display's own skin ends the search; otherwise the first match in any
            // skin is used. The slot is not compared.
            if (m.display != p.source) continue;
            if (m.skin == skin.name) {
                source = &m;
                break;
            }
            if (source == nullptr) source = &m;
        }
        if (source == nullptr) {
            // Without a mesh the display cannot be drawn, so it becomes a kind that is not; its
            // position in the list is kept.
            d.type = DisplayType::BoundingBox;
            Note(armature, "shared meshes whose source is missing");
            continue;
        }
        d.mesh = source->mesh;
        // Under the source's name the display follows the source's deform timelines; otherwise it
        // keeps its own name and answers to its own.
        if (p.inheritDeform) d.deformName = source->display;
        // Built before the push because `source` points into `meshes`, which may move as it grows.
        // The new entry lets deform timelines name this display, and lets a share further down the
        // list use it as a source.
        MeshRef own{skin.name, p.slot, d.name, source->mesh, source->poses};
        meshes.push_back(std::move(own));
    }
}

// Reads either key layout into the same three lists. Keys of the combined layout may also add
// events to `out`, unsorted at this stage.
void ReadBoneTimelines(const JsonObject& anim, ArmatureData& armature, AnimationData& out, float scale) {
    const JsonValue::List* list = List(anim, "bone");
    if (list == nullptr) return;
    for (const JsonValue& item : *list) {
        const JsonObject& o = ItemObject(item, "bone");
        BoneTimeline t;
        t.bone = armature.FindBone(String(o, "name"));
        if (t.bone < 0) continue;  // a timeline of a bone the armature lacks moves nothing
        if (const JsonValue::List* frames = List(o, "frame")) {
            // The combined layout: one key with the whole transform; all three parts share it.
            // Its keys may carry events, as the animation's own keys do.
            struct Combined : KeyFrame {
                Transform transform;
                int clockwise = 0;
                std::string event, sound;
            };
            const auto keys = ReadKeys<Combined>(frames, "frame", [scale](const JsonObject& f, Combined& k) {
                k.transform = ReadTransform(Object(f, "transform"), scale);
                k.clockwise = Integer(f, "tweenRotate", 0, -1000, 1000);
                k.event = String(f, "event");
                k.sound = String(f, "sound");
            });
            for (const Combined& k : keys) {
                BoneTranslateKey tk;
                // Copies just the shared base (position, duration and tween), so that all three
                // lists keep the timing of the combined key.
                static_cast<KeyFrame&>(tk) = k;
                tk.x = k.transform.x;
                tk.y = k.transform.y;
                t.translate.push_back(tk);
                BoneRotateKey rk;
                static_cast<KeyFrame&>(rk) = k;
                rk.rotation = k.transform.rotation;
                rk.skew = k.transform.skew;
                rk.clockwise = k.clockwise;
                t.rotate.push_back(rk);
                BoneScaleKey sk;
                static_cast<KeyFrame&>(sk) = k;
                sk.x = k.transform.scaleX;
                sk.y = k.transform.scaleY;
                t.scale.push_back(sk);
                // These go in bone by bone, each bone starting again from frame 0; ReadEvents puts
                // the list in order afterwards.
                for (const auto& [kind, name] :
                     {std::pair{EventKind::Frame, &k.event}, std::pair{EventKind::Sound, &k.sound}}) {
                    if (name->empty()) continue;
                    EventKey e;
                    e.position = k.position;
                    e.event.kind = kind;
                    e.event.name = *name;
                    e.event.bone = t.bone;
                    out.events.push_back(std::move(e));
                }
            }
        }
        // The split layout of 5.5 and later.
        if (const JsonValue::List* frames = List(o, "translateFrame")) {
            // Assigned, not appended: a split list replaces the part that "frame" gave, while
            // parts without a split list keep theirs.
            t.translate =
                ReadKeys<BoneTranslateKey>(frames, "translateFrame", [scale](const JsonObject& f, BoneTranslateKey& k) {
                    k.x = Number(f, "x", 0.0f) * scale;
                    k.y = Number(f, "y", 0.0f) * scale;
                });
        }
        if (const JsonValue::List* frames = List(o, "rotateFrame")) {
            t.rotate = ReadKeys<BoneRotateKey>(frames, "rotateFrame", [](const JsonObject& f, BoneRotateKey& k) {
                k.rotation = Number(f, "rotate", 0.0f) * kDegToRad;
                // Here the skew is given directly, so nothing is subtracted, unlike with skX and
                // skY.
                k.skew = Number(f, "skew", 0.0f) * kDegToRad;
                k.clockwise = Integer(f, "clockwise", 0, -1000, 1000);
            });
        }
        if (const JsonValue::List* frames = List(o, "scaleFrame")) {
            t.scale = ReadKeys<BoneScaleKey>(frames, "scaleFrame", [](const JsonObject& f, BoneScaleKey& k) {
                // A missing factor means 1, and the length scale does not apply to it.
                k.x = Number(f, "x", 1.0f);
                k.y = Number(f, "y", 1.0f);
            });
        }
        out.bones.push_back(std::move(t));
    }
}

void ReadSlotTimelines(const JsonObject& anim, ArmatureData& armature, AnimationData& out) {
    const JsonValue::List* list = List(anim, "slot");
    if (list == nullptr) return;
    for (const JsonValue& item : *list) {
        const JsonObject& o = ItemObject(item, "slot");
        SlotTimeline t;
        t.slot = armature.FindSlot(String(o, "name"));
        if (t.slot < 0) continue;
        if (const JsonValue::List* frames = List(o, "frame")) {  // combined layout
            const JsonValue::List& fl = *frames;
            // A list is built only when some key mentions its member. Otherwise a timeline of
            // colours alone would also get display keys with the fallback index 0 and switch the
            // slot to its first display.
            bool anyDisplay = false;
            bool anyColor = false;
            for (const JsonValue& f : fl) {
                const JsonObject& fo = ItemObject(f, "frame");
                anyDisplay = anyDisplay || fo.Contains("displayIndex");
                anyColor = anyColor || fo.Contains("color");
            }
            if (anyDisplay) {
                t.display = ReadKeys<DisplayKey>(frames, "frame", [](const JsonObject& f, DisplayKey& k) {
                    k.displayIndex = Integer(f, "displayIndex", 0, -1, 1 << 16);
                    k.childAnimation = PlayAction(List(f, "actions"));
                    // A display is switched, not blended, so the tween that ReadTween set is
                    // dropped.
                    k.tween = Tween{};
                });
            }
            if (anyColor) {
                t.color = ReadKeys<ColorKey>(
                    frames, "frame", [](const JsonObject& f, ColorKey& k) { k.color = ReadColor(Object(f, "color")); });
            }
        }
        if (const JsonValue::List* frames = List(o, "displayFrame")) {
            t.display = ReadKeys<DisplayKey>(frames, "displayFrame", [](const JsonObject& f, DisplayKey& k) {
                k.displayIndex = Integer(f, "value", 0, -1, 1 << 16);
                k.childAnimation = PlayAction(List(f, "actions"));
                k.tween = Tween{};
            });
        }
        if (const JsonValue::List* frames = List(o, "colorFrame")) {
            t.color = ReadKeys<ColorKey>(frames, "colorFrame", [](const JsonObject& f, ColorKey& k) {
                const JsonObject* value = Object(f, "value");
                // The colour may stand under either member, with "value" first; with neither, the
                // key has the neutral colour.
                k.color = ReadColor(value != nullptr ? value : Object(f, "color"));
            });
        }
        out.slots.push_back(std::move(t));
    }
}

// Turns each key into a full list of offsets that matches how the mesh stores its vertices, so
// that a key can be applied without the document's frames. Needs the mesh list that ReadSkins
// leaves behind.
void ReadDeformTimelines(const JsonObject& anim, ArmatureData& armature, AnimationData& out,
                         const std::vector<MeshRef>& meshes, float scale) {
    const JsonValue::List* list = List(anim, "ffd");
    if (list == nullptr) return;
    for (const JsonValue& item : *list) {
        const JsonObject& o = ItemObject(item, "ffd");
        DeformTimeline t;
        t.display = String(o, "name");
        t.skin = String(o, "skin");
        if (t.skin.empty()) t.skin = "default";
        const std::string slotName = String(o, "slot");
        t.slot = armature.FindSlot(slotName);
        if (t.slot < 0) continue;
        const MeshRef* ref = nullptr;
        for (const MeshRef& m : meshes) {
            if (m.skin == t.skin && m.slot == slotName && m.display == t.display) ref = &m;
        }
        if (ref == nullptr) continue;  // no such mesh: nothing to deform
        const MeshData& mesh = *ref->mesh;
        const std::size_t vertexFloats = mesh.vertices.size();
        // Two floats per influence for a weighted mesh, else two per vertex. A mesh of 4 vertices
        // needs 8, or 12 when they have 6 influences between them.
        const std::size_t size = mesh.weighted ? static_cast<std::size_t>(mesh.InfluenceTotal()) * 2 : vertexFloats;
        t.keys = ReadKeys<DeformKey>(List(o, "frame"), "frame", [&](const JsonObject& f, DeformKey& k) {
            // Counts floats, not vertices: offset 2 with values [1, 0] moves vertex 1 by 1 along
            // x. What a key does not cover stays 0.
            const int offset = Integer(f, "offset", 0, 0, 1 << 20);
            std::vector<float> values = Numbers(f, "vertices");
            std::vector<float> perVertex(vertexFloats, 0.0f);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::size_t at = static_cast<std::size_t>(offset) + i;
                // The bound is the vertex list even for a weighted mesh, since the document lists
                // offsets per vertex.
                if (at >= vertexFloats) Fail("a deform key reaches past its mesh");
                perVertex[at] = values[i] * scale;
            }
            if (!mesh.weighted) {
                k.offsets = std::move(perVertex);
                return;
            }
            // Offsets are given per vertex in the mesh's frame; each influence takes it in
            // its bone's setup frame (directions only).
            k.offsets.assign(size, 0.0f);
            std::size_t influence = 0;
            for (std::size_t v = 0; v < mesh.influenceCounts.size(); ++v) {
                const float dx = perVertex[v * 2];
                const float dy = perVertex[v * 2 + 1];
                const Matrix& sp = ref->poses.slotPose;
                // The translation is left out because an offset is a difference: a pose moved by
                // (10, 0) must leave the offset (1, 0) as it is.
                const float gx = sp.a * dx + sp.c * dy;
                const float gy = sp.b * dx + sp.d * dy;
                // The influence number runs on across vertices, in step with the order in which
                // ReadMesh stored the inverses.
                for (int i = 0; i < mesh.influenceCounts[v]; ++i, ++influence) {
                    const Matrix& inv = ref->poses.influenceInverses[influence];
                    k.offsets[influence * 2] = inv.a * gx + inv.c * gy;
                    k.offsets[influence * 2 + 1] = inv.b * gx + inv.d * gy;
                }
            }
        });
        out.deforms.push_back(std::move(t));
    }
}

// Checks the moves and keeps them as pairs; the resulting draw order is not worked out here.
void ReadZOrder(const JsonObject& anim, ArmatureData& armature, AnimationData& out) {
    const JsonObject* z = Object(anim, "zOrder");
    if (z == nullptr) return;
    const int slots = static_cast<int>(armature.slots.size());
    out.zOrder = ReadKeys<ZOrderKey>(List(*z, "frame"), "frame", [slots](const JsonObject& f, ZOrderKey& k) {
        const std::vector<float> values = Numbers(f, "zOrder");
        if (values.size() % 2 != 0) Fail("\"zOrder\" is not a list of pairs");
        int previous = -1;
        for (std::size_t i = 0; i < values.size(); i += 2) {
            const int slot = static_cast<int>(values[i]);
            const int move = static_cast<int>(values[i + 1]);
            // Slots must be strictly ascending, which also rules out naming one twice, and each
            // target must lie in the list. With three slots, [0, 2] moves the first slot to the
            // end, while [2, 1] aims at position 3 and fails.
            if (slot <= previous || slot >= slots || slot + move < 0 || slot + move >= slots) {
                Fail("\"zOrder\" moves a slot out of the draw order");
            }
            previous = slot;
            k.offsets.push_back(slot);
            k.offsets.push_back(move);
        }
        k.tween = Tween{};
    });
}

// Runs after ReadIK, whose sorted positions the timelines store. A timeline of an unknown
// constraint is skipped.
void ReadIKTimelines(const JsonObject& anim, const ArmatureData& armature, AnimationData& out) {
    const JsonValue::List* list = List(anim, "ik");
    if (list == nullptr) return;
    for (const JsonValue& item : *list) {
        const JsonObject& o = ItemObject(item, "ik");
        IKTimeline t;
        t.constraint = armature.FindIK(String(o, "name"));
        if (t.constraint < 0) continue;
        const IKConstraintData& setup = armature.ik[static_cast<std::size_t>(t.constraint)];
        t.keys = ReadKeys<IKKey>(List(o, "frame"), "frame", [&setup](const JsonObject& f, IKKey& k) {
            // A key that leaves out the weight or the bend takes the constraint's setup value, not
            // a fixed default.
            k.weight = std::clamp(Number(f, "weight", setup.weight), 0.0f, 1.0f);
            k.bendPositive = Bool(f, "bendPositive", setup.bendPositive);
        });
        out.ik.push_back(std::move(t));
    }
}

// Accepts the type as text or as a number. `plays` is left untouched on some paths, so the caller
// must start it at false.
EventKind ReadEventKind(const JsonObject& o, bool& plays) {
    const JsonValue* type = o.Find("type");
    if (type == nullptr || type->IsNull()) return EventKind::Frame;
    if (const std::string* s = type->AsString()) {
        if (*s == "sound") return EventKind::Sound;
        plays = *s == "play";
        return EventKind::Frame;
    }
    const std::optional<double> n = type->AsNumber();
    if (n && *n == 11.0) return EventKind::Sound;
    plays = n && *n == 0.0;
    return EventKind::Frame;
}

// The animation's own keys: events, sounds and actions.
void ReadEvents(const JsonObject& anim, ArmatureData& armature, AnimationData& out) {
    struct ActionKey : KeyFrame {
        std::vector<EventData> events;
    };
    // Gathered over all keys, so that one note covers the animation.
    bool plays = false;
    const auto keys = ReadKeys<ActionKey>(List(anim, "frame"), "frame", [&](const JsonObject& f, ActionKey& k) {
        k.tween = Tween{};
        if (const std::string name = String(f, "event"); !name.empty())
            k.events.push_back({EventKind::Frame, name, -1, -1, {}, {}, {}});
        if (const std::string name = String(f, "sound"); !name.empty())
            k.events.push_back({EventKind::Sound, name, -1, -1, {}, {}, {}});
        if (const JsonValue::List* events = List(f, "events")) {
            for (const JsonValue& item : *events) {
                const JsonObject& e = ItemObject(item, "events");
                bool starts = false;
                EventData data;
                data.kind = ReadEventKind(e, starts);
                if (starts) {
                    // An entry that starts an animation is not passed on as an event; it only
                    // leads to the note below.
                    plays = true;
                    continue;
                }
                data.name = String(e, "name");
                // An event need not name a bone or a slot, so an unknown name gives -1 and does
                // not fail as it would for a slot's parent.
                data.bone = armature.FindBone(String(e, "bone"));
                data.slot = armature.FindSlot(String(e, "slot"));
                for (const float v : Numbers(e, "ints")) data.ints.push_back(static_cast<int>(std::lround(v)));
                data.floats = Numbers(e, "floats");
                if (const JsonValue::List* strings = List(e, "strings")) {
                    for (const JsonValue& s : *strings) {
                        const std::string* text = s.AsString();
                        if (text == nullptr) Fail("\"strings\" holds a value that is not a string");
                        data.strings.push_back(*text);
                    }
                }
                k.events.push_back(std::move(data));
            }
        }
        if (!PlayAction(List(f, "actions")).empty()) plays = true;
    });
    if (plays) Note(armature, "animations that start other animations from their keys");
    for (const ActionKey& k : keys) {
        // A key with an event, a sound and a list gives several entries at one position, in that
        // order.
        for (const EventData& e : k.events) out.events.push_back({k.position, e});
    }
    // Merges the events that ReadBoneTimelines added earlier. The sort is stable, so at one
    // position the bones' events come first and the animation's own follow in document order. This
    // is why ReadEvents runs after the bone timelines.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const EventKey& l, const EventKey& r) { return l.position < r.position; });
}

void ReadAnimations(const JsonObject& a, ArmatureData& armature, const std::vector<MeshRef>& meshes, float scale) {
    const JsonValue::List* list = List(a, "animation");
    if (list == nullptr) return;
    for (const JsonValue& item : *list) {
        const JsonObject& o = ItemObject(item, "animation");
        AnimationData anim;
        anim.name = String(o, "name");
        // Falls back to the armature's rate, which itself falls back to the document's. The lower
        // bound of 1 keeps zero out of the division in Duration.
        anim.frameRate = Integer(o, "frameRate", armature.frameRate, 1, 1000);
        anim.durationFrames = Integer(o, "duration", 1, 0, kMaxFrames);
        anim.playTimes = Integer(o, "playTimes", 1, 0, std::numeric_limits<int>::max());
        ReadBoneTimelines(o, armature, anim, scale);
        ReadSlotTimelines(o, armature, anim);
        ReadDeformTimelines(o, armature, anim, meshes, scale);
        ReadZOrder(o, armature, anim);
        ReadIKTimelines(o, armature, anim);
        ReadEvents(o, armature, anim);
        // The first of a name stays.
        if (!armature.animationIndex.try_emplace(anim.name, static_cast<int>(armature.animations.size())).second)
            continue;
        // Must directly follow the index entry made above, which recorded the size before this
        // push. A repeated animation is dropped only after being read in full, so an error in it
        // still fails the load.
        armature.animations.push_back(std::move(anim));
    }
}

std::shared_ptr<ArmatureData> ReadArmature(const JsonObject& a, int frameRate, float scale) {
    auto armature = std::make_shared<ArmatureData>();
    armature->name = String(a, "name");
    armature->frameRate = Integer(a, "frameRate", frameRate, 1, 1000);
    const ArmatureContext context = ReadBones(a, *armature, scale);
    ReadSlots(a, *armature);
    ReadIK(a, *armature);
    if (const JsonValue::List* constraints = List(a, "constraint"); constraints != nullptr && !constraints->empty()) {
        Note(*armature, "constraints other than IK");
    }
    // Needed just while this armature is read: the deform keys hold finished offsets, and the
    // displays share ownership of the meshes.
    std::vector<MeshRef> meshes;
    ReadSkins(a, *armature, context, scale, meshes);
    ReadAnimations(a, *armature, meshes, scale);
    armature->defaultAnimation = PlayAction(List(a, "defaultActions"));
    return armature;
}

// Nested armatures: a display that would contain its own armature again is not built, and
// neither is one past the limit of copies a single armature may hold.
void CheckNesting(const std::vector<std::shared_ptr<ArmatureData>>& armatures, const IndexByName& index) {
    // Walks the graph of which armature shows which, and counts the copies that building each one
    // would take. It only adds notes; the displays stay in the data.
    const std::size_t n = armatures.size();
    // One entry per display over all skins, so an armature shown twice counts twice. A display
    // that names an unknown armature adds nothing.
    std::vector<std::vector<int>> children(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (const SkinData& skin : armatures[i]->skins) {
            for (const auto& [slot, displays] : skin.slots) {
                for (const DisplayData& d : displays) {
                    if (d.type != DisplayType::Armature) continue;
                    const auto found = index.find(d.path);
                    if (found != index.end()) children[i].push_back(found->second);
                }
            }
        }
    }
    // Copies each armature holds (capped), and whether it reaches itself; state 1: on the path.
    std::vector<long long> copies(n, -1);
    std::vector<char> state(n, 0);
    std::vector<char> cyclic(n, 0);
    // The stack is kept by hand, so deep nesting in a document does not deepen the call stack.
    // `next` is the child to look at when the walk returns to this armature.
    struct Frame {
        int armature;
        std::size_t next;
    };
    for (std::size_t root = 0; root < n; ++root) {
        if (copies[root] >= 0) continue;
        std::vector<Frame> stack{{static_cast<int>(root), 0}};
        state[root] = 1;
        while (!stack.empty()) {
            Frame& f = stack.back();
            const std::size_t at = static_cast<std::size_t>(f.armature);
            if (f.next < children[at].size()) {
                const int child = children[at][f.next++];
                const std::size_t c = static_cast<std::size_t>(child);
                if (state[c] == 1) {
                    cyclic[at] = 1;  // reaches an armature on the path: that display is not built
                } else if (copies[c] < 0) {
                    state[c] = 1;
                    // The push can move the frames and leave `f` dangling, so the loop starts over
                    // and fetches it again.
                    stack.push_back({child, 0});
                }
                continue;
            }
            long long total = 0;
            for (const int child : children[at]) {
                const std::size_t c = static_cast<std::size_t>(child);
                // Each child counts as itself plus what it holds. If A shows B twice and B shows C
                // three times, C holds 0, B holds 3 and A holds 2 * (1 + 3) = 8. The cap, one past
                // the limit, keeps the sum from overflowing and still reads as too many. Children
                // on the path have no count and are left out.
                if (copies[c] >= 0) total = std::min<long long>(total + 1 + copies[c], kMaxNestedArmatures + 1);
                // Passes the mark upwards. If A shows B and B shows A, the walk from A marks B
                // first, and A gets its mark from B here.
                if (cyclic[c]) cyclic[at] = 1;
            }
            copies[at] = total;
            state[at] = 2;
            stack.pop_back();
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (cyclic[i]) Note(*armatures[i], "nested armatures that contain themselves (left out)");
        if (copies[i] > kMaxNestedArmatures) {
            Note(*armatures[i], "more nested armatures than one armature may build (the rest left out)");
        }
    }
}

}  // namespace

// Only DataError becomes an error result; other exceptions pass through to the caller. A failure
// in one armature discards the whole document.
ParseResult<SkeletonData> ParseSkeleton(const Common::JsonObject& document, float scale) {
    try {
        auto data = std::make_shared<SkeletonData>();
        data->version = String(document, "version");
        if (data->version.empty()) Fail("the document has no \"version\"");
        const std::size_t dot = data->version.find('.');
        // Without a dot the whole text is taken, so "55" is compared as "55" and refused, while
        // "5.6" gives "5".
        const std::string major = data->version.substr(0, dot);
        if (major != "5") Fail("version " + data->version + " is not supported (5.x only)");
        data->name = String(document, "name");
        data->frameRate = Integer(document, "frameRate", 24, 1, 1000);
        // Kept modifiable until CheckNesting has added its notes; the result then holds them as
        // pointers to const.
        std::vector<std::shared_ptr<ArmatureData>> armatures;
        if (const JsonValue::List* list = List(document, "armature")) {
            for (const JsonValue& item : *list) {
                auto armature = ReadArmature(ItemObject(item, "armature"), data->frameRate, scale);
                // The first of a name stays.
                if (!data->armatureIndex.try_emplace(armature->name, static_cast<int>(armatures.size())).second)
                    continue;
                armatures.push_back(std::move(armature));
            }
        }
        // Waits until all armatures are read, because a display may name one that stands later in
        // the document.
        CheckNesting(armatures, data->armatureIndex);
        data->armatures.assign(armatures.begin(), armatures.end());
        return data;
    } catch (const DataError& e) {
        return Common::Fail(e.what());
    }
}

}  // namespace Taleweave::Player::DragonBones
