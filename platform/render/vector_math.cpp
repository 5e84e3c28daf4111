/*
 * Builds and applies the renderer's 4x4 matrices and axis-aligned boxes. The factory functions
 * start from the identity that a default Matrix4x4 holds and overwrite only the cells they need,
 * so untouched cells keep their identity values. Cells are addressed as (row, column) through At,
 * while Inverse works on the flat array directly. The box functions convert between centre/extents
 * and corner form as needed, and Transformed ties the two types together by reading matrix cells
 * itself.
 */
#include "platform/render/vector_math.h"

#include <algorithm>

namespace Taleweave::Platform {

Matrix4x4 Matrix4x4::Translation(Vector3 t) {
    Matrix4x4 r;
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    Matrix4x4 r;
    r.At(0, 0) = s.x;
    r.At(1, 1) = s.y;
    r.At(2, 2) = s.z;
    return r;
}

// The angle is converted and evaluated in double and rounded once at the end. Right angles are
// still not exact: at 90 degrees the cosine comes out as a tiny non-zero number, so compare
// results with a tolerance.
Matrix4x4 Matrix4x4::RotationZ(float degrees) {
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    Matrix4x4 r;
    r.At(0, 0) = c;
    r.At(0, 1) = -s;
    r.At(1, 0) = s;
    r.At(1, 1) = c;
    return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 translation, float rotationZDegrees, Vector3 scale) {
    // Zero degrees starts from the identity and skips the trigonometry; the steps below are the
    // same either way.
    Matrix4x4 r = rotationZDegrees == 0.0f ? Matrix4x4{} : RotationZ(rotationZDegrees);
    // Multiplying whole columns is the same as a product with a scale matrix on the right, so
    // scale acts before rotation. With 90 degrees and scale (2, 3, 1), column 0 becomes about (0,
    // 2, 0) and column 1 about (-3, 0, 0). Row 3 is left alone and stays 0, 0, 0, 1.
    for (int row = 0; row < 3; ++row) {
        r.At(row, 0) *= scale.x;
        r.At(row, 1) *= scale.y;
        r.At(row, 2) *= scale.z;
    }
    r.At(0, 3) = translation.x;
    r.At(1, 3) = translation.y;
    r.At(2, 3) = translation.z;
    return r;
}

Matrix4x4 Matrix4x4::Orthographic(float left, float right, float bottom, float top, float near, float far) {
    Matrix4x4 r;
    const float w = right - left;
    const float h = top - bottom;
    const float d = far - near;
    // An axis of zero size gets scale 0 and offset 0, so its coordinates all map to 0 instead of
    // dividing by zero. For near 1 and far 11 the depth scale is 0.2 and the offset -1.2, which
    // takes z = 1 to -1, z = 6 to 0 and z = 11 to 1.
    r.At(0, 0) = w != 0.0f ? 2.0f / w : 0.0f;
    r.At(1, 1) = h != 0.0f ? 2.0f / h : 0.0f;
    r.At(2, 2) = d != 0.0f ? 2.0f / d : 0.0f;
    r.At(0, 3) = w != 0.0f ? -(right + left) / w : 0.0f;
    r.At(1, 3) = h != 0.0f ? -(top + bottom) / h : 0.0f;
    r.At(2, 3) = d != 0.0f ? -(far + near) / d : 0.0f;
    return r;
}

// In a * b the right-hand matrix acts first on a column vector. The sums go into a separate
// result, so an assignment such as m = m * b never reads a half-written operand.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.At(row, k) * b.At(k, column);
            r.At(row, column) = sum;
        }
    }
    return r;
}

Vector4 Matrix4x4::Multiply(Vector4 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
            At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
            At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 r = Multiply({p.x, p.y, p.z, 1.0f});
    // A w of 1 needs no division, and a w of 0 has no finite quotient, so both return the
    // undivided components. Otherwise (4, 6, 2) with w = 2 becomes (2, 3, 1).
    if (r.w == 0.0f || r.w == 1.0f) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// Row 3 is ignored, so this agrees with MultiplyPoint only when that row is 0, 0, 0, 1; a
// projective matrix needs MultiplyPoint.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
            At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
            At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z, At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

// Fills inv with the transposed cofactors and divides by the determinant. The flat indices work
// for column-major storage because inverting a transpose gives the transpose of the inverse. For a
// scale of (2, 4, 1), inv[0] is 4 and the determinant 2 * 4 = 8, so the first cell becomes 0.5.
Matrix4x4 Matrix4x4::Inverse() const {
    // Cofactor expansion in double precision.
    std::array<double, 16> a{};
    for (size_t i = 0; i < 16; ++i) a[i] = m[i];
    std::array<double, 16> inv{};
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Reuses the four cofactors already computed for a[0] to a[3], so the inv entries must be
    // filled before this.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The test is for exactly zero, so a nearly singular matrix is still inverted and may yield
    // very large cells. Infinite or NaN input also ends here, and callers cannot tell this
    // identity from a real result.
    if (det == 0.0 || !std::isfinite(det)) return {};
    Matrix4x4 r;
    for (size_t i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / det);
    return r;
}

// The corners are not sorted: each component of min must be no greater than that of max, or the
// extents turn negative and Contains rejects every point.
Bounds Bounds::FromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }

// Faces belong to the box, so a box with zero thickness still contains points lying in its plane.
bool Bounds::Contains(Vector3 p) const {
    const Vector3 lo = Min();
    const Vector3 hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Boxes overlap when their ranges meet on all three axes; merely touching counts.
bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 a0 = Min(), a1 = Max(), b0 = other.Min(), b1 = other.Max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

void Bounds::Encapsulate(const Bounds& other) {
    // All four corners are read before *this is overwritten. A default box is the single point at
    // the origin, not an empty box, so growing one keeps the origin inside.
    const Vector3 a0 = Min(), a1 = Max(), b0 = other.Min(), b1 = other.Max();
    *this = FromMinMax({std::min(a0.x, b0.x), std::min(a0.y, b0.y), std::min(a0.z, b0.z)},
                       {std::max(a1.x, b1.x), std::max(a1.y, b1.y), std::max(a1.z, b1.z)});
}

// Moves the centre as a point and sums the absolute matrix cells times the extents, which gives
// the farthest reach on each axis without visiting eight corners. Extents (1, 0.5, 0) turned by 90
// degrees become about (0.5, 1, 0). At other angles the result is looser than the shape, so
// chaining calls can grow the box more than one call with the combined matrix.
Bounds Bounds::Transformed(const Matrix4x4& matrix) const {
    const Vector3 c = matrix.MultiplyPoint3x4(center);
    Vector3 e;
    e.x = std::fabs(matrix.At(0, 0)) * extents.x + std::fabs(matrix.At(0, 1)) * extents.y +
          std::fabs(matrix.At(0, 2)) * extents.z;
    e.y = std::fabs(matrix.At(1, 0)) * extents.x + std::fabs(matrix.At(1, 1)) * extents.y +
          std::fabs(matrix.At(1, 2)) * extents.z;
    e.z = std::fabs(matrix.At(2, 0)) * extents.x + std::fabs(matrix.At(2, 1)) * extents.y +
          std::fabs(matrix.At(2, 2)) * extents.z;
    return {c, e};
}

}  // namespace Taleweave::Platform
