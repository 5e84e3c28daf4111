/*
 * Turns skeleton JSON text into a SkeletonData. One Reader serves one document: it walks the
 * parsed tree section by section and resolves names to indices against what it has already stored,
 * so the sections must be read in dependency order, with linked meshes joined once the skins are
 * complete and animations last. Lengths are multiplied by the caller's scale, while angles,
 * factors and fractions are kept. A malformed value throws SpineError, which the public entry
 * point turns into a failed result; recognised features without support are noted on the data
 * instead.
 */
#include "player/skeletal/spine/skeleton_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/json_reader.h"
#include "player/skeletal/spine/animation.h"
#include "player/skeletal/spine/spine_error.h"

namespace Taleweave::Player::Spine {

namespace {

using Common::JsonObject;
using Common::JsonValue;

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

// Throws, so a reader deep in the tree can give up without passing a status back. The noreturn
// mark lets functions that return a value, such as ParseInherit, end in a call to this.
[[noreturn]] void Fail(const std::string& what) { throw SpineError(what); }

// Absent and null both give the fallback; a value of another type is an error, not a default. The
// finiteness test comes after the narrowing, because a double such as 1e300 is finite but too
// large for a float. Callers can therefore compare and round the result without minding NaN or
// infinity.
float Number(const JsonObject& o, std::string_view key, float fallback) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || v->IsNull()) return fallback;
    const std::optional<double> n = v->AsNumber();
    if (!n) Fail("\"" + std::string(key) + "\" is not a number");
    const float f = static_cast<float>(*n);
    if (!std::isfinite(f)) Fail("\"" + std::string(key) + "\" is out of range");
    return f;
}

// Absent and null give nullopt, so a caller can tell a missing key from text and either pick its
// own default with value_or or fail.
std::optional<std::string> String(const JsonObject& o, std::string_view key) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || v->IsNull()) return std::nullopt;
    const std::string* s = v->AsString();
    if (s == nullptr) Fail("\"" + std::string(key) + "\" is not text");
    return *s;
}

bool Bool(const JsonObject& o, std::string_view key, bool fallback) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || v->IsNull()) return fallback;
    const bool* b = v->AsBool();
    if (b == nullptr) Fail("\"" + std::string(key) + "\" is not true or false");
    return *b;
}

// Null means the key is absent or null, so one test makes a section optional; a value of the wrong
// kind fails. The pointer leads into the parsed document and is good only while that lives. List
// works the same way.
const JsonObject* Object(const JsonObject& o, std::string_view key) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || v->IsNull()) return nullptr;
    const JsonObject* obj = v->AsObject();
    if (obj == nullptr) Fail("\"" + std::string(key) + "\" is not an object");
    return obj;
}

const JsonValue::List* List(const JsonObject& o, std::string_view key) {
    const JsonValue* v = o.Find(key);
    if (v == nullptr || v->IsNull()) return nullptr;
    const JsonValue::List* list = v->AsList();
    if (list == nullptr) Fail("\"" + std::string(key) + "\" is not a list");
    return list;
}

// For values that have to be objects, such as list elements. There is no absent case as in Object,
// so it returns a reference; `what` begins the error message.
const JsonObject& AsObject(const JsonValue& v, std::string_view what) {
    const JsonObject* o = v.AsObject();
    if (o == nullptr) Fail(std::string(what) + " is not an object");
    return *o;
}

// An absent list comes back empty, so checks of the size are left to the caller. One bad element
// fails the whole list instead of being skipped, since skipping would shift the pairs and runs
// that follow it.
std::vector<float> Floats(const JsonObject& o, std::string_view key) {
    std::vector<float> out;
    if (const JsonValue::List* list = List(o, key)) {
        out.reserve(list->size());
        for (const JsonValue& v : *list) {
            const std::optional<double> n = v.AsNumber();
            if (!n || !std::isfinite(static_cast<float>(*n)))
                Fail("\"" + std::string(key) + "\" holds a value that is no number");
            out.push_back(static_cast<float>(*n));
        }
    }
    return out;
}

// The value 0 to 15, or -1 for a character that is no hex digit. ParseColor has to test for the
// negative result before it combines two digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" or "RRGGBB" (alpha 1).
Platform::Color ParseColor(std::string_view hex) {
    if (hex.size() != 8 && hex.size() != 6) Fail("colour \"" + std::string(hex) + "\" is not RRGGBB or RRGGBBAA");
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // With six digits the loop runs three times and leaves the alpha at its initial 1.
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        const int hi = HexDigit(hex[2 * i]);
        const int lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) Fail("colour \"" + std::string(hex) + "\" is not hexadecimal");
        // Two digits make 0..255, which is mapped to 0..1: "80" is 8 * 16 + 0 = 128, about 0.502.
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

Platform::Color ColorOf(const JsonObject& o, std::string_view key, Platform::Color fallback) {
    const std::optional<std::string> text = String(o, key);
    return text ? ParseColor(*text) : fallback;
}

// Serves both the "inherit" and the "transform" key of a bone, which share these names.
Inherit ParseInherit(std::string_view name) {
    if (name == "normal") return Inherit::Normal;
    if (name == "onlyTranslation") return Inherit::OnlyTranslation;
    if (name == "noRotationOrReflection") return Inherit::NoRotationOrReflection;
    if (name == "noScale") return Inherit::NoScale;
    if (name == "noScaleOrReflection") return Inherit::NoScaleOrReflection;
    Fail("unknown bone transform mode \"" + std::string(name) + "\"");
}

// The value `key` names among `names`; the first entry when the key is absent.
template <class E, size_t N>
E Mode(const JsonObject& o, std::string_view key, const std::pair<std::string_view, E> (&names)[N],
       const std::string& what) {
    // The default is the table's first entry, so the order of the tables in ReadPathConstraints
    // matters: another entry at the front would change the meaning of documents that leave the key
    // out.
    const std::string name = String(o, key).value_or(std::string(names[0].first));
    for (const auto& [text, value] : names) {
        if (text == name) return value;
    }
    Fail(what + " has the unknown " + std::string(key) + " \"" + name + "\"");
}

BlendMode ParseBlend(std::string_view name) {
    if (name == "normal") return BlendMode::Normal;
    if (name == "additive") return BlendMode::Additive;
    if (name == "multiply") return BlendMode::Multiply;
    if (name == "screen") return BlendMode::Screen;
    Fail("unknown blend mode \"" + std::string(name) + "\"");
}

// The state of reading one document. data_ is created by Read and filled in place, so each section
// can look up names from the earlier ones. After a failure data_ is left half filled, but no
// caller sees it, as Read hands it out only at its end.
class Reader {
public:
    Reader(std::shared_ptr<const Atlas> atlas, float scale) : atlas_(std::move(atlas)), scale_(scale) {}

    std::shared_ptr<SkeletonData> Read(std::string_view text);

private:
    // A mesh waiting for its parent's geometry. Skin and parent are kept as names because the
    // parent may stand later in the document. The pointer shares the very mesh the skin holds, so
    // filling it in later fills the skin's entry too.
    struct LinkedMesh {
        std::shared_ptr<MeshAttachment> mesh;
        std::string skin;
        int slot = 0;
        std::string parent;
        // Decides the mesh's timelineSource: the parent's when true, the mesh itself when false.
        bool inheritTimelines = true;
    };

    // Names something the document holds that this runtime neither plays nor draws.
    void Note(std::string what);
    void ReadVersion(const JsonObject& root);
    void ReadBones(const JsonObject& root);
    void ReadSlots(const JsonObject& root);
    void ReadIk(const JsonObject& root);
    void ReadTransformConstraints(const JsonObject& root);
    void ReadPathConstraints(const JsonObject& root);
    // A constraint's "order", and its "bones" as indices (at least one).
    int ReadOrder(const JsonObject& o);
    std::vector<int> ReadBoneList(const JsonObject& o, const std::string& what);
    void ReadSkins(const JsonObject& root);
    void ReadSkin(std::string name, const JsonObject& slots);
    std::shared_ptr<Attachment> ReadAttachment(const JsonObject& o, const std::string& key, int slot,
                                               const std::string& skin);
    // The vertices of `count` points: x, y pairs, or the weighted form.
    void ReadVertices(const JsonObject& o, VertexAttachment& attachment, int count);
    void ResolveLinkedMeshes();
    const AtlasRegion* FindRegion(const std::string& path) const;
    void SetRegion(RegionAttachment& region) const;
    void SetMeshUVs(MeshAttachment& mesh, const AtlasRegion* region) const;

    void ReadAnimation(const std::string& name, const JsonObject& o);
    void ReadBoneTimelines(const JsonObject& bones, std::vector<std::unique_ptr<Timeline>>& out);
    void ReadSlotTimelines(const JsonObject& slots, std::vector<std::unique_ptr<Timeline>>& out);
    void ReadDeform(const JsonObject& skins, bool nested, std::vector<std::unique_ptr<Timeline>>& out);
    void ReadDrawOrder(const JsonValue::List& keys, std::vector<std::unique_ptr<Timeline>>& out);
    void ReadIkTimelines(const JsonObject& constraints, std::vector<std::unique_ptr<Timeline>>& out);
    void ReadTransformTimelines(const JsonObject& constraints, std::vector<std::unique_ptr<Timeline>>& out);
    void ReadPathTimelines(const JsonObject& constraints, std::vector<std::unique_ptr<Timeline>>& out);
    // Fills `frames` from the keys: `names` the value keys, `fallback` their default, each
    // value multiplied by `factor`; then the curves.
    void ReadCurveKeys(const JsonValue::List& keys, CurveFrames& frames, const std::vector<std::string_view>& names,
                       float fallback, float factor);
    void ReadCurve(const JsonObject& key, CurveFrames& frames, int frame, float factor = 1.0f);

    std::shared_ptr<const Atlas> atlas_;
    // Applied to positions, sizes, deform offsets and path lengths; rotations, shears, scale
    // factors, weights and fractions stay as read. A new field that holds a distance must be
    // multiplied by it too, or it would not fit the rest of the skeleton.
    float scale_;
    std::shared_ptr<SkeletonData> data_;
    // Filled by ReadAttachment, worked off and emptied by ResolveLinkedMeshes.
    std::vector<LinkedMesh> linked_;
};

std::shared_ptr<SkeletonData> Reader::Read(std::string_view text) {
    const Common::Result<JsonValue> parsed = Common::JsonReader::Parse(text);
    if (!parsed) Fail("the skeleton text is no JSON object: " + parsed.error());
    if (!parsed->IsObject()) Fail("the skeleton text is no JSON object");
    // root, and every pointer taken from it during the walk, points into `parsed`, which therefore
    // has to live until the end of this method.
    const JsonObject& root = *parsed->AsObject();
    data_ = std::make_shared<SkeletonData>();
    data_->atlas = atlas_;
    // First, because the major version decides which keys the later sections look for.
    ReadVersion(root);
    // Bones come before everything that names a bone, and slots before the path constraints and
    // skins that name a slot. IK needs the bones alone, so it may stand before the slots.
    ReadBones(root);
    ReadIk(root);
    ReadSlots(root);
    ReadTransformConstraints(root);
    ReadPathConstraints(root);
    // Before the animations, since deform timelines look up attachments and need their final
    // vertex counts. Constraint timelines store list positions, and those lists are sorted by then
    // as well.
    ReadSkins(root);
    // Only the presence is recorded; the content is not read.
    if (root.Contains("physics")) Note("physics constraints");
    if (const JsonObject* animations = Object(root, "animations")) {
        for (const auto& [name, value] : *animations)
            ReadAnimation(name, AsObject(value, "animation \"" + name + "\""));
    }
    return data_;
}

// A text is kept once however often it is met, so a hundred bones bound to skins give one entry.
// It writes to data_, which Read must have created before.
void Reader::Note(std::string what) {
    std::vector<std::string>& notes = data_->unsupported;
    if (std::find(notes.begin(), notes.end(), what) == notes.end()) notes.push_back(std::move(what));
}

void Reader::ReadVersion(const JsonObject& root) {
    const JsonObject* skeleton = Object(root, "skeleton");
    const std::optional<std::string> version = skeleton != nullptr ? String(*skeleton, "spine") : std::nullopt;
    if (!version || version->empty()) Fail("the skeleton names no version (\"skeleton\": {\"spine\": ...})");
    int major = 0;
    size_t digits = 0;
    // The leading digits are the major version: "4.1.23" gives 4 and "3.8" gives 3. Stopping after
    // four digits keeps a long run from overflowing the int, and whatever large number results is
    // still refused by the range test.
    while (digits < version->size() && digits < 4 && (*version)[digits] >= '0' && (*version)[digits] <= '9') {
        major = major * 10 + ((*version)[digits] - '0');
        ++digits;
    }
    if (digits == 0 || major < 3 || major > 4) {
        Fail("unsupported skeleton version \"" + *version + "\": only versions 3 and 4 can be read");
    }
    data_->version = *version;
    data_->majorVersion = major;
    // `skeleton` cannot be null here: without it there would be no version, and the check above
    // would have failed. The bounds are stored as exported, without scale_.
    data_->x = Number(*skeleton, "x", 0.0f);
    data_->y = Number(*skeleton, "y", 0.0f);
    data_->width = Number(*skeleton, "width", 0.0f);
    data_->height = Number(*skeleton, "height", 0.0f);
}

void Reader::ReadBones(const JsonObject& root) {
    const JsonValue::List* bones = List(root, "bones");
    if (bones == nullptr) return;
    for (const JsonValue& value : *bones) {
        const JsonObject& o = AsObject(value, "a bone");
        BoneData bone;
        const std::optional<std::string> name = String(o, "name");
        if (!name) Fail("a bone has no name");
        bone.name = *name;
        // The bone's place in the list, so it has to be taken before the push at the end of the
        // loop.
        bone.index = static_cast<int>(data_->bones.size());
        if (const std::optional<std::string> parent = String(o, "parent")) {
            // The bone itself is not in the list yet, so a parent can only be found among the
            // earlier bones. That gives the parents-first order in which world transforms are
            // worked out, and it rules out cycles and a bone that is its own parent.
            bone.parent = data_->BoneIndex(*parent);
            if (bone.parent < 0) Fail("parent bone not found: " + *parent);
        } else if (!data_->bones.empty()) {
            Fail("bone \"" + bone.name + "\" has no parent, but only the first bone may be a root");
        }
        bone.length = Number(o, "length", 0.0f) * scale_;
        bone.x = Number(o, "x", 0.0f) * scale_;
        bone.y = Number(o, "y", 0.0f) * scale_;
        bone.rotation = Number(o, "rotation", 0.0f);
        bone.scaleX = Number(o, "scaleX", 1.0f);
        bone.scaleY = Number(o, "scaleY", 1.0f);
        bone.shearX = Number(o, "shearX", 0.0f);
        bone.shearY = Number(o, "shearY", 0.0f);
        // The bone is read like the others; the flag only leaves a note.
        if (Bool(o, "skin", false)) Note("bones bound to skins (always shown)");
        // "inherit" wins over "transform", and the two flags further down count only when neither
        // key is there.
        std::optional<std::string> inherit = String(o, "inherit");
        if (!inherit) inherit = String(o, "transform");
        if (inherit) {
            bone.inherit = ParseInherit(*inherit);
        } else {
            // The oldest 3.x documents say it with two flags.
            const bool rotation = Bool(o, "inheritRotation", true);
            const bool scale = Bool(o, "inheritScale", true);
            // With both flags off only the parent's movement of the origin is left; with both on,
            // the Normal from BoneData stays.
            if (!rotation && !scale) {
                bone.inherit = Inherit::OnlyTranslation;
            } else if (!rotation) {
                bone.inherit = Inherit::NoRotationOrReflection;
            } else if (!scale) {
                bone.inherit = Inherit::NoScale;
            }
        }
        data_->bones.push_back(std::move(bone));
    }
}

void Reader::ReadIk(const JsonObject& root) {
    const JsonValue::List* constraints = List(root, "ik");
    if (constraints == nullptr) return;
    for (const JsonValue& value : *constraints) {
        const JsonObject& o = AsObject(value, "an IK constraint");
        IkConstraintData ik;
        ik.name = String(o, "name").value_or("");
        const float order = Number(o, "order", 0.0f);
        // The bound keeps the conversion to int defined; an order of a million or more, either
        // way, counts as 0.
        ik.order = std::fabs(order) < 1e6f ? static_cast<int>(order) : 0;
        if (const JsonValue::List* bones = List(o, "bones")) {
            for (const JsonValue& bone : *bones) {
                const std::string* name = bone.AsString();
                // An element that is not text gets the same -1 as an unknown name, so both end in
                // the one error below.
                const int index = name != nullptr ? data_->BoneIndex(*name) : -1;
                if (index < 0) Fail("IK bone not found in constraint \"" + ik.name + "\"");
                ik.bones.push_back(index);
            }
        }
        if (ik.bones.empty() || ik.bones.size() > 2) Fail("IK constraint \"" + ik.name + "\" needs one or two bones");
        // A two-bone chain needs a joint, so the bones must be parent and child, in that order.
        // This also catches the same bone given twice, as no bone is its own parent.
        if (ik.bones.size() == 2 && data_->bones[static_cast<size_t>(ik.bones[1])].parent != ik.bones[0]) {
            Fail("IK constraint \"" + ik.name + "\": the second bone is not a child of the first");
        }
        const std::optional<std::string> target = String(o, "target");
        ik.target = target ? data_->BoneIndex(*target) : -1;
        if (ik.target < 0) Fail("IK target not found in constraint \"" + ik.name + "\"");
        // Clamped on reading, unlike the mixes of transform and path constraints, which are stored
        // as given.
        ik.mix = std::clamp(Number(o, "mix", 1.0f), 0.0f, 1.0f);
        ik.bendPositive = Bool(o, "bendPositive", true);
        if (Bool(o, "skin", false)) Note("constraints bound to skins (always applied)");
        // These values are not kept; the constraint is stored with its mix and bend direction
        // alone.
        if (o.Contains("softness") || o.Contains("stretch") || o.Contains("compress")) {
            Note("IK softness, stretch and compress");
        }
        data_->ikConstraints.push_back(std::move(ik));
    }
    // The stable sort keeps constraints of equal order as the document lists them. Timelines and
    // the skeleton's IkStates refer to a constraint by its position in this list, so it must not
    // be reordered once the animations are read. The transform and path lists follow the same
    // rule.
    std::stable_sort(data_->ikConstraints.begin(), data_->ikConstraints.end(),
                     [](const IkConstraintData& a, const IkConstraintData& b) { return a.order < b.order; });
}

void Reader::ReadSlots(const JsonObject& root) {
    const JsonValue::List* slots = List(root, "slots");
    if (slots == nullptr) return;
    for (const JsonValue& value : *slots) {
        const JsonObject& o = AsObject(value, "a slot");
        SlotData slot;
        const std::optional<std::string> name = String(o, "name");
        const std::optional<std::string> bone = String(o, "bone");
        if (!name || !bone) Fail("a slot needs a name and a bone");
        slot.name = *name;
        // The slots' order in the document is also the setup order that the offsets in
        // ReadDrawOrder count from.
        slot.index = static_cast<int>(data_->slots.size());
        slot.bone = data_->BoneIndex(*bone);
        if (slot.bone < 0) Fail("slot bone not found: " + *bone);
        slot.color = ColorOf(o, "color", Platform::Color::White());
        if (const std::optional<std::string> dark = String(o, "dark")) {
            Platform::Color c = ParseColor(*dark);
            // The tint makes no use of this alpha, so one given in eight digits is replaced by a
            // fixed value.
            c.a = 1.0f;
            slot.dark = c;
        }
        // Kept as a name and not resolved: the skins are not read yet, and the name may give
        // another attachment in each skin.
        slot.attachment = String(o, "attachment");
        if (const std::optional<std::string> blend = String(o, "blend")) slot.blend = ParseBlend(*blend);
        data_->slots.push_back(std::move(slot));
    }
}

// A fraction is cut off, so 2.7 is order 2, and a value too large for a sensible order counts as
// 0.
int Reader::ReadOrder(const JsonObject& o) {
    const float order = Number(o, "order", 0.0f);
    return std::fabs(order) < 1e6f ? static_cast<int>(order) : 0;
}

// Gives indices in document order, which for a path constraint is the order the bones lie along
// the path. A bone named twice keeps its first place only, so one constraint does not list it
// twice. On return there is at least one bone.
std::vector<int> Reader::ReadBoneList(const JsonObject& o, const std::string& what) {
    std::vector<int> bones;
    if (const JsonValue::List* list = List(o, "bones")) {
        for (const JsonValue& bone : *list) {
            const std::string* name = bone.AsString();
            const int index = name != nullptr ? data_->BoneIndex(*name) : -1;
            if (index < 0) Fail("bone not found in " + what);
            if (std::find(bones.begin(), bones.end(), index) == bones.end()) bones.push_back(index);
        }
    }
    if (bones.empty()) Fail(what + " constrains no bone");
    return bones;
}

void Reader::ReadTransformConstraints(const JsonObject& root) {
    const JsonValue::List* constraints = List(root, "transform");
    if (constraints == nullptr) return;
    const bool v4 = data_->majorVersion >= 4;
    for (const JsonValue& value : *constraints) {
        const JsonObject& o = AsObject(value, "a transform constraint");
        TransformConstraintData c;
        c.name = String(o, "name").value_or("");
        const std::string what = "transform constraint \"" + c.name + "\"";
        c.order = ReadOrder(o);
        c.bones = ReadBoneList(o, what);
        const std::optional<std::string> target = String(o, "target");
        c.target = target ? data_->BoneIndex(*target) : -1;
        if (c.target < 0) Fail("target bone not found in " + what);
        // A target among the constrained bones would move with the result of its own constraint.
        if (std::find(c.bones.begin(), c.bones.end(), c.target) != c.bones.end())
            Fail(what + " constrains its own target");
        c.local = Bool(o, "local", false);
        c.relative = Bool(o, "relative", false);
        c.offsetRotation = Number(o, "rotation", 0.0f);
        c.offsetX = Number(o, "x", 0.0f) * scale_;
        c.offsetY = Number(o, "y", 0.0f) * scale_;
        // The scale offsets default to 0, not to the 1 of a bone's scale: they are added to the
        // target's scale, and 0 adds nothing.
        c.offsetScaleX = Number(o, "scaleX", 0.0f);
        c.offsetScaleY = Number(o, "scaleY", 0.0f);
        c.offsetShearY = Number(o, "shearY", 0.0f);
        // Version 4 has a mix per axis, with y falling back to whatever x came to: "mixX" 0.5
        // alone gives 0.5 for both. Version 3 has one translateMix and one scaleMix, each setting
        // both axes.
        if (v4) {
            c.mix.rotate = Number(o, "mixRotate", 1.0f);
            c.mix.x = Number(o, "mixX", 1.0f);
            c.mix.y = Number(o, "mixY", c.mix.x);
            c.mix.scaleX = Number(o, "mixScaleX", 1.0f);
            c.mix.scaleY = Number(o, "mixScaleY", c.mix.scaleX);
            c.mix.shearY = Number(o, "mixShearY", 1.0f);
        } else {
            c.mix.rotate = Number(o, "rotateMix", 1.0f);
            c.mix.x = c.mix.y = Number(o, "translateMix", 1.0f);
            c.mix.scaleX = c.mix.scaleY = Number(o, "scaleMix", 1.0f);
            c.mix.shearY = Number(o, "shearMix", 1.0f);
        }
        if (Bool(o, "skin", false)) Note("constraints bound to skins (always applied)");
        data_->transformConstraints.push_back(std::move(c));
    }
    std::stable_sort(
        data_->transformConstraints.begin(), data_->transformConstraints.end(),
        [](const TransformConstraintData& a, const TransformConstraintData& b) { return a.order < b.order; });
}

void Reader::ReadPathConstraints(const JsonObject& root) {
    const JsonValue::List* constraints = List(root, "path");
    if (constraints == nullptr) return;
    const bool v4 = data_->majorVersion >= 4;
    for (const JsonValue& value : *constraints) {
        const JsonObject& o = AsObject(value, "a path constraint");
        PathConstraintData c;
        c.name = String(o, "name").value_or("");
        const std::string what = "path constraint \"" + c.name + "\"";
        c.order = ReadOrder(o);
        c.bones = ReadBoneList(o, what);
        const std::optional<std::string> target = String(o, "target");
        // The target is a slot, not a bone as in the other two kinds, because the path is the
        // attachment that slot shows. This is why the slots must be read first.
        c.target = target ? data_->SlotIndex(*target) : -1;
        if (c.target < 0) Fail("target slot not found in " + what);
        static constexpr std::pair<std::string_view, PathPositionMode> kPositions[] = {
            {"percent", PathPositionMode::Percent}, {"fixed", PathPositionMode::Fixed}};
        static constexpr std::pair<std::string_view, PathSpacingMode> kSpacings[] = {
            {"length", PathSpacingMode::Length},
            {"fixed", PathSpacingMode::Fixed},
            {"percent", PathSpacingMode::Percent},
            {"proportional", PathSpacingMode::Proportional}};
        static constexpr std::pair<std::string_view, PathRotateMode> kRotates[] = {
            {"tangent", PathRotateMode::Tangent},
            {"chain", PathRotateMode::Chain},
            {"chainScale", PathRotateMode::ChainScale}};
        c.positionMode = Mode(o, "positionMode", kPositions, what);
        c.spacingMode = Mode(o, "spacingMode", kSpacings, what);
        c.rotateMode = Mode(o, "rotateMode", kRotates, what);
        c.offsetRotation = Number(o, "rotation", 0.0f);
        // A Fixed position is a distance along the path and is scaled; a Percent one is a fraction
        // and is not. With a scale of 0.5, 100 becomes 50, but 0.25 stays 0.25. positionMode must
        // be set before this line.
        c.setup.position = Number(o, "position", 0.0f) * (c.positionMode == PathPositionMode::Fixed ? scale_ : 1.0f);
        const bool spacingIsLength =
            c.spacingMode == PathSpacingMode::Length || c.spacingMode == PathSpacingMode::Fixed;
        // Spacing is a distance in the Length and Fixed modes and a fraction in the other two.
        // ReadPathTimelines makes the same choice for its keys; if the two differed, an animated
        // constraint would use other units than its setup pose.
        c.setup.spacing = Number(o, "spacing", 0.0f) * (spacingIsLength ? scale_ : 1.0f);
        if (v4) {
            c.setup.mixRotate = Number(o, "mixRotate", 1.0f);
            c.setup.mixX = Number(o, "mixX", 1.0f);
            c.setup.mixY = Number(o, "mixY", c.setup.mixX);
        } else {
            c.setup.mixRotate = Number(o, "rotateMix", 1.0f);
            c.setup.mixX = c.setup.mixY = Number(o, "translateMix", 1.0f);
        }
        if (Bool(o, "skin", false)) Note("constraints bound to skins (always applied)");
        data_->pathConstraints.push_back(std::move(c));
    }
    std::stable_sort(data_->pathConstraints.begin(), data_->pathConstraints.end(),
                     [](const PathConstraintData& a, const PathConstraintData& b) { return a.order < b.order; });
}

void Reader::ReadSkins(const JsonObject& root) {
    const JsonValue* skins = root.Find("skins");
    if (skins == nullptr || skins->IsNull()) return;
    // Two layouts are read: a list of objects with a "name" and "attachments", or an object keyed
    // by skin name whose values hold the slots directly.
    if (const JsonValue::List* list = skins->AsList()) {
        for (const JsonValue& value : *list) {
            const JsonObject& o = AsObject(value, "a skin");
            const std::optional<std::string> name = String(o, "name");
            if (!name) Fail("a skin has no name");
            // A skin without attachments is still added, empty, so it can be found by name.
            // Static, so the object outlives the reference passed to ReadSkin.
            static const JsonObject kEmpty;
            const JsonObject* attachments = Object(o, "attachments");
            ReadSkin(*name, attachments != nullptr ? *attachments : kEmpty);
        }
    } else if (const JsonObject* object = skins->AsObject()) {
        for (const auto& [name, value] : *object) ReadSkin(name, AsObject(value, "skin \"" + name + "\""));
    } else {
        Fail("\"skins\" is neither a list nor an object");
    }
    // After all skins, because a linked mesh may name a parent in a skin that comes later, or in
    // the very skin being read.
    ResolveLinkedMeshes();
    data_->defaultSkin = data_->FindSkin("default");
}

void Reader::ReadSkin(std::string name, const JsonObject& slots) {
    // FindSkin gives the first match, so a second skin of the same name could never be reached.
    if (data_->FindSkin(name) != nullptr) Fail("skin named twice: " + name);
    auto skin = std::make_unique<Skin>(name);
    for (const auto& [slotName, attachments] : slots) {
        const int slot = data_->SlotIndex(slotName);
        if (slot < 0) Fail("skin slot not found: " + slotName);
        for (const auto& [key, value] : AsObject(attachments, "the attachments of slot \"" + slotName + "\"")) {
            std::shared_ptr<Attachment> attachment =
                ReadAttachment(AsObject(value, "attachment \"" + key + "\""), key, slot, name);
            // Stored under the key, which is what Skin::Find compares; the attachment's own name
            // may differ from it.
            skin->Add(slot, key, std::move(attachment));
        }
    }
    data_->skins.push_back(std::move(skin));
}

// Null means there is no atlas at all; with an atlas, an unknown region throws. SetRegion and
// SetMeshUVs take null to mean that no page is known and use plain 0..1 coordinates.
const AtlasRegion* Reader::FindRegion(const std::string& path) const {
    if (!atlas_) return nullptr;
    const AtlasRegion* region = atlas_->FindRegion(path);
    if (region == nullptr) {
        Fail("region not found in atlas" + (atlas_->name.empty() ? std::string() : " " + atlas_->name) + ": " + path);
    }
    return region;
}

// Builds the attachment of one key in a slot. The type picks the branch, "region" when absent,
// after the older mesh spellings have been mapped to the current ones. A linked mesh comes back
// without geometry, which ResolveLinkedMeshes fills in later.
std::shared_ptr<Attachment> Reader::ReadAttachment(const JsonObject& o, const std::string& key, int slot,
                                                   const std::string& skin) {
    // The defaults form a chain: the name falls back to the key, and the path to the name. An
    // attachment under the key "arm" with neither of them is called "arm" and looks for the atlas
    // region "arm".
    const std::string name = String(o, "name").value_or(key);
    std::string type = String(o, "type").value_or("region");
    // Names of the oldest 3.x documents.
    if (type == "skinnedmesh" || type == "weightedmesh") type = "mesh";
    if (type == "weightedlinkedmesh") type = "linkedmesh";
    if (o.Contains("sequence")) Note("sequence attachments (the first picture is shown)");
    if (type == "region") {
        auto region = std::make_shared<RegionAttachment>();
        region->name = name;
        region->path = String(o, "path").value_or(name);
        region->x = Number(o, "x", 0.0f) * scale_;
        region->y = Number(o, "y", 0.0f) * scale_;
        region->rotation = Number(o, "rotation", 0.0f);
        region->scaleX = Number(o, "scaleX", 1.0f);
        region->scaleY = Number(o, "scaleY", 1.0f);
        region->width = Number(o, "width", 32.0f) * scale_;
        region->height = Number(o, "height", 32.0f) * scale_;
        region->color = ColorOf(o, "color", Platform::Color::White());
        // Reads the path, position, rotation, scale and size set above, so it has to come after
        // them.
        SetRegion(*region);
        return region;
    }
    if (type == "mesh" || type == "linkedmesh") {
        auto mesh = std::make_shared<MeshAttachment>();
        mesh->name = name;
        mesh->path = String(o, "path").value_or(name);
        mesh->color = ColorOf(o, "color", Platform::Color::White());
        mesh->width = Number(o, "width", 0.0f) * scale_;
        mesh->height = Number(o, "height", 0.0f) * scale_;
        if (type == "linkedmesh") {
            LinkedMesh link;
            link.mesh = mesh;
            link.skin = String(o, "skin").value_or("default");
            link.slot = slot;
            const std::optional<std::string> parent = String(o, "parent");
            if (!parent) Fail("linked mesh \"" + name + "\" in skin \"" + skin + "\" names no parent");
            link.parent = *parent;
            // The key differs by major version; without it the mesh follows its parent's deform.
            link.inheritTimelines = Bool(o, data_->majorVersion >= 4 ? "timelines" : "deform", true);
            linked_.push_back(std::move(link));
            return mesh;
        }
        mesh->regionUVs = Floats(o, "uvs");
        if (mesh->regionUVs.size() % 2 != 0) Fail("mesh \"" + name + "\" has an odd number of texture coordinates");
        // Triangle corners are stored in 16 bits, so a mesh may have 65535 vertices at most, the
        // largest index then being 65534.
        if (mesh->regionUVs.size() / 2 > std::numeric_limits<std::uint16_t>::max())
            Fail("mesh \"" + name + "\" has too many vertices");
        // The vertex count follows from the texture coordinates: 8 numbers are 4 vertices.
        // ReadVertices needs it to tell the plain form from the weighted one.
        ReadVertices(o, *mesh, static_cast<int>(mesh->regionUVs.size() / 2));
        for (float t : Floats(o, "triangles")) {
            // Tested while still a float: the narrowing below would turn 2.5 into 2 without a
            // word, and is undefined for values 16 bits cannot hold.
            if (t < 0.0f || t >= static_cast<float>(mesh->vertexCount) || t != std::floor(t)) {
                Fail("mesh \"" + name + "\" has a triangle corner outside its vertices");
            }
            mesh->triangles.push_back(static_cast<std::uint16_t>(t));
        }
        if (mesh->triangles.size() % 3 != 0) Fail("mesh \"" + name + "\" has an incomplete triangle");
        const float hull = Number(o, "hull", 0.0f);
        // The document counts hull vertices, hullLength their floats: a hull of 4 is stored as 8.
        // A count that does not fit the mesh means no hull, not an error.
        mesh->hullLength =
            hull > 0.0f && hull <= static_cast<float>(mesh->vertexCount) ? static_cast<int>(hull) * 2 : 0;
        SetMeshUVs(*mesh, FindRegion(mesh->path));
        return mesh;
    }
    // The polygons and the path: a vertex count and the vertices.
    auto readCount = [&](VertexAttachment& attachment) {
        // Set before ReadVertices, whose error messages use it.
        attachment.name = name;
        const float count = Number(o, "vertexCount", 0.0f);
        // Leaves whole numbers from 0 to 65535, which convert to int without loss.
        if (count < 0.0f || count != std::floor(count) ||
            count > static_cast<float>(std::numeric_limits<std::uint16_t>::max())) {
            Fail(type + " \"" + name + "\" has a bad vertex count");
        }
        ReadVertices(o, attachment, static_cast<int>(count));
    };
    if (type == "clipping") {
        auto clip = std::make_shared<ClippingAttachment>();
        readCount(*clip);
        if (const std::optional<std::string> end = String(o, "end")) {
            clip->endSlot = data_->SlotIndex(*end);
            // An unknown name fails and does not leave -1 behind, which would stretch the clipping
            // to the end of the drawing order.
            if (clip->endSlot < 0) Fail("clipping end slot not found: " + *end);
        }
        return clip;
    }
    if (type == "path") {
        auto path = std::make_shared<PathAttachment>();
        readCount(*path);
        // Each point of the path brings its two handles, so 4 points are 12 vertices.
        if (path->vertexCount % 3 != 0) Fail("path \"" + name + "\" has a vertex count that is no multiple of 3");
        path->closed = Bool(o, "closed", false);
        path->constantSpeed = Bool(o, "constantSpeed", true);
        path->lengths = Floats(o, "lengths");
        // These are distances along the curves, so they have to be scaled together with the
        // vertices.
        for (float& length : path->lengths) length *= scale_;
        return path;
    }
    if (type == "boundingbox") {
        auto box = std::make_shared<BoundingBoxAttachment>();
        readCount(*box);
        return box;
    }
    if (type == "point") return std::make_shared<OtherAttachment>(AttachmentType::Point);
    Fail("unknown attachment type \"" + type + "\"");
}

void Reader::ReadVertices(const JsonObject& o, VertexAttachment& mesh, int vertexCount) {
    mesh.vertexCount = vertexCount;
    const std::vector<float> vertices = Floats(o, "vertices");
    const size_t count = static_cast<size_t>(vertexCount);
    // The size alone tells the forms apart. Weighted data takes at least five numbers per vertex,
    // a bone count and one entry of four, so it cannot come to two per vertex. With a count of 0,
    // an empty list takes this branch.
    if (vertices.size() == count * 2) {
        mesh.weighted = false;
        mesh.vertices = vertices;
        for (float& v : mesh.vertices) v *= scale_;
        return;
    }
    // Per vertex: the number of bones, then (bone index, x, y, weight) for each.
    mesh.weighted = true;
    // The read position. A vertex moves it on by 1 + 4n, so one held by two bones takes 9 numbers.
    size_t i = 0;
    for (size_t vertex = 0; vertex < count; ++vertex) {
        if (i >= vertices.size())
            Fail("mesh \"" + mesh.name + "\" has fewer weighted vertices than texture coordinates");
        const float n = vertices[i++];
        // The comparison with the whole size comes before the cast, so a huge n never reaches it.
        // The last test makes sure that all n entries are present, which lets the loop below read
        // up to vertices[i + 3] without checks of its own.
        if (n < 1.0f || n != std::floor(n) || n > static_cast<float>(vertices.size()) ||
            i + static_cast<size_t>(n) * 4 > vertices.size()) {
            Fail("mesh \"" + mesh.name + "\" has a malformed weighted vertex");
        }
        mesh.boneCounts.push_back(static_cast<int>(n));
        for (int k = 0; k < static_cast<int>(n); ++k) {
            const float bone = vertices[i];
            // A whole index into the bone list, which is complete by now, so the upper bound is
            // final.
            if (bone < 0.0f || bone >= static_cast<float>(data_->bones.size()) || bone != std::floor(bone)) {
                Fail("mesh \"" + mesh.name + "\" weights a bone that does not exist");
            }
            mesh.bones.push_back(static_cast<int>(bone));
            // x and y lie in that bone's space and are scaled; the weight is a share and is not.
            // DeformLength relies on three floats per entry.
            mesh.weights.push_back(vertices[i + 1] * scale_);
            mesh.weights.push_back(vertices[i + 2] * scale_);
            mesh.weights.push_back(vertices[i + 3]);
            i += 4;
        }
    }
    // Leftover numbers mean that count and data disagree, so the runs read above would not belong
    // to the vertices they were given to.
    if (i != vertices.size()) Fail("mesh \"" + mesh.name + "\" has more weighted vertices than texture coordinates");
}

// Copies each waiting mesh's geometry from its parent, in the order the links were read. The mesh
// keeps its own path and colour, and its size where one was given. Since the lists are copied,
// each mesh has its geometry to itself afterwards.
void Reader::ResolveLinkedMeshes() {
    for (LinkedMesh& link : linked_) {
        const Skin* skin = data_->FindSkin(link.skin);
        if (skin == nullptr) Fail("linked mesh skin not found: " + link.skin);
        // The parent is looked up in the linked mesh's own slot, in the skin the link names. The
        // type test is what makes the static_cast below valid.
        const Attachment* parent = skin->Find(link.slot, link.parent);
        if (parent == nullptr || parent->type != AttachmentType::Mesh)
            Fail("linked mesh parent not found: " + link.parent);
        const auto* source = static_cast<const MeshAttachment*>(parent);
        if (source->vertexCount == 0 && !source->regionUVs.empty()) Fail("linked mesh parent is itself unresolved");
        MeshAttachment& mesh = *link.mesh;
        mesh.vertexCount = source->vertexCount;
        mesh.weighted = source->weighted;
        mesh.vertices = source->vertices;
        mesh.boneCounts = source->boneCounts;
        mesh.bones = source->bones;
        mesh.weights = source->weights;
        mesh.regionUVs = source->regionUVs;
        mesh.triangles = source->triangles;
        mesh.hullLength = source->hullLength;
        // Zero stands for a size the document left out. The source's size already includes the
        // scale, so it is taken as it is.
        if (mesh.width == 0.0f) mesh.width = source->width;
        if (mesh.height == 0.0f) mesh.height = source->height;
        // Taking the source's timelineSource, and not the source, follows a chain of links to its
        // head: if a second mesh follows a first, a third one linked to the second after it was
        // resolved points to the first. Without inheriting, the mesh points to itself.
        mesh.timelineSource = link.inheritTimelines ? source->timelineSource : &mesh;
        // The parent's coordinates over the picture are mapped through this mesh's own region, so
        // one shape can show different pictures.
        SetMeshUVs(mesh, FindRegion(mesh.path));
    }
    linked_.clear();
}

// Works out the four corners and their texture coordinates once, on reading. A rectangle of the
// full size around the attachment's origin is cut down to the part the atlas kept, then turned and
// moved into bone space.
void Reader::SetRegion(RegionAttachment& r) const {
    const AtlasRegion* region = FindRegion(r.path);
    // The packed picture within the original rectangle, in the attachment's units.
    float left = -r.width / 2.0f * r.scaleX;
    float bottom = -r.height / 2.0f * r.scaleY;
    // The rectangle is centred on the origin, so the far sides mirror the near ones.
    float right = -left;
    float top = -bottom;
    if (region != nullptr && region->originalWidth > 0 && region->originalHeight > 0) {
        // Units per picture pixel. A picture 50 pixels wide shown at width 100 has 2 units per
        // pixel; with 5 pixels stripped on the left and 40 packed, left moves from -50 to -40 and
        // right becomes -40 + 80 = 40. The condition above keeps the division from meeting a zero.
        const float unitX = r.width / static_cast<float>(region->originalWidth) * r.scaleX;
        const float unitY = r.height / static_cast<float>(region->originalHeight) * r.scaleY;
        left += static_cast<float>(region->offsetX) * unitX;
        bottom += static_cast<float>(region->offsetY) * unitY;
        right = left + static_cast<float>(region->width) * unitX;
        top = bottom + static_cast<float>(region->height) * unitY;
    }
    // The turn comes after the trimming, because the offsets are measured along the picture's own
    // axes.
    const float cos = std::cos(r.rotation * kDegreesToRadians);
    const float sin = std::sin(r.rotation * kDegreesToRadians);
    const float local[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int i = 0; i < 4; ++i) {
        const float lx = local[2 * i];
        const float ly = local[2 * i + 1];
        // A counter-clockwise turn, then the shift: at a rotation of 90 degrees the local point
        // (10, 0) lands at (x, y + 10).
        r.corners[static_cast<size_t>(2 * i)] = r.x + lx * cos - ly * sin;
        r.corners[static_cast<size_t>(2 * i + 1)] = r.y + lx * sin + ly * cos;
    }
    // Without an atlas the whole 0..1 square on page 0 is used.
    const float u = region != nullptr ? region->u : 0.0f;
    const float v = region != nullptr ? region->v : 0.0f;
    const float u2 = region != nullptr ? region->u2 : 1.0f;
    const float v2 = region != nullptr ? region->v2 : 1.0f;
    r.page = region != nullptr ? region->page : 0;
    if (region != nullptr && region->Rotated()) {
        // The corner order is that of `corners`, with the picture a quarter turn round: the
        // bottom-left corner takes (u2, v2), where an upright picture has (u, v2). This agrees
        // with the turn in SetMeshUVs.
        r.uvs = {u2, v2, u, v2, u, v, u2, v};
    } else {
        r.uvs = {u, v2, u, v, u2, v, u2, v2};
    }
}

// Converts coordinates over the untrimmed picture into coordinates on the atlas page. regionUVs
// stay unchanged, so that a linked mesh can map them again through another region.
void Reader::SetMeshUVs(MeshAttachment& mesh, const AtlasRegion* region) const {
    // Gives uvs its size for the loop below, and is already the result when there is no atlas or
    // the page has no size to divide by.
    mesh.uvs = mesh.regionUVs;
    if (region == nullptr) return;
    mesh.page = region->page;
    const AtlasPage& page = atlas_->pages[static_cast<size_t>(region->page)];
    if (page.width <= 0 || page.height <= 0) return;
    const float pw = static_cast<float>(page.width);
    const float ph = static_cast<float>(page.height);
    const float ow = static_cast<float>(region->originalWidth);
    const float oh = static_cast<float>(region->originalHeight);
    // Whitespace stripped above the packed picture.
    const float stripTop = oh - static_cast<float>(region->height) - static_cast<float>(region->offsetY);
    for (size_t i = 0; i + 1 < mesh.uvs.size(); i += 2) {
        // The point in the packed picture, pixels from its top-left.
        const float px = mesh.regionUVs[i] * ow - static_cast<float>(region->offsetX);
        const float py = mesh.regionUVs[i + 1] * oh - stripTop;
        float fx = px;
        float fy = py;
        if (region->Rotated()) {
            // Stored a quarter turn counter-clockwise: the picture's top runs down the
            // footprint's left side.
            fx = py;
            // `width` is that of the upright picture, which is the footprint's height here: in a
            // picture 40 wide, a point 10 from the left lies 40 - 10 = 30 down the footprint.
            fy = static_cast<float>(region->width) - px;
        }
        // The footprint's place on the page plus the point's place inside it, over the page size:
        // 100 + 20 on a page 512 wide is about 0.234.
        mesh.uvs[i] = (static_cast<float>(region->x) + fx) / pw;
        mesh.uvs[i + 1] = (static_cast<float>(region->y) + fy) / ph;
    }
}

// ---- animations ----

void Reader::ReadCurve(const JsonObject& key, CurveFrames& frames, int frame, float factor) {
    const JsonValue* curve = key.Find("curve");
    // The last key has no segment after it, so its curve is ignored, and reading frame + 1 below
    // depends on that. For the same reason a caller must have added all the keys before it reads
    // the first curve.
    if (curve == nullptr || curve->IsNull() || frame + 1 >= frames.FrameCount()) return;
    if (const std::string* text = curve->AsString()) {
        // Any other text leaves the segment as AddFrame made it.
        if (*text == "stepped") frames.SetStepped(frame);
        return;
    }
    const float t0 = frames.Time(frame);
    const float t1 = frames.Time(frame + 1);
    const int values = frames.ValueCount();
    if (data_->majorVersion >= 4) {
        const JsonValue::List* list = curve->AsList();
        if (list == nullptr) Fail("a curve is neither \"stepped\" nor a list");
        std::vector<float> c;
        for (const JsonValue& v : *list) c.push_back(static_cast<float>(v.AsNumber().value_or(0.0)));
        // Version 4 has four numbers per value, two handles of time and value. The times are
        // absolute; the value parts are in the key's unit and take the same factor as the keys. A
        // translate curve has 8 numbers, with those for y starting at index 4. Values the list
        // does not reach get no curve, and surplus numbers are ignored.
        for (int i = 0; i < values && static_cast<size_t>(4 * i + 3) < c.size(); ++i) {
            const size_t at = static_cast<size_t>(4 * i);
            frames.SetBezier(frame, i, c[at], c[at + 1] * factor, c[at + 2], c[at + 3] * factor);
        }
        return;
    }
    // Older documents: one curve for every value, control points normalised to the segment.
    float cx1 = 0.0f;
    float cy1 = 0.0f;
    float cx2 = 1.0f;
    float cy2 = 1.0f;
    if (const JsonValue::List* list = curve->AsList()) {
        if (list->size() < 4) Fail("a curve list has fewer than four values");
        cx1 = static_cast<float>((*list)[0].AsNumber().value_or(0.0));
        cy1 = static_cast<float>((*list)[1].AsNumber().value_or(0.0));
        cx2 = static_cast<float>((*list)[2].AsNumber().value_or(1.0));
        cy2 = static_cast<float>((*list)[3].AsNumber().value_or(1.0));
    } else if (const std::optional<double> n = curve->AsNumber()) {
        // In this form "curve" is the first control number itself, and the other three stand
        // beside it in the key as c2 to c4.
        cx1 = static_cast<float>(*n);
        cy1 = Number(key, "c2", 0.0f);
        cx2 = Number(key, "c3", 1.0f);
        cy2 = Number(key, "c4", 1.0f);
    } else {
        Fail("a curve is neither \"stepped\" nor bezier control points");
    }
    for (int i = 0; i < values; ++i) {
        // The key values already include the factor, so it is not applied again. For times 1 and
        // 3, values 10 and 20 and controls 0.25, 0, 0.75, 1, the handles are (1.5, 10) and (2.5,
        // 20).
        const float v0 = frames.KeyValue(frame, i);
        const float v1 = frames.KeyValue(frame + 1, i);
        frames.SetBezier(frame, i, t0 + cx1 * (t1 - t0), v0 + cy1 * (v1 - v0), t0 + cx2 * (t1 - t0),
                         v0 + cy2 * (v1 - v0));
    }
}

void Reader::ReadCurveKeys(const JsonValue::List& keys, CurveFrames& frames, const std::vector<std::string_view>& names,
                           float fallback, float factor) {
    // Room for four values, so `names` may hold no more than that.
    float values[4] = {};
    for (const JsonValue& value : keys) {
        const JsonObject& key = AsObject(value, "a key");
        // The fallback is multiplied as well, so a fallback other than 0 makes sense only together
        // with a factor of 1, as the scale, IK mix and single-axis scale timelines pass it.
        for (size_t i = 0; i < names.size(); ++i) values[i] = Number(key, names[i], fallback) * factor;
        frames.AddFrame(Number(key, "time", 0.0f), values);
    }
    // A second pass, since a curve needs the time and value of the key after it. AsObject cannot
    // give null here, as the first pass failed on anything but an object.
    for (size_t i = 0; i < keys.size(); ++i) ReadCurve(*keys[i].AsObject(), frames, static_cast<int>(i), factor);
}

void Reader::ReadBoneTimelines(const JsonObject& bones, std::vector<std::unique_ptr<Timeline>>& out) {
    for (const auto& [boneName, timelines] : bones) {
        const int bone = data_->BoneIndex(boneName);
        if (bone < 0) Fail("animated bone not found: " + boneName);
        for (const auto& [type, keysValue] : AsObject(timelines, "the timelines of bone \"" + boneName + "\"")) {
            const JsonValue::List* keys = keysValue.AsList();
            if (keys == nullptr) Fail("bone timeline \"" + type + "\" is not a list");
            std::unique_ptr<BoneTimeline> timeline;
            if (type == "rotate") {
                timeline = std::make_unique<BoneTimeline>(bone, BoneProperty::Rotate);
                // The angle is "value" in newer documents, "angle" in older ones.
                bool hasAngle = false;
                bool hasValue = false;
                for (const JsonValue& k : *keys) {
                    if (const JsonObject* o = k.AsObject()) {
                        hasAngle = hasAngle || o->Contains("angle");
                        hasValue = hasValue || o->Contains("value");
                    }
                }
                // Chosen once for the whole timeline: "angle" only if some key has it and none has
                // "value". The first key alone could not decide this, because a key may leave its
                // angle out, which reads as 0.
                const bool angle = hasAngle && !hasValue;
                ReadCurveKeys(*keys, timeline->Frames(), {angle ? "angle" : "value"}, 0.0f, 1.0f);
            } else if (type == "translate") {
                timeline = std::make_unique<BoneTimeline>(bone, BoneProperty::X, BoneProperty::Y);
                ReadCurveKeys(*keys, timeline->Frames(), {"x", "y"}, 0.0f, scale_);
            } else if (type == "scale") {
                timeline = std::make_unique<BoneTimeline>(bone, BoneProperty::ScaleX, BoneProperty::ScaleY);
                // An axis missing from a scale key counts as 1, whereas for the other kinds it
                // counts as 0.
                ReadCurveKeys(*keys, timeline->Frames(), {"x", "y"}, 1.0f, 1.0f);
            } else if (type == "shear") {
                timeline = std::make_unique<BoneTimeline>(bone, BoneProperty::ShearX, BoneProperty::ShearY);
                ReadCurveKeys(*keys, timeline->Frames(), {"x", "y"}, 0.0f, 1.0f);
            } else {
                // Describes the timelines that move one property; `length` marks those that are
                // distances and take the scale.
                struct Single {
                    std::string_view name;
                    BoneProperty property;
                    float fallback;
                    bool length;
                };
                static constexpr Single kSingles[] = {
                    {"translatex", BoneProperty::X, 0.0f, true},   {"translatey", BoneProperty::Y, 0.0f, true},
                    {"scalex", BoneProperty::ScaleX, 1.0f, false}, {"scaley", BoneProperty::ScaleY, 1.0f, false},
                    {"shearx", BoneProperty::ShearX, 0.0f, false}, {"sheary", BoneProperty::ShearY, 0.0f, false},
                };
                // The names differ from one another, so at most one entry matches. When none does,
                // the timeline stays null, and the kind is noted and passed over without failing
                // the document.
                for (const Single& single : kSingles) {
                    if (type != single.name) continue;
                    timeline = std::make_unique<BoneTimeline>(bone, single.property);
                    ReadCurveKeys(*keys, timeline->Frames(), {"value"}, single.fallback, single.length ? scale_ : 1.0f);
                }
                if (!timeline) {
                    Note("bone timeline \"" + type + "\"");
                    continue;
                }
            }
            out.push_back(std::move(timeline));
        }
    }
}

void Reader::ReadSlotTimelines(const JsonObject& slots, std::vector<std::unique_ptr<Timeline>>& out) {
    for (const auto& [slotName, timelines] : slots) {
        const int slot = data_->SlotIndex(slotName);
        if (slot < 0) Fail("animated slot not found: " + slotName);
        for (const auto& [type, keysValue] : AsObject(timelines, "the timelines of slot \"" + slotName + "\"")) {
            const JsonValue::List* keys = keysValue.AsList();
            if (keys == nullptr) Fail("slot timeline \"" + type + "\" is not a list");
            if (type == "attachment") {
                auto timeline = std::make_unique<AttachmentTimeline>(slot);
                for (const JsonValue& k : *keys) {
                    const JsonObject& key = AsObject(k, "a key");
                    // A key without a name is stored with nullopt, which keeps it apart from a key
                    // that names an attachment.
                    timeline->AddFrame(Number(key, "time", 0.0f), String(key, "name"));
                }
                out.push_back(std::move(timeline));
                continue;
            }
            // Several spellings lead to the same channels. An unknown kind is left before a
            // timeline is made for it.
            ColorTimeline::Channels channels;
            if (type == "color" || type == "rgba") {
                channels = ColorTimeline::Channels::Rgba;
            } else if (type == "rgb") {
                channels = ColorTimeline::Channels::Rgb;
            } else if (type == "alpha") {
                channels = ColorTimeline::Channels::Alpha;
            } else if (type == "twoColor" || type == "rgba2") {
                channels = ColorTimeline::Channels::Rgba2;
            } else if (type == "rgb2") {
                channels = ColorTimeline::Channels::Rgb2;
            } else {
                Note("slot timeline \"" + type + "\"");
                continue;
            }
            auto timeline = std::make_unique<ColorTimeline>(slot, channels);
            CurveFrames& frames = timeline->Frames();
            for (const JsonValue& k : *keys) {
                const JsonObject& key = AsObject(k, "a key");
                // Seven at most, for Rgba2: red, green, blue, alpha, then the dark red, green and
                // blue. Curves are numbered in this order too, so the values must not change
                // places.
                float values[7];
                int count = 0;
                if (channels == ColorTimeline::Channels::Alpha) {
                    values[count++] = Number(key, "value", 1.0f);
                } else {
                    const bool two =
                        channels == ColorTimeline::Channels::Rgba2 || channels == ColorTimeline::Channels::Rgb2;
                    const Platform::Color c = ColorOf(key, two ? "light" : "color", Platform::Color::White());
                    values[count++] = c.r;
                    values[count++] = c.g;
                    values[count++] = c.b;
                    // With Rgb2 the dark red must land in values[3], so the alpha is left out;
                    // with Rgba2 the dark red lands in values[4].
                    if (channels != ColorTimeline::Channels::Rgb2) values[count++] = c.a;
                    if (two) {
                        const Platform::Color d = ColorOf(key, "dark", Platform::Color{0.0f, 0.0f, 0.0f, 1.0f});
                        values[count++] = d.r;
                        values[count++] = d.g;
                        values[count++] = d.b;
                    }
                }
                frames.AddFrame(Number(key, "time", 0.0f), values);
            }
            // Colours are not scaled, so the curves keep the default factor of 1.
            for (size_t i = 0; i < keys->size(); ++i) ReadCurve(*(*keys)[i].AsObject(), frames, static_cast<int>(i));
            out.push_back(std::move(timeline));
        }
    }
}

// Reads vertex offsets, keyed by skin, slot and attachment. `nested` says whether the keys stand
// directly under the attachment or one level lower, under their kind. The linked meshes must be
// resolved before, since until then their DeformLength is 0 and no offset would fit.
void Reader::ReadDeform(const JsonObject& skins, bool nested, std::vector<std::unique_ptr<Timeline>>& out) {
    for (const auto& [skinName, slotsValue] : skins) {
        const Skin* skin = data_->FindSkin(skinName);
        if (skin == nullptr) Fail("deformed skin not found: " + skinName);
        for (const auto& [slotName, attachmentsValue] : AsObject(slotsValue, "deform slots")) {
            const int slot = data_->SlotIndex(slotName);
            if (slot < 0) Fail("deformed slot not found: " + slotName);
            for (const auto& [attachmentName, value] : AsObject(attachmentsValue, "deform attachments")) {
                const JsonValue::List* keys = nullptr;
                if (nested) {
                    // {"deform": [...]} under the attachment; other kinds (sequences) are named.
                    const JsonObject& kinds = AsObject(value, "attachment timelines");
                    for (const auto& [kind, unused] : kinds) {
                        if (kind != "deform") Note("attachment timeline \"" + kind + "\"");
                    }
                    keys = List(kinds, "deform");
                    if (keys == nullptr) continue;
                } else {
                    keys = value.AsList();
                    if (keys == nullptr) Fail("deform keys are not a list");
                }
                // Looked up in the named skin alone, with no falling back to the default skin.
                // Regions and points have no vertices to move, so they count as not found.
                const VertexAttachment* mesh = AsVertexAttachment(skin->Find(slot, attachmentName));
                if (mesh == nullptr) Fail("deformed attachment not found: " + attachmentName);
                const size_t length = mesh->DeformLength();
                auto timeline = std::make_unique<DeformTimeline>(slot, mesh);
                for (const JsonValue& k : *keys) {
                    const JsonObject& key = AsObject(k, "a key");
                    // A key lists one run of offsets, and all others are 0. With a length of 8, an
                    // "offset" of 2 and four numbers given, offsets[2] to offsets[5] are set.
                    std::vector<float> offsets(length, 0.0f);
                    const std::vector<float> given = Floats(key, "vertices");
                    const float start = Number(key, "offset", 0.0f);
                    // The start is held against the length before the cast, so the cast stays in
                    // range and the sum in the last test cannot wrap round.
                    if (start < 0.0f || start != std::floor(start) || start > static_cast<float>(length) ||
                        static_cast<size_t>(start) + given.size() > length) {
                        Fail("deform key of \"" + attachmentName + "\" runs past its vertices");
                    }
                    for (size_t i = 0; i < given.size(); ++i)
                        offsets[static_cast<size_t>(start) + i] = given[i] * scale_;
                    timeline->AddFrame(Number(key, "time", 0.0f), std::move(offsets));
                }
                // One curve serves the whole list of offsets. It runs from 0 to 1 and not between
                // two values, so its value parts take no scale. The last key has no segment after
                // it and is left out.
                for (size_t i = 0; i + 1 < keys->size(); ++i) {
                    const JsonObject& key = *(*keys)[i].AsObject();
                    const JsonValue* curve = key.Find("curve");
                    if (curve == nullptr || curve->IsNull()) continue;
                    const int frame = static_cast<int>(i);
                    if (const std::string* text = curve->AsString()) {
                        if (*text == "stepped") timeline->SetStepped(frame);
                        continue;
                    }
                    const float t0 = Number(key, "time", 0.0f);
                    const float t1 = Number(*(*keys)[i + 1].AsObject(), "time", 0.0f);
                    // The straight line from (0, 0) to (1, 1); a short list replaces only its
                    // first numbers.
                    float c[4] = {0.0f, 0.0f, 1.0f, 1.0f};
                    if (const JsonValue::List* list = curve->AsList()) {
                        for (size_t j = 0; j < 4 && j < list->size(); ++j)
                            c[j] = static_cast<float>((*list)[j].AsNumber().value_or(0.0));
                    } else if (const std::optional<double> n = curve->AsNumber()) {
                        c[0] = static_cast<float>(*n);
                        c[1] = Number(key, "c2", 0.0f);
                        c[2] = Number(key, "c3", 1.0f);
                        c[3] = Number(key, "c4", 1.0f);
                    }
                    // Version 4 gives the handle times as absolute times, version 3 as fractions
                    // of the segment: 0.25 between times 1 and 3 is 1.5.
                    if (data_->majorVersion >= 4) {
                        timeline->SetBezier(frame, c[0], c[1], c[2], c[3]);
                    } else {
                        timeline->SetBezier(frame, t0 + c[0] * (t1 - t0), c[1], t0 + c[2] * (t1 - t0), c[3]);
                    }
                }
                out.push_back(std::move(timeline));
            }
        }
    }
}

// Turns each key's list of moved slots into a full order, a permutation of the slot indices, so
// that the timeline needs no offsets later.
void Reader::ReadDrawOrder(const JsonValue::List& keys, std::vector<std::unique_ptr<Timeline>>& out) {
    const int slotCount = static_cast<int>(data_->slots.size());
    auto timeline = std::make_unique<DrawOrderTimeline>();
    for (const JsonValue& k : keys) {
        const JsonObject& key = AsObject(k, "a draw order key");
        const JsonValue::List* offsets = List(key, "offsets");
        // Such a key has no order of its own, so nullopt is stored and not a written-out list.
        if (offsets == nullptr) {
            timeline->AddFrame(Number(key, "time", 0.0f), std::nullopt);
            continue;
        }
        // Each listed slot moves `offset` places from its setup place; the others keep their
        // order in the places left.
        std::vector<int> order(static_cast<size_t>(slotCount), -1);
        // For example, with four slots and slot 2 moved by -2: slots 0 and 1 go to `rest`, place 2
        // - 2 = 0 gets slot 2, and slot 3 goes to `rest`. The free places 1, 2 and 3 then take 0,
        // 1 and 3, which gives 2, 0, 1, 3.
        std::vector<int> rest;
        int next = 0;
        for (const JsonValue& entry : *offsets) {
            const JsonObject& o = AsObject(entry, "a draw order offset");
            const std::optional<std::string> slotName = String(o, "slot");
            const int slot = slotName ? data_->SlotIndex(*slotName) : -1;
            if (slot < 0) Fail("draw order slot not found: " + slotName.value_or(""));
            // The walk passes each slot once, so the entries must ascend by slot. A slot listed
            // twice fails here too, because `next` has already moved past it.
            if (slot < next) Fail("draw order offsets are not in slot order");
            while (next < slot) rest.push_back(next++);
            const float offset = Number(o, "offset", 0.0f);
            // Tested as a float, so that the cast below stays in range. An offset too large
            // becomes place -1 and fails together with places that lie outside or are already
            // taken.
            const bool inRange = std::fabs(offset) <= static_cast<float>(slotCount);
            const int place = inRange ? slot + static_cast<int>(offset) : -1;
            if (place < 0 || place >= slotCount || order[static_cast<size_t>(place)] != -1) {
                Fail("draw order offset of slot \"" + *slotName + "\" leaves the slots");
            }
            // `next` equals `slot` at this point, so this places the slot and steps past it.
            order[static_cast<size_t>(place)] = next++;
        }
        while (next < slotCount) rest.push_back(next++);
        size_t r = 0;
        for (int& place : order) {
            // Each moved slot took one place and each other slot went to `rest`, so `rest` holds
            // exactly as many slots as there are gaps, and r cannot run past its end.
            if (place == -1) place = rest[r++];
        }
        timeline->AddFrame(Number(key, "time", 0.0f), std::move(order));
    }
    out.push_back(std::move(timeline));
}

void Reader::ReadIkTimelines(const JsonObject& constraints, std::vector<std::unique_ptr<Timeline>>& out) {
    for (const auto& [name, keysValue] : constraints) {
        int index = -1;
        // Finds the position in the sorted list. The loop does not stop at a match, so of several
        // constraints with one name the last is animated.
        for (size_t i = 0; i < data_->ikConstraints.size(); ++i) {
            if (data_->ikConstraints[i].name == name) index = static_cast<int>(i);
        }
        if (index < 0) Fail("animated IK constraint not found: " + name);
        const JsonValue::List* keys = keysValue.AsList();
        if (keys == nullptr) Fail("IK timeline \"" + name + "\" is not a list");
        auto timeline = std::make_unique<IkTimeline>(index);
        ReadCurveKeys(*keys, timeline->Frames(), {"mix"}, 1.0f, 1.0f);
        // The bend direction is either one or the other and has no curve, so it is kept beside the
        // frames, one per key in the same order. ReadCurveKeys has checked that each key is an
        // object, which allows the dereference.
        for (const JsonValue& k : *keys) timeline->AddBend(Bool(*k.AsObject(), "bendPositive", true));
        out.push_back(std::move(timeline));
    }
}

void Reader::ReadTransformTimelines(const JsonObject& constraints, std::vector<std::unique_ptr<Timeline>>& out) {
    const bool v4 = data_->majorVersion >= 4;
    for (const auto& [name, keysValue] : constraints) {
        int index = -1;
        for (size_t i = 0; i < data_->transformConstraints.size(); ++i) {
            if (data_->transformConstraints[i].name == name) index = static_cast<int>(i);
        }
        if (index < 0) Fail("animated transform constraint not found: " + name);
        const JsonValue::List* keys = keysValue.AsList();
        if (keys == nullptr) Fail("transform timeline \"" + name + "\" is not a list");
        auto timeline = std::make_unique<ConstraintTimeline>(ConstraintTimeline::Property::TransformMix, index);
        CurveFrames& frames = timeline->Frames();
        for (const JsonValue& k : *keys) {
            const JsonObject& key = AsObject(k, "a key");
            float values[6];
            // The values follow the field order of TransformMix. ReadCurveKeys does not fit here,
            // because a missing y mix falls back to the same key's x mix and not to a constant.
            if (v4) {
                values[0] = Number(key, "mixRotate", 1.0f);
                values[1] = Number(key, "mixX", 1.0f);
                values[2] = Number(key, "mixY", values[1]);
                values[3] = Number(key, "mixScaleX", 1.0f);
                values[4] = Number(key, "mixScaleY", values[3]);
                values[5] = Number(key, "mixShearY", 1.0f);
            } else {
                values[0] = Number(key, "rotateMix", 1.0f);
                values[1] = values[2] = Number(key, "translateMix", 1.0f);
                values[3] = values[4] = Number(key, "scaleMix", 1.0f);
                values[5] = Number(key, "shearMix", 1.0f);
            }
            frames.AddFrame(Number(key, "time", 0.0f), values);
        }
        for (size_t i = 0; i < keys->size(); ++i) ReadCurve(*(*keys)[i].AsObject(), frames, static_cast<int>(i));
        out.push_back(std::move(timeline));
    }
}

void Reader::ReadPathTimelines(const JsonObject& constraints, std::vector<std::unique_ptr<Timeline>>& out) {
    const bool v4 = data_->majorVersion >= 4;
    for (const auto& [name, kindsValue] : constraints) {
        int index = -1;
        for (size_t i = 0; i < data_->pathConstraints.size(); ++i) {
            if (data_->pathConstraints[i].name == name) index = static_cast<int>(i);
        }
        if (index < 0) Fail("animated path constraint not found: " + name);
        // Its modes decide below whether the keyed values are distances.
        const PathConstraintData& c = data_->pathConstraints[static_cast<size_t>(index)];
        for (const auto& [kind, keysValue] :
             AsObject(kindsValue, "the timelines of path constraint \"" + name + "\"")) {
            const JsonValue::List* keys = keysValue.AsList();
            if (keys == nullptr) Fail("path timeline \"" + kind + "\" is not a list");
            if (kind == "position" || kind == "spacing") {
                const bool position = kind == "position";
                const bool length =
                    position ? c.positionMode == PathPositionMode::Fixed
                             : c.spacingMode == PathSpacingMode::Length || c.spacingMode == PathSpacingMode::Fixed;
                auto timeline = std::make_unique<ConstraintTimeline>(
                    position ? ConstraintTimeline::Property::PathPosition : ConstraintTimeline::Property::PathSpacing,
                    index);
                // Version 4 calls the number "value", version 3 names it after the timeline.
                // Distances are scaled by the rule ReadPathConstraints uses for the setup values.
                ReadCurveKeys(*keys, timeline->Frames(), {v4 ? "value" : std::string_view(kind)}, 0.0f,
                              length ? scale_ : 1.0f);
                out.push_back(std::move(timeline));
            } else if (kind == "mix") {
                auto timeline = std::make_unique<ConstraintTimeline>(ConstraintTimeline::Property::PathMix, index);
                CurveFrames& frames = timeline->Frames();
                for (const JsonValue& k : *keys) {
                    const JsonObject& key = AsObject(k, "a key");
                    float values[3];
                    if (v4) {
                        values[0] = Number(key, "mixRotate", 1.0f);
                        values[1] = Number(key, "mixX", 1.0f);
                        values[2] = Number(key, "mixY", values[1]);
                    } else {
                        values[0] = Number(key, "rotateMix", 1.0f);
                        values[1] = values[2] = Number(key, "translateMix", 1.0f);
                    }
                    frames.AddFrame(Number(key, "time", 0.0f), values);
                }
                for (size_t i = 0; i < keys->size(); ++i)
                    ReadCurve(*(*keys)[i].AsObject(), frames, static_cast<int>(i));
                out.push_back(std::move(timeline));
            } else {
                Note("path constraint timeline \"" + kind + "\"");
            }
        }
    }
}

// Gathers the timelines of one animation, kind by kind, and hands them over together. Names become
// indices here, so whatever an animation refers to must already be in data_; a name that is not
// found fails the whole document.
void Reader::ReadAnimation(const std::string& name, const JsonObject& o) {
    std::vector<std::unique_ptr<Timeline>> timelines;
    if (const JsonObject* ik = Object(o, "ik")) ReadIkTimelines(*ik, timelines);
    if (const JsonObject* transform = Object(o, "transform")) ReadTransformTimelines(*transform, timelines);
    // "path" in 4.x documents, "paths" in 3.x ones.
    if (const JsonObject* path = Object(o, "path")) ReadPathTimelines(*path, timelines);
    if (const JsonObject* paths = Object(o, "paths")) ReadPathTimelines(*paths, timelines);
    if (o.Contains("physics")) Note("physics timelines");
    if (const JsonObject* bones = Object(o, "bones")) ReadBoneTimelines(*bones, timelines);
    if (const JsonObject* slots = Object(o, "slots")) ReadSlotTimelines(*slots, timelines);
    // Two layouts of the same offsets: "deform" has the keys directly under the attachment,
    // "attachments" has them under a further "deform" key.
    if (const JsonObject* deform = Object(o, "deform")) ReadDeform(*deform, false, timelines);
    if (const JsonObject* attachments = Object(o, "attachments")) ReadDeform(*attachments, true, timelines);
    const JsonValue::List* drawOrder = List(o, "drawOrder");
    // The lower-case spelling is tried only when the first key is absent or null.
    if (drawOrder == nullptr) drawOrder = List(o, "draworder");
    if (drawOrder != nullptr) ReadDrawOrder(*drawOrder, timelines);
    data_->animations.push_back(std::make_unique<Animation>(name, std::move(timelines)));
}

}  // namespace

// The border between exceptions and results. Problems in the document are thrown as SpineError and
// end here as a failed result with the same message; other exceptions, such as running out of
// memory, pass through to the caller.
Common::Result<std::shared_ptr<SkeletonData>> SkeletonJson::Read(std::string_view json,
                                                                 std::shared_ptr<const Atlas> atlas, float scale) {
    try {
        // A new Reader for each call, so two reads share no document state and a failed one leaves
        // nothing behind.
        Reader reader(std::move(atlas), scale);
        return reader.Read(json);
    } catch (const SpineError& e) {
        return Common::Fail(e.what());
    }
}

}  // namespace Taleweave::Player::Spine
