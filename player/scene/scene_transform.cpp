/*
 * Computes the world values of scene objects from their local ones by walking up the parent chain
 * on each call. Nothing is cached, so a changed local value or parent shows in the next read, at a
 * cost that grows with depth. Points and positions go through full matrices from WorldOf, while
 * world scale and rotation are a plain product and sum along the same chain. SetParent uses both
 * ways to turn world values back into local ones. The chain ends at the first parent object
 * without a SceneTransform.
 */
#include "player/scene/scene_transform.h"

#include <cmath>

#include "platform/core/world.h"

namespace Taleweave::Player {

namespace {

using Platform::Vector3;

// A 3x4 affine matrix (rows), enough for translation, rotation about z and scale.
struct Affine {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // Scales first, then rotates, then translates. With scale (2, 1, 1), 90 degrees and no
    // translation, the point (1, 0, 0) becomes (2, 0, 0) and then about (0, 2, 0).
    static Affine Local(Vector3 t, float degrees, Vector3 s) {
        Affine a;
        float c = 1.0f;
        float n = 0.0f;
        // Skipping the trigonometry at zero keeps unrotated matrices free of rounding from the
        // degree conversion.
        if (degrees != 0.0f) {
            const float radians = degrees * (3.14159265358979f / 180.0f);
            c = std::cos(radians);
            n = std::sin(radians);
        }
        a.m[0][0] = c * s.x;
        a.m[0][1] = -n * s.y;
        a.m[0][2] = 0.0f;
        a.m[0][3] = t.x;
        a.m[1][0] = n * s.x;
        a.m[1][1] = c * s.y;
        a.m[1][2] = 0.0f;
        a.m[1][3] = t.y;
        a.m[2][0] = 0.0f;
        a.m[2][1] = 0.0f;
        a.m[2][2] = s.z;
        a.m[2][3] = t.z;
        return a;
    }

    // The result applies b first, then a. The missing fourth row counts as (0, 0, 0, 1), which is
    // why a's own translation is added in the last column only.
    friend Affine operator*(const Affine& a, const Affine& b) {
        Affine r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) {
                float v = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
                if (j == 3) v += a.m[i][3];
                r.m[i][j] = v;
            }
        }
        return r;
    }

    Vector3 Apply(Vector3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }

    // The inverse; a singular matrix (a zero scale) only undoes the translation.
    Affine Inverse() const {
        const float a = m[0][0], b = m[0][1], c = m[0][2];
        const float d = m[1][0], e = m[1][1], f = m[1][2];
        const float g = m[2][0], h = m[2][1], k = m[2][2];
        const float det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
        Affine r;
        // One zero scale is enough to get here, even z alone, since the determinant holds the
        // product of all three.
        if (det == 0.0f || !std::isfinite(det)) {
            r.m[0][3] = -m[0][3];
            r.m[1][3] = -m[1][3];
            r.m[2][3] = -m[2][3];
            return r;
        }
        const float inv = 1.0f / det;
        r.m[0][0] = (e * k - f * h) * inv;
        r.m[0][1] = (c * h - b * k) * inv;
        r.m[0][2] = (b * f - c * e) * inv;
        r.m[1][0] = (f * g - d * k) * inv;
        r.m[1][1] = (a * k - c * g) * inv;
        r.m[1][2] = (c * d - a * f) * inv;
        r.m[2][0] = (d * h - e * g) * inv;
        r.m[2][1] = (b * g - a * h) * inv;
        r.m[2][2] = (a * e - b * d) * inv;
        // The translation is undone after the inverse rotation and scale, hence it passes through
        // them. For scale 2 and translation 10, x becomes 0.5 * x - 5, so 14 gives 2.
        for (int i = 0; i < 3; ++i) {
            r.m[i][3] = -(r.m[i][0] * m[0][3] + r.m[i][1] * m[1][3] + r.m[i][2] * m[2][3]);
        }
        return r;
    }
};

// The parent's matrix stands on the left, so a point passes through this transform first and the
// root last.
Affine WorldOf(const SceneTransform& t) {
    Affine local = Affine::Local(t.LocalPosition(), t.LocalEulerAngles().z, t.LocalScale());
    if (const SceneTransform* parent = t.Parent()) return WorldOf(*parent) * local;
    return local;
}

}  // namespace

SceneTransform& SceneTransform::Create(Platform::World& world, std::string name, SceneTransform* parent) {
    Platform::Object* into = parent != nullptr ? &parent->GetObject() : nullptr;
    Platform::Object& object = world.CreateObject(std::move(name), into);
    return object.AddComponent<SceneTransform>();
}

SceneTransform* SceneTransform::Parent() const {
    Platform::Object* parent = GetObject().Parent();
    return parent != nullptr ? parent->GetComponent<SceneTransform>() : nullptr;
}

bool SceneTransform::SetParent(SceneTransform* parent, bool worldPositionStays) {
    Vector3 worldPosition;
    Vector3 worldScale;
    float worldRotation = 0.0f;
    // World values have to be read before the move, because afterwards Parent() leads up the new
    // chain.
    if (worldPositionStays) {
        worldPosition = Position();
        worldScale = LossyScale();
        worldRotation = WorldRotationZ();
    }
    // A refused move returns before any local value has been touched.
    if (!GetObject().SetParent(parent != nullptr ? &parent->GetObject() : nullptr)) return false;
    if (worldPositionStays) {
        if (SceneTransform* p = Parent()) {
            localPosition_ = WorldOf(*p).Inverse().Apply(worldPosition);
            const Vector3 ps = p->LossyScale();
            // Divides out the new parent's world scale: a world scale of 4 under a parent of 2
            // becomes 2 locally. An axis where the parent's scale is zero can't be divided, so it
            // keeps its old local scale.
            localScale_ = {ps.x != 0.0f ? worldScale.x / ps.x : localScale_.x,
                           ps.y != 0.0f ? worldScale.y / ps.y : localScale_.y,
                           ps.z != 0.0f ? worldScale.z / ps.z : localScale_.z};
            // Only the angle about z is converted: 30 degrees in the world under a parent at 90
            // becomes -60. The x and y angles stay as they were.
            localEuler_.z = worldRotation - p->WorldRotationZ();
        } else {
            localPosition_ = worldPosition;
            localScale_ = worldScale;
            localEuler_.z = worldRotation;
        }
    }
    return true;
}

void SceneTransform::SetRenderLayerRecursively(int layer) {
    // The number is passed down as given and clamped at each transform, so 40 is stored as 31.
    SetRenderLayer(layer);
    for (Platform::Object* child : GetObject().Children()) {
        if (auto* t = child->GetComponent<SceneTransform>()) {
            t->SetRenderLayerRecursively(layer);
        }
    }
}

Platform::Matrix4x4 SceneTransform::LocalToWorld() const {
    const Affine a = WorldOf(*this);
    Platform::Matrix4x4 out;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) out.At(row, column) = a.m[row][column];
    }
    // The affine form leaves out this constant row, so it is filled in here for the full 4x4
    // matrix.
    out.At(3, 0) = 0.0f;
    out.At(3, 1) = 0.0f;
    out.At(3, 2) = 0.0f;
    out.At(3, 3) = 1.0f;
    return out;
}

Vector3 SceneTransform::Position() const {
    const Affine a = WorldOf(*this);
    return {a.m[0][3], a.m[1][3], a.m[2][3]};
}

Vector3 SceneTransform::LossyScale() const {
    Vector3 s = localScale_;
    for (const SceneTransform* p = Parent(); p != nullptr; p = p->Parent()) {
        const Vector3 ps = p->LocalScale();
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

// The sum is not wrapped to one turn: 300 under a parent at 100 reads 400.
float SceneTransform::WorldRotationZ() const {
    float r = localEuler_.z;
    for (const SceneTransform* p = Parent(); p != nullptr; p = p->Parent()) r += p->LocalEulerAngles().z;
    return r;
}

Vector3 SceneTransform::TransformPoint(Vector3 local) const { return WorldOf(*this).Apply(local); }

// Where a zero scale makes the matrix singular, this only subtracts the world position, as Inverse
// does.
Vector3 SceneTransform::InverseTransformPoint(Vector3 world) const { return WorldOf(*this).Inverse().Apply(world); }

const std::string& SceneTransform::Name() const { return GetObject().Name(); }
void SceneTransform::SetName(std::string name) { GetObject().SetName(std::move(name)); }
bool SceneTransform::ActiveSelf() const { return GetObject().ActiveSelf(); }
bool SceneTransform::ActiveInHierarchy() const { return GetObject().ActiveInHierarchy(); }
void SceneTransform::SetActive(bool active) { GetObject().SetActive(active); }

void SceneTransform::DestroyObject() { GetWorld().Destroy(&GetObject()); }

}  // namespace Taleweave::Player
