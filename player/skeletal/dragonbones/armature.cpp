#include "player/skeletal/dragonbones/armature.h"

#include <algorithm>
#include <cmath>

namespace Taleweave::Skeletal::DragonBones {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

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
        if (key.duration == 0 && static_cast<std::size_t>(i) + 1 == keys.size()) return i - 1;
        return i;
    }
    return 0;
}

// Progress towards the next key, eased; 0 when the key holds or is the last.
template <class K>
float Progress(const std::vector<K>& keys, int k, float frame) {
    const K& key = keys[static_cast<std::size_t>(k)];
    if (static_cast<std::size_t>(k) + 1 >= keys.size() || key.duration <= 0 || key.tween.kind == Tween::Kind::None) {
        return 0.0f;
    }
    const float p = std::clamp((frame - static_cast<float>(key.position)) / static_cast<float>(key.duration), 0.0f, 1.0f);
    return key.tween.Apply(p);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The (x, y) of keys that hold a pair at `frame`; false without keys.
template <class K>
bool SamplePair(const std::vector<K>& keys, float frame, float& x, float& y) {
    const int k = KeyAt(keys, frame);
    if (k < 0) return false;
    const K& key = keys[static_cast<std::size_t>(k)];
    x = key.x;
    y = key.y;
    if (const float p = Progress(keys, k, frame); p != 0.0f) {
        const K& next = keys[static_cast<std::size_t>(k) + 1];
        x = Lerp(key.x, next.x, p);
        y = Lerp(key.y, next.y, p);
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
    int turns = clockwise;
    if (clockwise > 0 && delta >= 0.0f) turns -= 1;
    if (clockwise < 0 && delta <= 0.0f) turns += 1;
    return delta + kTwoPi * static_cast<float>(turns);
}

float Channel(float multiplier, float offset) { return std::clamp(multiplier + offset, 0.0f, 1.0f); }

}  // namespace

// ---- bone, slot, state ----

void Bone::RefreshGlobal() {
    const Matrix& m = globalMatrix_;
    global_.x = m.tx;
    global_.y = m.ty;
    global_.rotation = std::atan2(m.b, m.a);
    const float yAngle = std::atan2(-m.c, m.d);
    global_.skew = NormalizeRadian(yAngle - global_.rotation);
    global_.scaleX = std::sqrt(m.a * m.a + m.b * m.b);
    global_.scaleY = std::sqrt(m.c * m.c + m.d * m.d);
}

const DisplayEntry* Slot::CurrentDisplay() const {
    if (displayIndex_ < 0 || displayIndex_ >= static_cast<int>(displays_.size())) return nullptr;
    return &displays_[static_cast<std::size_t>(displayIndex_)];
}

float AnimationState::CurrentTime() const {
    const double duration = Duration();
    if (duration <= 0.0) return 0.0f;
    if (playTimes_ > 0 && time_ >= duration * playTimes_) return static_cast<float>(duration);
    return static_cast<float>(std::fmod(time_, duration));
}

void AnimationState::SetCurrentTime(float seconds) {
    time_ = std::isfinite(seconds) ? std::max(0.0, static_cast<double>(seconds)) : 0.0;
}

bool AnimationState::IsCompleted() const {
    return playTimes_ > 0 && time_ >= static_cast<double>(Duration()) * playTimes_;
}

void Geometry::Clear() {
    positions.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    batches.clear();
    minX = minY = maxX = maxY = 0.0f;
}

// ---- building ----

std::unique_ptr<Armature> Armature::Build(std::shared_ptr<const SkeletonData> skeleton,
                                          std::shared_ptr<const ArmatureData> data,
                                          const std::vector<std::shared_ptr<const TextureAtlasData>>& atlases,
                                          const SkinData* skin) {
    if (!data) return nullptr;
    std::unique_ptr<Armature> a(new Armature());
    a->skeleton_ = std::move(skeleton);
    a->data_ = std::move(data);
    const ArmatureData& d = *a->data_;
    a->bones_.resize(d.bones.size());
    for (std::size_t i = 0; i < d.bones.size(); ++i) {
        Bone& b = a->bones_[i];
        b.data_ = &d.bones[i];
        b.parent_ = d.bones[i].parent >= 0 ? &a->bones_[static_cast<std::size_t>(d.bones[i].parent)] : nullptr;
        b.pose_ = d.bones[i].transform;
    }
    a->slots_.resize(d.slots.size());
    const SkinData* shown = skin != nullptr ? skin : d.DefaultSkin();
    const std::shared_ptr<const void> owner = a->data_;
    for (std::size_t i = 0; i < d.slots.size(); ++i) {
        Slot& s = a->slots_[i];
        s.data_ = &d.slots[i];
        s.bone_ = &a->bones_[static_cast<std::size_t>(d.slots[i].bone)];
        s.displayIndex_ = d.slots[i].displayIndex;
        s.color_ = d.slots[i].color;
        if (shown != nullptr) {
            if (const std::vector<DisplayData>* displays = shown->Displays(s.Name())) {
                a->ResolveDisplays(s, *displays, d, atlases, owner);
            }
        }
    }
    a->drawOrder_.resize(d.slots.size());
    for (std::size_t i = 0; i < d.slots.size(); ++i) a->drawOrder_[i] = static_cast<int>(i);
    a->scratch_.reserve(d.slots.size() * 2);
    if (shown != nullptr) a->currentSkin_ = shown->name;
    a->Advance(0.0f);
    return a;
}

void Armature::ResolveDisplays(Slot& slot, const std::vector<DisplayData>& displays, const ArmatureData& source,
                               const std::vector<std::shared_ptr<const TextureAtlasData>>& atlases,
                               const std::shared_ptr<const void>& owner) {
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
        if (display.mesh && display.mesh->weighted) {
            e.boneMap.resize(source.bones.size(), -1);
            for (std::size_t i = 0; i < source.bones.size(); ++i) {
                e.boneMap[i] = &source == data_.get() ? static_cast<int>(i) : data_->FindBone(source.bones[i].name);
            }
        }
        slot.displays_.push_back(std::move(e));
    }
    slot.deform_.clear();
}

Bone* Armature::FindBone(std::string_view name) {
    for (Bone& b : bones_) {
        if (b.Name() == name) return &b;
    }
    return nullptr;
}

Slot* Armature::FindSlot(std::string_view name) {
    for (Slot& s : slots_) {
        if (s.Name() == name) return &s;
    }
    return nullptr;
}

void Armature::ReplaceSkin(const SkinData& skin, const ArmatureData& skinArmature,
                           const std::vector<std::shared_ptr<const TextureAtlasData>>& atlases,
                           std::shared_ptr<const void> owner) {
    for (const SkinSlot& entry : skin.slots) {
        Slot* slot = FindSlot(entry.slot);
        if (slot == nullptr) continue;
        ResolveDisplays(*slot, entry.displays, skinArmature, atlases, owner);
    }
    currentSkin_ = skin.name;
}

// ---- animation ----

std::shared_ptr<AnimationState> Armature::Play(std::string_view name, int playTimes) {
    const AnimationData* anim = data_->FindAnimation(name);
    if (anim == nullptr) return nullptr;
    auto state = std::make_shared<AnimationState>();
    state->data_ = anim;
    state->playTimes_ = playTimes < 0 ? anim->playTimes : playTimes;
    state->displayKeys_.assign(anim->slots.size(), -1);
    state_ = state;
    return state;
}

void Armature::StopAll() {
    if (state_) state_->Stop();
}

void Armature::Advance(float seconds) {
    if (state_ && !state_->paused_ && std::isfinite(seconds) && seconds > 0.0f) state_->time_ += seconds;
    PoseBones();
    ApplySlotTimelines();
    ApplyDrawOrder();
}

void Armature::PoseBones() {
    for (std::size_t i = 0; i < bones_.size(); ++i) bones_[i].pose_ = bones_[i].data_->transform;
    if (state_) {
        const AnimationData& anim = *state_->data_;
        const float frame = state_->CurrentTime() * static_cast<float>(anim.frameRate);
        for (const BoneTimeline& t : anim.bones) {
            Transform& pose = bones_[static_cast<std::size_t>(t.bone)].pose_;
            float x = 0.0f, y = 0.0f;
            if (SamplePair(t.translate, frame, x, y)) {
                pose.x += x;
                pose.y += y;
            }
            if (const int k = KeyAt(t.rotate, frame); k >= 0) {
                const BoneRotateKey& key = t.rotate[static_cast<std::size_t>(k)];
                const float p = Progress(t.rotate, k, frame);
                float r = key.rotation, s = key.skew;
                if (p != 0.0f) {
                    const BoneRotateKey& next = t.rotate[static_cast<std::size_t>(k) + 1];
                    r = key.rotation + RotationDelta(key.rotation, next.rotation, key.clockwise) * p;
                    s = Lerp(key.skew, next.skew, p);
                }
                pose.rotation += r;
                pose.skew += s;
            }
            if (SamplePair(t.scale, frame, x, y)) {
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
        const Matrix m = Matrix::From(local);
        b.globalMatrix_ = b.parent_ != nullptr ? b.parent_->globalMatrix_ * m : m;
        b.RefreshGlobal();
    }
}

void Armature::ApplySlotTimelines() {
    for (Slot& s : slots_) {
        s.color_ = s.data_->color;
        s.deform_.clear();
    }
    if (!state_) return;
    const AnimationData& anim = *state_->data_;
    const float frame = state_->CurrentTime() * static_cast<float>(anim.frameRate);
    for (std::size_t i = 0; i < anim.slots.size(); ++i) {
        const SlotTimeline& t = anim.slots[i];
        Slot& slot = slots_[static_cast<std::size_t>(t.slot)];
        // A display key applies when it is reached, so that a display chosen by hand stays
        // until the animation reaches its next display key.
        if (const int k = KeyAt(t.display, frame); k >= 0 && k != state_->displayKeys_[i]) {
            state_->displayKeys_[i] = k;
            slot.displayIndex_ = t.display[static_cast<std::size_t>(k)].displayIndex;
        }
        if (const int k = KeyAt(t.color, frame); k >= 0) {
            const ColorKey& key = t.color[static_cast<std::size_t>(k)];
            const float p = Progress(t.color, k, frame);
            slot.color_ = p != 0.0f ? LerpColor(key.color, t.color[static_cast<std::size_t>(k) + 1].color, p) : key.color;
        }
    }
    for (const DeformTimeline& t : anim.deforms) {
        Slot& slot = slots_[static_cast<std::size_t>(t.slot)];
        const DisplayEntry* shown = slot.CurrentDisplay();
        if (shown == nullptr || shown->data->name != t.display || t.skin != currentSkin_) continue;
        const int k = KeyAt(t.keys, frame);
        if (k < 0) continue;
        const DeformKey& key = t.keys[static_cast<std::size_t>(k)];
        const float p = Progress(t.keys, k, frame);
        slot.deform_.assign(key.offsets.begin(), key.offsets.end());
        if (p != 0.0f) {
            const DeformKey& next = t.keys[static_cast<std::size_t>(k) + 1];
            for (std::size_t j = 0; j < slot.deform_.size() && j < next.offsets.size(); ++j) {
                slot.deform_[j] = Lerp(key.offsets[j], next.offsets[j], p);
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
        if (order[i] == -1) {
            for (std::size_t i2 = 0; i2 < n; ++i2) order[i2] = static_cast<int>(i2);
            return;
        }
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
    v = 1.0f - ay / atlasH;
}

}  // namespace

void Armature::BuildGeometry(Geometry& out) const {
    out.Clear();
    bool first = true;
    auto grow = [&out, &first](float x, float y) {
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
    for (const int slotIndex : drawOrder_) {
        const Slot& slot = slots_[static_cast<std::size_t>(slotIndex)];
        const DisplayEntry* e = slot.CurrentDisplay();
        if (e == nullptr || e->atlas == nullptr || e->region == nullptr) continue;
        const DisplayData& d = *e->data;
        const TextureRegion& r = *e->region;
        const float atlasW = e->atlas->width > 0 ? static_cast<float>(e->atlas->width) : 1.0f;
        const float atlasH = e->atlas->height > 0 ? static_cast<float>(e->atlas->height) : 1.0f;
        const int vertexCount = d.type == DisplayType::Mesh ? d.mesh->VertexCount() : 4;
        const int indexCount = d.type == DisplayType::Mesh ? static_cast<int>(d.mesh->triangles.size()) : 6;
        if (d.type != DisplayType::Image && d.type != DisplayType::Mesh) continue;
        if (vertexCount == 0 || indexCount == 0) continue;

        const ColorTransform& c = slot.color_;
        const float cr = Channel(c.redMultiplier, c.redOffset);
        const float cg = Channel(c.greenMultiplier, c.greenOffset);
        const float cb = Channel(c.blueMultiplier, c.blueOffset);
        const float ca = Channel(c.alphaMultiplier, c.alphaOffset);
        if (ca <= 0.0f) continue;

        // A new batch for another atlas or blend mode, or when 16-bit indices would overflow.
        const int vertexBase = static_cast<int>(out.positions.size() / 2);
        if (out.batches.empty() || out.batches.back().atlas != e->atlas.get() ||
            out.batches.back().blend != slot.data_->blendMode ||
            out.batches.back().vertexCount + vertexCount > 65535) {
            Geometry::Batch b;
            b.atlas = e->atlas.get();
            b.blend = slot.data_->blendMode;
            b.vertexStart = vertexBase;
            b.indexStart = static_cast<int>(out.indices.size());
            out.batches.push_back(b);
        }
        Geometry::Batch& batch = out.batches.back();
        const int local = vertexBase - batch.vertexStart;

        const Matrix& bone = slot.bone_->globalMatrix_;
        if (d.type == DisplayType::Image) {
            const Matrix m = bone * Matrix::From(d.transform);
            const float w = r.rotated ? r.height : r.width;
            const float h = r.rotated ? r.width : r.height;
            const float fw = r.hasFrame ? r.frameWidth : w;
            const float fh = r.hasFrame ? r.frameHeight : h;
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
                out.positions.push_back(x);
                out.positions.push_back(y);
                out.uvs.push_back(u);
                out.uvs.push_back(v);
                grow(x, y);
            }
            for (const int i : {0, 1, 2, 0, 2, 3}) out.indices.push_back(static_cast<std::uint16_t>(local + i));
        } else {
            const MeshData& mesh = *d.mesh;
            const std::vector<float>& deform = slot.deform_;
            if (!mesh.weighted) {
                const Matrix m = bone * Matrix::From(d.transform);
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
                    out.positions.push_back(x);
                    out.positions.push_back(y);
                    grow(x, y);
                }
            } else {
                const bool deformed = deform.size() == static_cast<std::size_t>(mesh.InfluenceTotal()) * 2;
                std::size_t influence = 0;
                for (int v = 0; v < vertexCount; ++v) {
                    float x = 0.0f, y = 0.0f;
                    const int count = mesh.influenceCounts[static_cast<std::size_t>(v)];
                    for (int i = 0; i < count; ++i, ++influence) {
                        const int own = e->boneMap[static_cast<std::size_t>(mesh.influenceBones[influence])];
                        if (own < 0) continue;
                        const Matrix& bm = bones_[static_cast<std::size_t>(own)].globalMatrix_;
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
                    out.positions.push_back(x);
                    out.positions.push_back(y);
                    grow(x, y);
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
        for (int v = 0; v < vertexCount; ++v) {
            out.colors.push_back(cr);
            out.colors.push_back(cg);
            out.colors.push_back(cb);
            out.colors.push_back(ca);
        }
        batch.vertexCount += vertexCount;
        batch.indexCount += indexCount;
    }
}

}  // namespace Taleweave::Skeletal::DragonBones
