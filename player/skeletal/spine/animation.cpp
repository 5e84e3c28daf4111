/*
 * Holds the keys of an animation and applies them to a skeleton at a time and a weight. A timeline
 * finds the last key at or before the time, samples towards the next one, and moves the live value
 * by (target - base) * weight, where the base is a pose kept by PoseBase::Capture. Because each
 * change is measured from the same base, animations blended from it add up whatever their order:
 * weights 0.25 and 0.75 give a weighted average. Attachments, draw order and the IK bend direction
 * can't be blended and are switched outright. Capture must therefore run before Apply, on the same
 * skeleton.
 */
#include "player/skeletal/spine/animation.h"

#include <algorithm>
#include <cmath>

#include "player/skeletal/spine/skeleton.h"
#include "player/skeletal/spine/spine_error.h"

namespace Taleweave::Player::Spine {

namespace {

// `degrees` turned into the range -180..180.
float ShortestTurn(float degrees) { return degrees - 360.0f * std::floor(degrees / 360.0f + 0.5f); }

// Gives -1 before the first key or without keys, which callers take as nothing to apply. Of keys
// at equal times the last wins: times 0, 1, 1, 2 searched at 1 give index 2.
int SearchTimes(const std::vector<float>& times, float time) {
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(it - times.begin()) - 1;
}

float LastTime(const std::vector<float>& times) { return times.empty() ? 0.0f : times.back(); }

// Appends a key of a discrete timeline; keys must come in time order.
template <class T>
void AppendKey(std::vector<float>& times, std::vector<T>& values, float time, T value) {
    // Tested first because NaN compares false with everything and would slip through the order
    // test below. Equal times are allowed.
    if (!std::isfinite(time)) throw SpineError("a key time is not a finite number");
    if (!times.empty() && time < times.back()) throw SpineError("keys out of time order");
    times.push_back(time);
    values.push_back(std::move(value));
}

}  // namespace

// ---- PoseBase ----

void PoseBase::Capture(const Skeleton& skeleton) {
    const std::vector<Bone>& source = skeleton.Bones();
    // Resizing and assigning keep the buffers already held, so capturing again into the same
    // PoseBase seldom allocates.
    bones.resize(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        bones[i] = source[i];
    }
    const std::vector<Slot>& slots = skeleton.Slots();
    colors.resize(slots.size());
    darks.resize(slots.size());
    deforms.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        colors[i] = slots[i].color;
        darks[i] = slots[i].dark;
        deforms[i].assign(slots[i].deform.begin(), slots[i].deform.end());
    }
    const std::vector<IkState>& ik = skeleton.IkStates();
    ikMixes.resize(ik.size());
    // Only the mix is kept, since the bend direction is switched and needs no origin.
    for (size_t i = 0; i < ik.size(); ++i) ikMixes[i] = ik[i].mix;
    transformMixes.assign(skeleton.TransformMixes().begin(), skeleton.TransformMixes().end());
    paths.assign(skeleton.PathStates().begin(), skeleton.PathStates().end());
}

// ---- CurveFrames ----

void CurveFrames::AddFrame(float time, const float* values) {
    if (!std::isfinite(time)) throw SpineError("a key time is not a finite number");
    if (!times_.empty() && time < times_.back()) throw SpineError("keys out of time order");
    times_.push_back(time);
    // The caller's array must hold valueCount_ numbers. Values and curves grow together, so frame
    // * valueCount_ + value indexes both; a key is linear until told otherwise.
    for (int i = 0; i < valueCount_; ++i) {
        values_.push_back(values[i]);
        curves_.push_back(KLinear);
    }
}

// Every value of the key holds until the next key. A frame out of range is ignored.
void CurveFrames::SetStepped(int frame) {
    if (frame < 0 || frame >= FrameCount()) return;
    for (int i = 0; i < valueCount_; ++i) curves_[static_cast<size_t>(frame * valueCount_ + i)] = KStepped;
}

void CurveFrames::SetBezier(int frame, int value, float cx1, float cy1, float cx2, float cy2) {
    // The segment ends at the next key, so that key must already be added; a call for the last key
    // does nothing.
    if (frame < 0 || frame + 1 >= FrameCount() || value < 0 || value >= valueCount_) return;
    const float t0 = Time(frame);
    const float t1 = Time(frame + 1);
    const float v0 = KeyValue(frame, value);
    const float v1 = KeyValue(frame + 1, value);
    // Control times outside the segment would make the curve run back in time.
    cx1 = std::clamp(cx1, t0, t1);
    cx2 = std::clamp(cx2, t0, t1);
    // Taken before the points are pushed, so it is the number of the block about to be written:
    // with two curves stored, the new one is 2. The search for the curve in Sample relies on
    // blocks of equal size.
    curves_[static_cast<size_t>(frame * valueCount_ + value)] =
        static_cast<std::int32_t>(bezier_.size() / (2 * kBezierSamples));
    // Starts at 1 because s = 0 is the key itself, from which Sample sets out; the last sample, s
    // = 1, is the next key.
    for (int k = 1; k <= kBezierSamples; ++k) {
        const float s = static_cast<float>(k) / static_cast<float>(kBezierSamples);
        const float r = 1.0f - s;
        const float w0 = r * r * r;
        const float w1 = 3.0f * r * r * s;
        const float w2 = 3.0f * r * s * s;
        const float w3 = s * s * s;
        bezier_.push_back(w0 * t0 + w1 * cx1 + w2 * cx2 + w3 * t1);
        bezier_.push_back(w0 * v0 + w1 * cy1 + w2 * cy2 + w3 * v1);
    }
}

int CurveFrames::Search(float time) const { return SearchTimes(times_, time); }

// The frame must come from Search and not be -1. Past the last key its value holds.
float CurveFrames::Sample(int frame, int value, float time) const {
    const float v0 = KeyValue(frame, value);
    if (frame + 1 >= FrameCount()) return v0;
    const std::int32_t curve = curves_[static_cast<size_t>(frame * valueCount_ + value)];
    if (curve == KStepped) return v0;
    const float t0 = Time(frame);
    const float t1 = Time(frame + 1);
    const float v1 = KeyValue(frame + 1, value);
    if (curve == KLinear) {
        // Two keys at one time make a jump, and the division below would be by zero.
        if (t1 <= t0) return v1;
        return v0 + (v1 - v0) * ((time - t0) / (t1 - t0));
    }
    const float* points = bezier_.data() + static_cast<size_t>(curve) * 2 * kBezierSamples;
    float px = t0;
    float py = v0;
    for (int k = 0; k < kBezierSamples; ++k) {
        const float x = points[2 * k];
        const float y = points[2 * k + 1];
        // Interpolates on the first piece that reaches the time: between (0.2, 10) and (0.4, 30),
        // time 0.25 gives 15. A piece without width returns its end and avoids dividing by zero.
        if (x >= time) {
            if (x <= px) return y;
            return py + (y - py) * ((time - px) / (x - px));
        }
        px = x;
        py = y;
    }
    // Reached when rounding leaves the last sample just short of the time.
    return v1;
}

// ---- BoneTimeline ----

BoneTimeline::BoneTimeline(int bone, BoneProperty first) : bone_(bone), properties_{first, first}, frames_(1) {}

BoneTimeline::BoneTimeline(int bone, BoneProperty first, BoneProperty second)
    : bone_(bone), properties_{first, second}, frames_(2) {}

float BoneTimeline::Duration() const { return frames_.Duration(); }

// The bone index isn't checked here, so it must be valid for both the skeleton and the base.
void BoneTimeline::Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const {
    const int frame = frames_.Search(time);
    if (frame < 0 || weight <= 0.0f) return;
    Bone& bone = skeleton.Bones()[static_cast<size_t>(bone_)];
    const BoneData& setup = *bone.data;
    const BoneLocal& from = base.bones[static_cast<size_t>(bone_)];
    for (int i = 0; i < frames_.ValueCount(); ++i) {
        const float v = frames_.Sample(frame, i, time);
        switch (properties_[i]) {
            case BoneProperty::Rotate: {
                // Keys are relative to the setup pose. In a partial blend the bone takes the short
                // way round: a delta of 270 becomes -90, so weight 0.5 turns it by -45. At full
                // weight the delta is kept whole, so keyed turns beyond 180 degrees arrive
                // exactly.
                const float delta = setup.rotation + v - from.rotation;
                bone.rotation += (weight < 1.0f ? ShortestTurn(delta) : delta) * weight;
                break;
            }
            // Position and shear keys add to the setup value, while scale keys multiply it: setup
            // scale 2 with key 1.5 aims at 3.
            case BoneProperty::X: bone.x += (setup.x + v - from.x) * weight; break;
            case BoneProperty::Y: bone.y += (setup.y + v - from.y) * weight; break;
            case BoneProperty::ScaleX: bone.scaleX += (setup.scaleX * v - from.scaleX) * weight; break;
            case BoneProperty::ScaleY: bone.scaleY += (setup.scaleY * v - from.scaleY) * weight; break;
            case BoneProperty::ShearX: bone.shearX += (setup.shearX + v - from.shearX) * weight; break;
            case BoneProperty::ShearY: bone.shearY += (setup.shearY + v - from.shearY) * weight; break;
        }
    }
}

// ---- ColorTimeline ----

namespace {

// Each count must equal the length of the matching channel list in ColorTimeline::Apply, which is
// indexed up to it.
int ColorValueCount(ColorTimeline::Channels channels) {
    switch (channels) {
        case ColorTimeline::Channels::Rgba: return 4;
        case ColorTimeline::Channels::Rgb: return 3;
        case ColorTimeline::Channels::Alpha: return 1;
        case ColorTimeline::Channels::Rgba2: return 7;
        case ColorTimeline::Channels::Rgb2: return 6;
    }
    return 1;
}

}  // namespace

ColorTimeline::ColorTimeline(int slot, Channels channels)
    : slot_(slot), channels_(channels), frames_(ColorValueCount(channels)) {}

float ColorTimeline::Duration() const { return frames_.Duration(); }

void ColorTimeline::Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const {
    const int frame = frames_.Search(time);
    if (frame < 0 || weight <= 0.0f) return;
    Slot& slot = skeleton.Slots()[static_cast<size_t>(slot_)];
    const Platform::Color& from = base.colors[static_cast<size_t>(slot_)];
    const Platform::Color& darkFrom = base.darks[static_cast<size_t>(slot_)];
    // The channels the values key, in order: 0..3 light red, green, blue, alpha; 4..6 dark.
    static constexpr int kRgba[] = {0, 1, 2, 3};
    static constexpr int kRgb[] = {0, 1, 2};
    static constexpr int kAlpha[] = {3};
    static constexpr int kRgba2[] = {0, 1, 2, 3, 4, 5, 6};
    // Skips 3, the light alpha, so the fourth keyed value goes to dark red.
    static constexpr int kRgb2[] = {0, 1, 2, 4, 5, 6};
    const int* targets = kRgba;
    switch (channels_) {
        case Channels::Rgba: targets = kRgba; break;
        case Channels::Rgb: targets = kRgb; break;
        case Channels::Alpha: targets = kAlpha; break;
        case Channels::Rgba2: targets = kRgba2; break;
        case Channels::Rgb2: targets = kRgb2; break;
    }
    // Live channels and their origins share one numbering, that of the lists above; a change to
    // one array must be made in all.
    float* channels[7] = {&slot.color.r, &slot.color.g, &slot.color.b, &slot.color.a,
                          &slot.dark.r,  &slot.dark.g,  &slot.dark.b};
    const float origins[7] = {from.r, from.g, from.b, from.a, darkFrom.r, darkFrom.g, darkFrom.b};
    const bool hasDark = slot.data->dark.has_value();
    for (int i = 0; i < frames_.ValueCount(); ++i) {
        const int target = targets[i];
        // A slot whose data has no dark colour keeps its dark channels untouched, even when the
        // timeline keys them.
        if (target >= 4 && !hasDark) continue;
        const float v = frames_.Sample(frame, i, time);
        *channels[target] += (v - origins[target]) * weight;
    }
}

// ---- AttachmentTimeline ----

void AttachmentTimeline::AddFrame(float time, std::optional<std::string> name) {
    // An absent name is a key too: it empties the slot.
    AppendKey(times_, names_, time, std::move(name));
}

float AttachmentTimeline::Duration() const { return LastTime(times_); }

void AttachmentTimeline::Apply(Skeleton& skeleton, float time, float weight, const PoseBase&) const {
    const int frame = SearchTimes(times_, time);
    // Any weight above zero switches the attachment completely, so the last timeline applied to a
    // slot decides.
    if (frame < 0 || weight <= 0.0f) return;
    Slot& slot = skeleton.Slots()[static_cast<size_t>(slot_)];
    const std::optional<std::string>& name = names_[static_cast<size_t>(frame)];
    const Attachment* attachment = name ? skeleton.GetAttachment(slot_, *name) : nullptr;
    // The offsets belong to the vertices of the old attachment and would bend the new one wrongly.
    // Setting the same attachment again keeps them.
    if (attachment != slot.attachment) slot.deform.clear();
    slot.attachment = attachment;
}

// ---- DeformTimeline ----

void DeformTimeline::AddFrame(float time, std::vector<float> offsets) {
    // The curve keys the position of the offsets in their list, not the offsets, so one curve can
    // time a whole vertex list.
    const float index = static_cast<float>(offsets_.size());
    curve_.AddFrame(time, &index);
    offsets_.push_back(std::move(offsets));
}

void DeformTimeline::SetBezier(int frame, float cx1, float cy1, float cx2, float cy2) {
    const float key = static_cast<float>(frame);
    // The control values are fractions of the way to the next key. Key values rise by one per
    // frame, so frame 3 with cy1 = 0.25 becomes 3.25, between 3 and 4.
    curve_.SetBezier(frame, 0, cx1, key + cy1, cx2, key + cy2);
}

float DeformTimeline::Duration() const { return curve_.Duration(); }

void DeformTimeline::Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const {
    const int frame = curve_.Search(time);
    if (frame < 0 || weight <= 0.0f) return;
    Slot& slot = skeleton.Slots()[static_cast<size_t>(slot_)];
    const VertexAttachment* vertices = AsVertexAttachment(slot.attachment);
    // The offsets fit only the attachment they were keyed for, or one that names it as its
    // timelineSource; with anything else in the slot, nothing is applied.
    if (vertices == nullptr || vertices->timelineSource != attachment_) return;
    const size_t length = vertices->DeformLength();
    const std::vector<float>& from = base.deforms[static_cast<size_t>(slot_)];
    // After a change of attachment the captured offsets can have another length; the origin is
    // then taken as zero.
    const bool hasFrom = from.size() == length;
    // Starts the live offsets from the same origin that is subtracted below, so that full weight
    // lands on the target.
    if (slot.deform.size() != length) {
        if (hasFrom) {
            slot.deform.assign(from.begin(), from.end());
        } else {
            slot.deform.assign(length, 0.0f);
        }
    }
    const std::vector<float>& a = offsets_[static_cast<size_t>(frame)];
    const bool last = frame + 1 >= curve_.FrameCount();
    // Sampling gives a position such as 3.4, and subtracting frame 3 leaves 0.4 of the way to the
    // next list. On the last key both lists are the same one.
    const float fraction = last ? 0.0f : curve_.Sample(frame, 0, time) - static_cast<float>(frame);
    const std::vector<float>& b = last ? a : offsets_[static_cast<size_t>(frame + 1)];
    for (size_t i = 0; i < length; ++i) {
        // A key's list may be shorter than the attachment needs; the rest counts as no offset.
        const float va = i < a.size() ? a[i] : 0.0f;
        const float vb = i < b.size() ? b[i] : 0.0f;
        const float target = va + (vb - va) * fraction;
        slot.deform[i] += (target - (hasFrom ? from[i] : 0.0f)) * weight;
    }
}

// ---- IkTimeline ----

void IkTimeline::Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const {
    const int frame = frames_.Search(time);
    if (frame < 0 || weight <= 0.0f) return;
    IkState& state = skeleton.IkStates()[static_cast<size_t>(constraint_)];
    state.mix += (frames_.Sample(frame, 0, time) - base.ikMixes[static_cast<size_t>(constraint_)]) * weight;
    // A direction has no halfway, so it changes only from half weight up, and only if the key has
    // one.
    if (weight >= 0.5f && static_cast<size_t>(frame) < bends_.size())
        state.bendPositive = bends_[static_cast<size_t>(frame)];
}

// ---- ConstraintTimeline ----

namespace {

// Must agree with the number of pointers Apply fills for the property, since the final loop there
// dereferences that many.
int ConstraintValueCount(ConstraintTimeline::Property property) {
    switch (property) {
        case ConstraintTimeline::Property::TransformMix: return 6;
        case ConstraintTimeline::Property::PathPosition:
        case ConstraintTimeline::Property::PathSpacing: return 1;
        case ConstraintTimeline::Property::PathMix: return 3;
    }
    return 1;
}

}  // namespace

ConstraintTimeline::ConstraintTimeline(Property property, int constraint)
    : property_(property), constraint_(constraint), frames_(ConstraintValueCount(property)) {}

void ConstraintTimeline::Apply(Skeleton& skeleton, float time, float weight, const PoseBase& base) const {
    const int frame = frames_.Search(time);
    if (frame < 0 || weight <= 0.0f) return;
    const size_t index = static_cast<size_t>(constraint_);
    // Pairs each live value with its origin, in the order in which the keys store them. Entries
    // beyond the property's value count stay null and aren't read.
    float* values[6] = {};
    const float* origins[6] = {};
    if (property_ == Property::TransformMix) {
        TransformMix& mix = skeleton.TransformMixes()[index];
        const TransformMix& from = base.transformMixes[index];
        float* own[6] = {&mix.rotate, &mix.x, &mix.y, &mix.scaleX, &mix.scaleY, &mix.shearY};
        const float* start[6] = {&from.rotate, &from.x, &from.y, &from.scaleX, &from.scaleY, &from.shearY};
        // Only the pointers are copied out of the block's arrays; they lead into the skeleton and
        // the base, so they stay valid after the block.
        std::copy(own, own + 6, values);
        std::copy(start, start + 6, origins);
    } else {
        PathState& path = skeleton.PathStates()[index];
        const PathState& from = base.paths[index];
        if (property_ == Property::PathPosition) {
            values[0] = &path.position;
            origins[0] = &from.position;
        } else if (property_ == Property::PathSpacing) {
            values[0] = &path.spacing;
            origins[0] = &from.spacing;
        } else {
            float* own[3] = {&path.mixRotate, &path.mixX, &path.mixY};
            const float* start[3] = {&from.mixRotate, &from.mixX, &from.mixY};
            std::copy(own, own + 3, values);
            std::copy(start, start + 3, origins);
        }
    }
    for (int i = 0; i < frames_.ValueCount(); ++i) {
        *values[i] += (frames_.Sample(frame, i, time) - *origins[i]) * weight;
    }
}

// ---- DrawOrderTimeline ----

void DrawOrderTimeline::AddFrame(float time, std::optional<std::vector<int>> order) {
    AppendKey(times_, orders_, time, std::move(order));
}

float DrawOrderTimeline::Duration() const { return LastTime(times_); }

void DrawOrderTimeline::Apply(Skeleton& skeleton, float time, float weight, const PoseBase&) const {
    const int frame = SearchTimes(times_, time);
    if (frame < 0 || weight <= 0.0f) return;
    std::vector<int>& drawOrder = skeleton.DrawOrder();
    const std::optional<std::vector<int>>& order = orders_[static_cast<size_t>(frame)];
    // A key without an order, or one whose length differs from the slot count, restores the setup
    // order 0, 1, 2 and so on.
    if (order && order->size() == drawOrder.size()) {
        std::copy(order->begin(), order->end(), drawOrder.begin());
    } else {
        for (size_t i = 0; i < drawOrder.size(); ++i) drawOrder[i] = static_cast<int>(i);
    }
}

// ---- Animation ----

Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines)
    : name_(std::move(name)), timelines_(std::move(timelines)) {
    // The animation lasts as long as its longest timeline; without timelines duration_ keeps its
    // initial value.
    for (const auto& timeline : timelines_) duration_ = std::max(duration_, timeline->Duration());
}

float Animation::LocalTime(float time, bool loop) const {
    // Also keeps fmod from dividing by zero, which would give NaN.
    if (duration_ <= 0.0f) return 0.0f;
    if (loop) {
        // With duration 2, time 5 maps to 1 and time 2 to 0. fmod keeps the sign, so -0.5 needs
        // the duration added to give 1.5.
        const float t = std::fmod(time, duration_);
        return t < 0.0f ? t + duration_ : t;
    }
    return std::clamp(time, 0.0f, duration_);
}

void Animation::Apply(Skeleton& skeleton, float time, bool loop, float weight, const PoseBase& base,
                      bool discrete) const {
    // One call runs only the timelines whose Discrete() matches the flag, in stored order; the
    // whole animation takes two calls, one with each value.
    const float t = LocalTime(time, loop);
    for (const auto& timeline : timelines_) {
        if (timeline->Discrete() == discrete) timeline->Apply(skeleton, t, weight, base);
    }
}

}  // namespace Taleweave::Player::Spine
