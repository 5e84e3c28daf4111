/*
 * Turns a skeleton's data into a posed armature that can be drawn. Build makes the bones, slots,
 * displays and nested armatures; Advance moves the animation's time, gathers events and poses;
 * Pose poses alone; BuildGeometry reads the result into vertex batches. A pose starts from the
 * setup data and samples the timelines at the state's time: bones first, then IK on their
 * matrices, then slots, then draw order. Bones and slots are linked by pointers into vectors sized
 * once in Build, so these must not be resized later.
 */
#include "player/skeletal/dragonbones/armature.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Taleweave::Player::DragonBones {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
// Lengths below this are no length: a chain that short has no direction to turn to.
constexpr float kTiny = 1e-5f;

// Brings an angle into [-pi, pi), up to rounding. std::fmod keeps the sign of its input, so a
// negative remainder gets a whole turn added: -3pi/2 becomes -pi/2, then 3pi/2, and comes out as
// pi/2.
float NormalizeRadian(float a) {
    a = std::fmod(a + kPi, kTwoPi);
    if (a < 0.0f) a += kTwoPi;
    return a - kPi;
}

// The key that covers `frame`, or -1 without keys. A closing key of no length is never
// reached on its own: at the very end the key before it holds, or tweens all the way to it.
template <class K>
int KeyAt(const std::vector<K>& keys, float frame) {
    if (keys.empty()) return -1;
    // Keys are few; a linear walk from the back is as fast as a search here.
    for (int i = static_cast<int>(keys.size()) - 1; i > 0; --i) {
        const K& key = keys[static_cast<std::size_t>(i)];
        if (frame < static_cast<float>(key.position)) continue;
        // With keys at 0 (length 10) and 10 (length 0), frames 4 and 10 both give key 0. If the
        // second key had length 5, frame 10 would give key 1.
        if (key.duration == 0 && static_cast<std::size_t>(i) + 1 == keys.size()) return i - 1;
        return i;
    }
    return 0;
}

// Where a timeline stands: the key in force, the key it tweens to (-1: it holds) and the
// eased progress between them. A last key with a length tweens on to the first while another
// pass follows; otherwise it holds.
struct Sample {
    int key = -1;
    int next = -1;
    float progress = 0.0f;
};

template <class K>
Sample SampleAt(const std::vector<K>& keys, float frame, bool loopsAgain) {
    Sample s;
    s.key = KeyAt(keys, frame);
    if (s.key < 0) return s;
    const K& key = keys[static_cast<std::size_t>(s.key)];
    // A key without length or tween holds its value; leaving here also keeps the division by the
    // length below away from zero.
    if (key.duration <= 0 || key.tween.kind == Tween::Kind::None) return s;
    if (static_cast<std::size_t>(s.key) + 1 < keys.size()) {
        s.next = s.key + 1;
    } else if (loopsAgain && keys.size() > 1) {
        s.next = 0;
    } else {
        return s;
    }
    // A key at 10 with length 20 stands at 0.25 on frame 15. The clamp covers frames before the
    // first key and past the end of the last.
    const float p =
        std::clamp((frame - static_cast<float>(key.position)) / static_cast<float>(key.duration), 0.0f, 1.0f);
    s.progress = key.tween.Apply(p);
    if (s.progress == 0.0f) s.next = -1;
    return s;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The (x, y) of keys that hold a pair at `frame`; false without keys.
template <class K>
bool SamplePair(const std::vector<K>& keys, float frame, bool loopsAgain, float& x, float& y) {
    const Sample s = SampleAt(keys, frame, loopsAgain);
    if (s.key < 0) return false;
    const K& key = keys[static_cast<std::size_t>(s.key)];
    x = key.x;
    y = key.y;
    if (s.next >= 0) {
        const K& next = keys[static_cast<std::size_t>(s.next)];
        x = Lerp(key.x, next.x, s.progress);
        y = Lerp(key.y, next.y, s.progress);
    }
    return true;
}

ColorTransform LerpColor(const ColorTransform& a, const ColorTransform& b, float t) {
    ColorTransform c;
    c.alphaMultiplier = Lerp(a.alphaMultiplier, b.alphaMultiplier, t);
    c.redMultiplier = Lerp(a.redMultiplier, b.redMultiplier, t);
    c.greenMultiplier = Lerp(a.greenMultiplier, b.greenMultiplier, t);
    c.blueMultiplier = Lerp(a.blueMultiplier, b.blueMultiplier, t);
    c.alphaOffset = Lerp(a.alphaOffset, b.alphaOffset, t);
    c.redOffset = Lerp(a.redOffset, b.redOffset, t);
    c.greenOffset = Lerp(a.greenOffset, b.greenOffset, t);
    c.blueOffset = Lerp(a.blueOffset, b.blueOffset, t);
    return c;
}

// The turn from one key's angle to the next: the short way (clockwise 0); otherwise the
// plain difference turned |clockwise| whole turns in the given direction, one fewer when the
// difference already goes that way.
float RotationDelta(float from, float to, int clockwise) {
    if (clockwise == 0) return NormalizeRadian(to - from);
    const float delta = to - from;
    // From 1 to 0 with clockwise 1 the difference is -1, so a whole turn is added, about 5.28.
    // From 0 to 1 the difference already runs that way and stays 1. Equal angles give no turn with
    // clockwise 1 and one whole turn with clockwise 2.
    int turns = clockwise;
    if (clockwise > 0 && delta >= 0.0f) turns -= 1;
    if (clockwise < 0 && delta <= 0.0f) turns += 1;
    return delta + kTwoPi * static_cast<float>(turns);
}

float Channel(float multiplier, float offset) { return std::clamp(multiplier + offset, 0.0f, 1.0f); }

// The linear part of `m` turned by `angle` (the translation stays).
void TurnMatrix(Matrix& m, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const Matrix o = m;
    m.a = c * o.a - s * o.b;
    m.b = s * o.a + c * o.b;
    m.c = c * o.c - s * o.d;
    m.d = s * o.c + c * o.d;
}

}  // namespace

// ---- bone, slot, state, event ----

void Bone::RefreshGlobal() {
    // Reads the parts back out of the final matrix: rotation is the angle of the x axis (a, b),
    // skew is how far the y axis is turned beyond it, and the scales are the lengths of the axes.
    // The scales are therefore not negative: a flip in x (a = -1, d = 1) comes out as half a turn
    // of rotation with half a turn of skew.
    const Matrix& m = globalMatrix_;
    global_.x = m.tx;
    global_.y = m.ty;
    global_.rotation = std::atan2(m.b, m.a);
    const float yAngle = std::atan2(-m.c, m.d);
    global_.skew = NormalizeRadian(yAngle - global_.rotation);
    global_.scaleX = std::sqrt(m.a * m.a + m.b * m.b);
    global_.scaleY = std::sqrt(m.c * m.c + m.d * m.d);
}

DisplayEntry::DisplayEntry() = default;
DisplayEntry::DisplayEntry(DisplayEntry&&) noexcept = default;
DisplayEntry::~DisplayEntry() = default;

const DisplayEntry* Slot::CurrentDisplay() const {
    // An index outside the list, such as -1, means the slot shows nothing. The pointer leads into
    // displays_ and is dead once ResolveDisplays refills the list.
    if (displayIndex_ < 0 || displayIndex_ >= static_cast<int>(displays_.size())) return nullptr;
    return &displays_[static_cast<std::size_t>(displayIndex_)];
}

Armature* Slot::ChildArmature() const {
    const DisplayEntry* e = CurrentDisplay();
    return e != nullptr ? e->child.get() : nullptr;
}

float AnimationState::CurrentTime() const {
    const double duration = Duration();
    if (duration <= 0.0) return 0.0f;
    // time_ runs on across passes and past the end. With a duration of 2 and 3 plays, 4.5 reads as
    // 0.5, but 6 reads as 2: std::fmod would give 0 there and throw the finished animation back to
    // its first pose.
    if (playTimes_ > 0 && time_ >= duration * playTimes_) return static_cast<float>(duration);
    return static_cast<float>(std::fmod(time_, duration));
}

void AnimationState::SetCurrentTime(float seconds) {
    // Moves the time without reporting events: the next Advance counts from the new time, so keys
    // jumped over here are not reported. Negative and non-finite times become 0.
    time_ = std::isfinite(seconds) ? std::max(0.0, static_cast<double>(seconds)) : 0.0;
}

bool AnimationState::IsCompleted() const {
    // An animation with 0 plays repeats without end and so does not complete; a limited one
    // without length is complete at once.
    return playTimes_ > 0 && time_ >= static_cast<double>(Duration()) * playTimes_;
}

bool AnimationState::LoopsAgain() const {
    if (playTimes_ == 0) return true;
    const double duration = Duration();
    if (duration <= 0.0) return false;
    // With a duration of 2 and 3 plays, time 3 is in pass 1 and another follows. Time 4.5 is in
    // pass 2, the last, so a closing key with a length holds instead of tweening to the first.
    return std::floor(time_ / duration) < static_cast<double>(playTimes_ - 1);
}

const std::string& AnimationEvent::Name() const {
    static const std::string kNone;
    return data != nullptr ? data->name : kNone;
}

void Geometry::Clear() {
    positions.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    batches.clear();
    // Zero bounds are what a caller reads when nothing was drawn; the first point appended
    // replaces them, so the origin is not forced into the box.
    minX = minY = maxX = maxY = 0.0f;
}

// ---- building ----

std::unique_ptr<Armature> Armature::Build(std::shared_ptr<const SkeletonData> skeleton,
                                          std::shared_ptr<const ArmatureData> data, const AtlasList& atlases,
                                          const SkinData* skin) {
    // One scope serves the whole tree: nested builds share its chain and its count, so the limit
    // on nested armatures covers all levels together.
    BuildScope scope;
    return Build(std::move(skeleton), std::move(data), atlases, skin, scope);
}

std::unique_ptr<Armature> Armature::Build(std::shared_ptr<const SkeletonData> skeleton,
                                          std::shared_ptr<const ArmatureData> data, const AtlasList& atlases,
                                          const SkinData* skin, BuildScope& scope) {
    if (!data) return nullptr;
    std::unique_ptr<Armature> a(new Armature());
    a->skeleton_ = std::move(skeleton);
    a->data_ = std::move(data);
    const ArmatureData& d = *a->data_;
    scope.chain.push_back(&d);
    // Sized before pointers are taken: parent_ here and bone_ below point into this vector, and
    // growing it later would leave them dangling.
    a->bones_.resize(d.bones.size());
    for (std::size_t i = 0; i < d.bones.size(); ++i) {
        Bone& b = a->bones_[i];
        b.data_ = &d.bones[i];
        b.parent_ = d.bones[i].parent >= 0 ? &a->bones_[static_cast<std::size_t>(d.bones[i].parent)] : nullptr;
        b.pose_ = d.bones[i].transform;
    }
    a->dirty_.assign(d.bones.size(), 0);
    a->ik_.resize(d.ik.size());
    a->slots_.resize(d.slots.size());
    // The caller's skin comes before the default one; with neither, the slots get no displays. The
    // skin must belong to this armature's data, because its meshes' bone numbers are used as they
    // stand.
    const SkinData* shown = skin != nullptr ? skin : d.DefaultSkin();
    // Entries hold bare pointers to DisplayData; this share keeps the data behind them alive.
    const std::shared_ptr<const void> owner = a->data_;
    for (std::size_t i = 0; i < d.slots.size(); ++i) {
        Slot& s = a->slots_[i];
        s.data_ = &d.slots[i];
        s.bone_ = &a->bones_[static_cast<std::size_t>(d.slots[i].bone)];
        s.displayIndex_ = d.slots[i].displayIndex;
        s.color_ = d.slots[i].color;
        if (shown != nullptr) {
            if (const std::vector<DisplayData>* displays = shown->Displays(s.Name())) {
                a->ResolveDisplays(s, *displays, d, a->skeleton_, atlases, owner, scope);
            }
        }
    }
    // Taken off once the slots are done, so the chain names just the armatures being built around
    // the current one. The same armature may then appear twice side by side, though not inside
    // itself.
    scope.chain.pop_back();
    a->drawOrder_.resize(d.slots.size());
    for (std::size_t i = 0; i < d.slots.size(); ++i) a->drawOrder_[i] = static_cast<int>(i);
    a->scratch_.reserve(d.slots.size() * 2);
    if (shown != nullptr) a->currentSkin_ = shown->name;
    a->Pose();
    return a;
}

void Armature::ResolveDisplays(Slot& slot, const std::vector<DisplayData>& displays, const ArmatureData& source,
                               const std::shared_ptr<const SkeletonData>& skeleton, const AtlasList& atlases,
                               const std::shared_ptr<const void>& owner, BuildScope& scope) {
    // Refills a slot with displays of `source`, which is another armature when a skin is borrowed.
    // Each display gets an entry, even without a region or child, so that display indices keep
    // their meaning; AppendGeometry passes over what it cannot draw. The slot's current index is
    // not changed, so it now picks from the new list.
    slot.displays_.clear();
    slot.displays_.reserve(displays.size());
    for (const DisplayData& display : displays) {
        DisplayEntry e;
        e.data = &display;
        e.owner = owner;
        if (display.type == DisplayType::Image || display.type == DisplayType::Mesh) {
            for (const auto& atlas : atlases) {
                if (!atlas) continue;
                if (const TextureRegion* r = atlas->FindRegion(display.path)) {
                    e.atlas = atlas;
                    e.region = r;
                    break;
                }
            }
        }
        // A weighted mesh names bones by their index in `source`. If its bone 3 is called "arm"
        // and this armature has "arm" at 1, boneMap[3] becomes 1. A name not found stays -1 and
        // its influence is skipped when drawing. An empty map means the numbers already fit.
        if (display.mesh && display.mesh->weighted && &source != data_.get()) {
            // Only the bones the mesh uses are looked up.
            e.boneMap.assign(source.bones.size(), -1);
            for (const int b : display.mesh->influenceBones) {
                int& mapped = e.boneMap[static_cast<std::size_t>(b)];
                if (mapped < 0) mapped = data_->FindBone(source.bones[static_cast<std::size_t>(b)].name);
            }
        }
        // nestedLeft limits how many nested armatures one top-level call makes. The chain keeps an
        // armature from nesting itself, directly or through others, which would otherwise recurse
        // until that count ran out.
        if (display.type == DisplayType::Armature && skeleton && scope.nestedLeft > 0) {
            std::shared_ptr<const ArmatureData> nested = skeleton->FindArmature(display.path);
            const bool inside =
                nested && std::find(scope.chain.begin(), scope.chain.end(), nested.get()) != scope.chain.end();
            if (nested && !inside) {
                --scope.nestedLeft;
                e.child = Build(skeleton, nested, atlases, nullptr, scope);
                // The display's own animation comes first, then the slot's, then the nested
                // armature's. If the name is unknown, Play changes nothing and the child stays in
                // its setup pose.
                const std::string& play = !display.childAnimation.empty()       ? display.childAnimation
                                          : !slot.data_->childAnimation.empty() ? slot.data_->childAnimation
                                                                                : nested->NestedAnimation();
                if (e.child && !play.empty()) {
                    // Posed at its start; its Start and first keys come with the first step.
                    e.child->Play(play, -1);
                    e.child->Pose();
                }
            }
        }
        slot.displays_.push_back(std::move(e));
    }
    slot.deform_.clear();
}

Bone* Armature::FindBone(std::string_view name) {
    const int at = data_->FindBone(name);
    return at >= 0 ? &bones_[static_cast<std::size_t>(at)] : nullptr;
}

Slot* Armature::FindSlot(std::string_view name) {
    const int at = data_->FindSlot(name);
    return at >= 0 ? &slots_[static_cast<std::size_t>(at)] : nullptr;
}

void Armature::ReplaceSkin(const SkinData& skin, const ArmatureData& skinArmature, const AtlasList& atlases,
                           std::shared_ptr<const SkeletonData> skeleton) {
    events_.clear();  // they may name nested armatures that go now
    BuildScope scope;
    // This armature opens the chain, so a skin that nests it does not build it inside itself.
    scope.chain.push_back(data_.get());
    // The entries keep the skin's data alive through this skeleton, so it must be the one that
    // holds `skin`.
    const std::shared_ptr<const void> owner = skeleton;
    for (const auto& [slotName, displays] : skin.slots) {
        Slot* slot = FindSlot(slotName);
        // Names this armature lacks are passed over; slots the skin does not name keep their
        // displays.
        if (slot == nullptr) continue;
        ResolveDisplays(*slot, displays, skinArmature, skeleton, atlases, owner, scope);
    }
    currentSkin_ = skin.name;
}

// ---- animation ----

std::shared_ptr<AnimationState> Armature::Play(std::string_view name, int playTimes) {
    // An unknown name returns null and leaves the running animation in place.
    const AnimationData* anim = data_->FindAnimation(name);
    if (anim == nullptr) return nullptr;
    auto state = std::make_shared<AnimationState>();
    state->data_ = anim;
    state->playTimes_ = playTimes < 0 ? anim->playTimes : playTimes;
    // -1 matches no key, so playing an animation anew applies its display keys again.
    state->displayKeys_.assign(anim->slots.size(), -1);
    // The new state takes over without a blend; bones and slots follow with the next Advance or
    // Pose.
    state_ = state;
    return state;
}

void Armature::StopAll() {
    if (state_) state_->Stop();
}

float Armature::IKWeight(std::string_view constraint) const {
    // Gives the weight as the last pose left it, IK timelines included, or 0 for an unknown
    // constraint.
    const int at = data_->FindIK(constraint);
    return at >= 0 ? ik_[static_cast<std::size_t>(at)].weight : 0.0f;
}

void Armature::Advance(float seconds) {
    // Events last until the next Advance or ReplaceSkin, so they must be read before either.
    events_.clear();
    if (state_) {
        const double before = state_->time_;
        // When paused, or with a step that is negative, zero or not finite, the time stands still.
        // The pose is rebuilt all the same, and a state not yet started still reports its Start.
        if (!state_->paused_ && std::isfinite(seconds) && seconds > 0.0f) state_->time_ += seconds;
        CollectEvents(before);
    }
    PoseBones();
    ApplySlotTimelines();
    ApplyDrawOrder();
    // Nested armatures come last because the slot timelines decide which of them are shown and
    // what they play.
    AdvanceNested(seconds);
}

void Armature::Pose() {
    // Poses at the current time without moving it or reporting events. Display keys applied here
    // count as reached, so the next step does not apply them again.
    PoseBones();
    ApplySlotTimelines();
    ApplyDrawOrder();
    for (Slot& slot : slots_) {
        if (Armature* child = slot.ChildArmature()) child->Pose();
    }
}

void Armature::CollectEvents(double before) {
    // Reports what lies in (before, after]. The first step also takes in `before` itself, or a key
    // at frame 0 would be lost.
    AnimationState& s = *state_;
    const AnimationData& anim = *s.data_;
    const auto push = [this, &anim](EventKind kind, const EventData* data, double time) {
        events_.push_back({kind, this, &anim, data, static_cast<float>(time)});
    };
    const double after = s.time_;
    double from = before;  // keys after this time are passed (at or after it on the first step)
    bool first = false;
    if (!s.started_) {
        s.started_ = true;
        first = true;
        push(EventKind::Start, nullptr, 0.0);
    } else if (after <= before) {
        return;
    }
    const double duration = anim.Duration();
    const double rate = static_cast<double>(anim.frameRate);
    if (duration <= 0.0) {
        // A pose without length: its keys once, at the start.
        if (!first) return;
        for (const EventKey& k : anim.events) push(k.event.kind, &k.event, 0.0);
        if (s.playTimes_ > 0) push(EventKind::Complete, nullptr, 0.0);
        return;
    }
    const double end = s.playTimes_ > 0 ? duration * s.playTimes_ : std::numeric_limits<double>::infinity();
    const double to = std::min(after, end);
    if (to < from) return;
    // At most one pass of keys, however long the step.
    if (to - from > duration) {
        // With a duration of 1, a step from 0.2 to 5.7 is cut to start at 4.7: it reports one pass
        // of keys and the single pass end at 5.
        from = to - duration;
        first = false;
    }
    const auto firstPass = static_cast<long long>(std::floor(from / duration));
    const auto lastPass = static_cast<long long>(std::floor(to / duration));
    for (long long pass = firstPass; pass <= lastPass; ++pass) {
        // Exactly at the end the division gives a pass that does not exist: 2 plays of 1 second
        // end in pass 2. Without this check keys at frame 0 would be reported once more.
        if (s.playTimes_ > 0 && pass >= s.playTimes_) break;
        const double base = static_cast<double>(pass) * duration;
        for (const EventKey& k : anim.events) {
            const double at = static_cast<double>(k.position) / rate;
            // Breaking off relies on keys sorted by position. A key right at the duration still
            // belongs to this pass and is reported before the pass end below.
            if (at > duration) break;
            const double t = base + at;
            if ((t > from || (first && t == from)) && t <= to) push(k.event.kind, &k.event, at);
        }
        const double boundary = base + duration;
        if (boundary > from && boundary <= to) {
            // With 2 plays, pass 0 ends in LoopComplete and pass 1 in Complete.
            const bool last = s.playTimes_ > 0 && pass + 1 == s.playTimes_;
            push(last ? EventKind::Complete : EventKind::LoopComplete, nullptr, duration);
        }
    }
}

void Armature::PoseBones() {
    // Each pose starts again from the setup transform, so nothing builds up from frame to frame.
    // The timelines hold offsets to it: moves and turns are added, scales multiplied.
    for (std::size_t i = 0; i < bones_.size(); ++i) bones_[i].pose_ = bones_[i].data_->transform;
    if (state_) {
        const AnimationData& anim = *state_->data_;
        const float frame = state_->CurrentTime() * static_cast<float>(anim.frameRate);
        const bool again = state_->LoopsAgain();
        for (const BoneTimeline& t : anim.bones) {
            Transform& pose = bones_[static_cast<std::size_t>(t.bone)].pose_;
            float x = 0.0f, y = 0.0f;
            if (SamplePair(t.translate, frame, again, x, y)) {
                pose.x += x;
                pose.y += y;
            }
            if (const Sample s = SampleAt(t.rotate, frame, again); s.key >= 0) {
                const BoneRotateKey& key = t.rotate[static_cast<std::size_t>(s.key)];
                float r = key.rotation, k = key.skew;
                if (s.next >= 0) {
                    const BoneRotateKey& next = t.rotate[static_cast<std::size_t>(s.next)];
                    r = key.rotation + RotationDelta(key.rotation, next.rotation, key.clockwise) * s.progress;
                    k = Lerp(key.skew, next.skew, s.progress);
                }
                pose.rotation += r;
                pose.skew += k;
            }
            if (SamplePair(t.scale, frame, again, x, y)) {
                pose.scaleX *= x;
                pose.scaleY *= y;
            }
        }
    }
    for (Bone& b : bones_) {
        Transform local = b.pose_;
        if (b.offsetMode == OffsetMode::Additive) {
            local.x += b.offset.x;
            local.y += b.offset.y;
            local.rotation += b.offset.rotation;
        }
        b.local_ = Matrix::From(local);
        // The parent's matrix must be done already, which holds because parents stand before their
        // children in the list.
        b.globalMatrix_ = b.parent_ != nullptr ? b.parent_->globalMatrix_ * b.local_ : b.local_;
        // Cleared with the matrices; a turn left from the last pose would be applied again by
        // Turn.
        b.ikTurn_ = 0.0f;
    }
    SolveIK();
    // The readable parts are taken after IK, which turns the matrices but leaves pose_ and local_
    // as they were.
    for (Bone& b : bones_) b.RefreshGlobal();
}

void Armature::SolveIK() {
    const ArmatureData& d = *data_;
    if (d.ik.empty()) return;
    for (std::size_t i = 0; i < d.ik.size(); ++i) ik_[i] = {d.ik[i].weight, d.ik[i].bendPositive};
    if (state_) {
        const AnimationData& anim = *state_->data_;
        const float frame = state_->CurrentTime() * static_cast<float>(anim.frameRate);
        const bool again = state_->LoopsAgain();
        for (const IKTimeline& t : anim.ik) {
            const Sample s = SampleAt(t.keys, frame, again);
            if (s.key < 0) continue;
            const IKKey& key = t.keys[static_cast<std::size_t>(s.key)];
            IKState& state = ik_[static_cast<std::size_t>(t.constraint)];
            // The bend side switches at its key, as there is nothing between two sides; the weight
            // is tweened.
            state.bendPositive = key.bendPositive;
            state.weight = s.next >= 0 ? Lerp(key.weight, t.keys[static_cast<std::size_t>(s.next)].weight, s.progress)
                                       : key.weight;
        }
    }
    for (std::size_t i = 0; i < d.ik.size(); ++i) {
        const IKConstraintData& c = d.ik[i];
        const IKState& state = ik_[i];
        if (state.weight <= 0.0f) continue;
        const Matrix& target = bones_[static_cast<std::size_t>(c.target)].globalMatrix_;
        // Copied out because Turn rewrites the target's matrix when the target hangs below the
        // turned bone.
        const float tx = target.tx, ty = target.ty;
        const std::size_t end = static_cast<std::size_t>(c.bone);
        if (c.root >= 0) {
            // Two bones: the law of cosines gives the angle at the chain's root between the
            // line to the target and the line to the joint; the root turns the joint there,
            // then the end bone aims at the target.
            const std::size_t root = static_cast<std::size_t>(c.root);
            const Matrix& p = bones_[root].globalMatrix_;
            const Matrix& b = bones_[end].globalMatrix_;
            const float jx = b.tx - p.tx, jy = b.ty - p.ty;
            const float l1 = std::sqrt(jx * jx + jy * jy);
            // The length of the end bone as it stands now: its data length times the x scale of
            // its matrix.
            const float l2 = bones_[end].data_->length * std::sqrt(b.a * b.a + b.b * b.b);
            const float dx = tx - p.tx, dy = ty - p.ty;
            const float dist = std::sqrt(dx * dx + dy * dy);
            if (l1 > kTiny) {
                float alpha = 0.0f;
                if (dist > kTiny && l2 > kTiny) {
                    // With l1 = 3, l2 = 4 and the target 5 away, (9 + 25 - 16) / 30 is 0.6, about
                    // 53 degrees. For a target 10 away the quotient is 1.55; the clamp makes that
                    // angle 0, a straight chain, where std::acos would give NaN.
                    alpha = std::acos(std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2.0f * l1 * dist), -1.0f, 1.0f));
                }
                // With the target on the root there is no direction to it; the joint's own is
                // taken, and the root does not turn.
                const float toTarget = dist > kTiny ? std::atan2(dy, dx) : std::atan2(jy, jx);
                const float want = toTarget + (state.bendPositive ? -alpha : alpha);
                Turn(root, NormalizeRadian(want - std::atan2(jy, jx)) * state.weight);
            }
        }
        // Must follow the root's turn, which moves this bone: Aim reads its matrix afresh. A
        // constraint without a root consists of this step alone.
        Aim(end, tx, ty, state.weight);
    }
}

void Armature::Aim(std::size_t index, float targetX, float targetY, float weight) {
    const Matrix& m = bones_[index].globalMatrix_;
    const float dx = targetX - m.tx, dy = targetY - m.ty;
    if (dx * dx + dy * dy <= kTiny * kTiny) return;
    // A bone points along its x axis. From 170 to -170 degrees the plain difference is -340;
    // normalised it is 20, so the bone goes the short way, and a weight of 0.5 turns it by 10.
    Turn(index, NormalizeRadian(std::atan2(dy, dx) - std::atan2(m.b, m.a)) * weight);
}

void Armature::Turn(std::size_t index, float angle) {
    if (angle == 0.0f) return;
    Bone& turned = bones_[index];
    // Remembered so that the turn can be put back when a later turn of an ancestor rebuilds this
    // bone from local_.
    turned.ikTurn_ += angle;
    TurnMatrix(turned.globalMatrix_, angle);
    // Parents come before their children, so one walk down the list re-poses the subtree.
    dirty_[index] = 1;
    for (std::size_t j = index + 1; j < bones_.size(); ++j) {
        Bone& b = bones_[j];
        const int parent = b.data_->parent;
        if (parent < 0 || !dirty_[static_cast<std::size_t>(parent)]) continue;
        b.globalMatrix_ = b.parent_->globalMatrix_ * b.local_;
        // Without this, a child turned by an earlier constraint would fall back to its unturned
        // pose.
        if (b.ikTurn_ != 0.0f) TurnMatrix(b.globalMatrix_, b.ikTurn_);
        dirty_[j] = 1;
    }
    // The marks must be zero again for the next call; nothing before `index` was marked.
    std::fill(dirty_.begin() + static_cast<std::ptrdiff_t>(index), dirty_.end(), 0);
}

void Armature::ApplySlotTimelines() {
    for (Slot& s : slots_) {
        // Colour and deform start afresh in each pose. displayIndex_ does not, since it has to
        // last between display keys.
        s.color_ = s.data_->color;
        s.deform_.clear();
    }
    if (!state_) return;
    const AnimationData& anim = *state_->data_;
    const float frame = state_->CurrentTime() * static_cast<float>(anim.frameRate);
    const bool again = state_->LoopsAgain();
    for (std::size_t i = 0; i < anim.slots.size(); ++i) {
        const SlotTimeline& t = anim.slots[i];
        Slot& slot = slots_[static_cast<std::size_t>(t.slot)];
        // A display key applies when it is reached, so that a display chosen by hand stays
        // until the animation reaches its next display key.
        if (const int k = KeyAt(t.display, frame); k >= 0 && k != state_->displayKeys_[i]) {
            state_->displayKeys_[i] = k;
            const DisplayKey& key = t.display[static_cast<std::size_t>(k)];
            slot.displayIndex_ = key.displayIndex;
            // Looked up after the new index is set, so the animation goes to the display that has
            // just come up.
            if (Armature* child = slot.ChildArmature(); child != nullptr && !key.childAnimation.empty()) {
                child->Play(key.childAnimation, -1);
            }
        }
        if (const Sample s = SampleAt(t.color, frame, again); s.key >= 0) {
            const ColorKey& key = t.color[static_cast<std::size_t>(s.key)];
            slot.color_ = s.next >= 0
                              ? LerpColor(key.color, t.color[static_cast<std::size_t>(s.next)].color, s.progress)
                              : key.color;
        }
    }
    // Runs after the display keys, because a deform applies to the display now shown under the
    // current skin; offsets made for another mesh would not fit.
    for (const DeformTimeline& t : anim.deforms) {
        Slot& slot = slots_[static_cast<std::size_t>(t.slot)];
        const DisplayEntry* shown = slot.CurrentDisplay();
        if (shown == nullptr || shown->data->deformName != t.display || t.skin != currentSkin_) continue;
        const Sample s = SampleAt(t.keys, frame, again);
        if (s.key < 0) continue;
        const DeformKey& key = t.keys[static_cast<std::size_t>(s.key)];
        slot.deform_.assign(key.offsets.begin(), key.offsets.end());
        if (s.next >= 0) {
            const DeformKey& next = t.keys[static_cast<std::size_t>(s.next)];
            // If the next key has fewer offsets, the rest keep this key's values.
            for (std::size_t j = 0; j < slot.deform_.size() && j < next.offsets.size(); ++j) {
                slot.deform_[j] = Lerp(key.offsets[j], next.offsets[j], s.progress);
            }
        }
    }
}

void Armature::ApplyDrawOrder() {
    const std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n; ++i) drawOrder_[i] = static_cast<int>(i);
    if (!state_ || state_->data_->zOrder.empty()) return;
    const AnimationData& anim = *state_->data_;
    const float frame = state_->CurrentTime() * static_cast<float>(anim.frameRate);
    const ZOrderKey& key = anim.zOrder[static_cast<std::size_t>(KeyAt(anim.zOrder, frame))];
    if (key.offsets.empty()) return;
    // Each listed slot moves to (its index + its move); the others fill the gaps in order.
    scratch_.assign(n, -1);
    std::vector<int>& order = drawOrder_;
    std::fill(order.begin(), order.end(), -1);
    std::size_t unchangedCount = 0;
    int next = 0;
    // scratch_ holds the unchanged slots in order.
    for (std::size_t i = 0; i + 1 < key.offsets.size(); i += 2) {
        // The pairs must come in ascending slot order, and each slot plus its move must lie inside
        // the list. With 4 slots and the pair (3, -2), slot 3 goes to place 1 and the unchanged 0,
        // 1 and 2 fill the gaps: the order is 0, 3, 1, 2.
        const int slot = key.offsets[i];
        while (next < slot) scratch_[unchangedCount++] = next++;
        order[static_cast<std::size_t>(slot + key.offsets[i + 1])] = slot;
        next = slot + 1;
    }
    while (next < static_cast<int>(n)) scratch_[unchangedCount++] = next++;
    std::size_t u = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (order[i] == -1 && u < unchangedCount) order[i] = scratch_[u++];
    }
    // A document whose moves collide leaves holes; fall back to the setup order there.
    for (std::size_t i = 0; i < n; ++i) {
        // With 3 slots, the pairs (0, 1) and (1, 0) both land on place 1; slot 2 fills place 0,
        // and place 2 stays a hole.
        if (order[i] == -1) {
            for (std::size_t i2 = 0; i2 < n; ++i2) order[i2] = static_cast<int>(i2);
            return;
        }
    }
}

// The nested armatures shown move with this one; those not shown wait.
void Armature::AdvanceNested(float seconds) {
    for (Slot& slot : slots_) {
        Armature* child = slot.ChildArmature();
        if (child == nullptr) continue;
        // The child has already gathered the events of its own nested armatures when its list is
        // copied, so the outermost armature ends up with those of the whole shown tree. Each event
        // still names the armature it came from.
        child->Advance(seconds);
        events_.insert(events_.end(), child->events_.begin(), child->events_.end());
    }
}

// ---- geometry ----

namespace {

// Atlas position of a point of a region given in the region's image (0..1 across it).
void RegionUV(const TextureRegion& r, float atlasW, float atlasH, float s, float t, float& u, float& v) {
    float ax, ay;
    if (r.rotated) {
        // Stored turned a quarter clockwise: the image's top edge runs down the right side.
        ax = r.x + r.height * (1.0f - t);
        ay = r.y + r.width * s;
    } else {
        ax = r.x + r.width * s;
        ay = r.y + r.height * t;
    }
    u = ax / atlasW;
    // Atlas positions count down from the top while v counts up, so a point at ay = 0 gets v = 1.
    v = 1.0f - ay / atlasH;
}

}  // namespace

void Armature::BuildGeometry(Geometry& out) const {
    out.Clear();
    bool first = true;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    AppendGeometry(out, nullptr, white, first);
}

// Appends what this armature shows, its points taken through `outer` (none: as they are) and
// its colours multiplied by `tint`.
void Armature::AppendGeometry(Geometry& out, const Matrix* outer, const float tint[4], bool& first) const {
    auto emit = [&out, &first, outer](float x, float y) {
        if (outer != nullptr) {
            const float lx = x, ly = y;
            outer->Apply(lx, ly, x, y);
        }
        out.positions.push_back(x);
        out.positions.push_back(y);
        if (first) {
            out.minX = out.maxX = x;
            out.minY = out.maxY = y;
            first = false;
            return;
        }
        out.minX = std::min(out.minX, x);
        out.maxX = std::max(out.maxX, x);
        out.minY = std::min(out.minY, y);
        out.maxY = std::max(out.maxY, y);
    };
    // Walking in draw order makes vertices and batches come out in the order they are to be drawn.
    for (const int slotIndex : drawOrder_) {
        const Slot& slot = slots_[static_cast<std::size_t>(slotIndex)];
        const DisplayEntry* e = slot.CurrentDisplay();
        if (e == nullptr) continue;
        const DisplayData& d = *e->data;
        const ColorTransform& c = slot.color_;
        const float cr = Channel(c.redMultiplier, c.redOffset) * tint[0];
        const float cg = Channel(c.greenMultiplier, c.greenOffset) * tint[1];
        const float cb = Channel(c.blueMultiplier, c.blueOffset) * tint[2];
        const float ca = Channel(c.alphaMultiplier, c.alphaOffset) * tint[3];
        if (ca <= 0.0f) continue;
        const Matrix& bone = slot.bone_->globalMatrix_;

        if (d.type == DisplayType::Armature) {
            if (!e->child) continue;
            const Matrix placed = bone * Matrix::From(d.transform);
            const Matrix m = outer != nullptr ? *outer * placed : placed;
            // Colours multiply down the tree: a child slot at alpha 0.5 under a parent slot at 0.5
            // comes out at 0.25.
            const float childTint[4] = {cr, cg, cb, ca};
            e->child->AppendGeometry(out, &m, childTint, first);
            continue;
        }
        if (d.type != DisplayType::Image && d.type != DisplayType::Mesh) continue;
        if (e->atlas == nullptr || e->region == nullptr) continue;
        const TextureRegion& r = *e->region;
        const float atlasW = e->atlas->width > 0 ? static_cast<float>(e->atlas->width) : 1.0f;
        const float atlasH = e->atlas->height > 0 ? static_cast<float>(e->atlas->height) : 1.0f;
        const int vertexCount = d.type == DisplayType::Mesh ? d.mesh->VertexCount() : 4;
        const int indexCount = d.type == DisplayType::Mesh ? static_cast<int>(d.mesh->triangles.size()) : 6;
        if (vertexCount == 0 || indexCount == 0) continue;

        // A new batch for another atlas or blend mode, or when 16-bit indices would overflow.
        const int vertexBase = static_cast<int>(out.positions.size() / 2);
        if (out.batches.empty() || out.batches.back().atlas != e->atlas.get() ||
            out.batches.back().blend != slot.data_->blendMode || out.batches.back().vertexCount + vertexCount > 65535) {
            Geometry::Batch b;
            b.atlas = e->atlas.get();
            b.blend = slot.data_->blendMode;
            b.vertexStart = vertexBase;
            b.indexStart = static_cast<int>(out.indices.size());
            out.batches.push_back(b);
        }
        Geometry::Batch& batch = out.batches.back();
        // Indices count from the batch's first vertex. In a batch that starts at vertex 100, a
        // quad at 104 has local 4 and the indices 4, 5, 6, 4, 6, 7.
        const int local = vertexBase - batch.vertexStart;

        if (d.type == DisplayType::Image) {
            const Matrix m = bone * Matrix::From(d.transform);
            const float w = r.rotated ? r.height : r.width;
            const float h = r.rotated ? r.width : r.height;
            const float fw = r.hasFrame ? r.frameWidth : w;
            const float fh = r.hasFrame ? r.frameHeight : h;
            // The pivot is measured on the untrimmed frame, the quad covers the region. A frame
            // 100 wide with pivot 0.5, a region 80 wide and frameX -10 give x0 = -50 + 10 = -40,
            // so the quad runs from -40 to 40.
            const float x0 = -d.pivotX * fw - r.frameX;
            const float y0 = -d.pivotY * fh - r.frameY;
            const float xs[4] = {x0, x0 + w, x0 + w, x0};
            const float ys[4] = {y0, y0, y0 + h, y0 + h};
            const float ss[4] = {0.0f, 1.0f, 1.0f, 0.0f};
            const float ts[4] = {0.0f, 0.0f, 1.0f, 1.0f};
            for (int i = 0; i < 4; ++i) {
                float x, y, u, v;
                m.Apply(xs[i], ys[i], x, y);
                RegionUV(r, atlasW, atlasH, ss[i], ts[i], u, v);
                emit(x, y);
                out.uvs.push_back(u);
                out.uvs.push_back(v);
            }
            for (const int i : {0, 1, 2, 0, 2, 3}) out.indices.push_back(static_cast<std::uint16_t>(local + i));
        } else {
            const MeshData& mesh = *d.mesh;
            const std::vector<float>& deform = slot.deform_;
            if (!mesh.weighted) {
                const Matrix m = bone * Matrix::From(d.transform);
                // Offsets of another length do not fit this mesh and are left out as a whole.
                const bool deformed = deform.size() == mesh.vertices.size();
                for (int v = 0; v < vertexCount; ++v) {
                    const std::size_t at = static_cast<std::size_t>(v) * 2;
                    float lx = mesh.vertices[at], ly = mesh.vertices[at + 1];
                    if (deformed) {
                        lx += deform[at];
                        ly += deform[at + 1];
                    }
                    float x, y;
                    m.Apply(lx, ly, x, y);
                    emit(x, y);
                }
            } else {
                // A weighted mesh has one offset pair per influence, not per vertex, each in its
                // bone's space.
                const bool deformed = deform.size() == static_cast<std::size_t>(mesh.InfluenceTotal()) * 2;
                std::size_t influence = 0;
                for (int v = 0; v < vertexCount; ++v) {
                    float x = 0.0f, y = 0.0f;
                    const int count = mesh.influenceCounts[static_cast<std::size_t>(v)];
                    // `influence` runs on across the vertices and moves in the loop's head, so a
                    // bone skipped by `continue` does not shift the data read for the next one.
                    for (int i = 0; i < count; ++i, ++influence) {
                        const int skinBone = mesh.influenceBones[influence];
                        const int own = e->boneMap.empty() ? skinBone : e->boneMap[static_cast<std::size_t>(skinBone)];
                        if (own < 0) continue;
                        const Matrix& bm = bones_[static_cast<std::size_t>(own)].globalMatrix_;
                        // An influence holds a weight and a point in its bone's space. The vertex
                        // is the weighted sum of where the bones carry these points: weights 0.75
                        // and 0.25 on x = 10 and 20 give 12.5. The display's own transform plays
                        // no part here.
                        const float weight = mesh.influenceData[influence * 3];
                        float lx = mesh.influenceData[influence * 3 + 1];
                        float ly = mesh.influenceData[influence * 3 + 2];
                        if (deformed) {
                            lx += deform[influence * 2];
                            ly += deform[influence * 2 + 1];
                        }
                        float gx, gy;
                        bm.Apply(lx, ly, gx, gy);
                        x += gx * weight;
                        y += gy * weight;
                    }
                    emit(x, y);
                }
            }
            for (int v = 0; v < vertexCount; ++v) {
                float u, vv;
                RegionUV(r, atlasW, atlasH, mesh.uvs[static_cast<std::size_t>(v) * 2],
                         mesh.uvs[static_cast<std::size_t>(v) * 2 + 1], u, vv);
                out.uvs.push_back(u);
                out.uvs.push_back(vv);
            }
            for (const std::uint16_t t : mesh.triangles) out.indices.push_back(static_cast<std::uint16_t>(local + t));
        }
        // One colour entry per vertex keeps colors in step with positions and uvs.
        for (int v = 0; v < vertexCount; ++v) {
            out.colors.push_back(cr);
            out.colors.push_back(cg);
            out.colors.push_back(cb);
            out.colors.push_back(ca);
        }
        // The counts grow last; the overflow check above reads them for the next display.
        batch.vertexCount += vertexCount;
        batch.indexCount += indexCount;
    }
}

}  // namespace Taleweave::Player::DragonBones
