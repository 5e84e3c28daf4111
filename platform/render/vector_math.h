#pragma once
// Small value types of the renderer: 2-, 3- and 4-component float vectors, an RGBA colour,
// a 4x4 matrix (column vectors, column-major storage as GL takes it), an axis-aligned box and
// a rectangle, and pi in single precision. 32-bit floats throughout.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Taleweave::Platform {

// Pi, pi / 2 and 2 pi rounded to the nearest float.
inline constexpr float kPiF = 3.1415927f;
inline constexpr float kHalfPiF = 1.5707964f;
inline constexpr float kTwoPiF = 6.2831855f;
static_assert(std::bit_cast<std::uint32_t>(kPiF) == 0x40490FDBu);
static_assert(std::bit_cast<std::uint32_t>(kHalfPiF) == 0x3FC90FDBu);
static_assert(std::bit_cast<std::uint32_t>(kTwoPiF) == 0x40C90FDBu);

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2 a, Vector2 b) = default;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vector3 a, Vector3 b) = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    friend bool operator==(Vector4 a, Vector4 b) = default;
};

// Linear RGBA colour, components nominally 0 to 1 (not clamped).
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
    friend bool operator==(Color x, Color y) = default;
    friend Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    Vector4 ToVector() const { return {r, g, b, a}; }
    static Color FromVector(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
};

// A rectangle by its lower-left corner and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(Rect a, Rect b) = default;
};

// 4x4 matrix acting on column vectors; m[column * 4 + row].
struct Matrix4x4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 Translation(Vector3 t);
    static Matrix4x4 Scale(Vector3 s);
    // Rotation about the view axis (z), counter-clockwise, in degrees.
    static Matrix4x4 RotationZ(float degrees);
    // Translation * RotationZ * Scale.
    static Matrix4x4 TRS(Vector3 translation, float rotationZDegrees, Vector3 scale);
    // GL-style orthographic projection of the box [left, right] x [bottom, top] x [near, far]
    // along +z (larger z is farther) onto clip space.
    static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float near, float far);

    float At(int row, int column) const { return m[static_cast<size_t>(column * 4 + row)]; }
    float& At(int row, int column) { return m[static_cast<size_t>(column * 4 + row)]; }

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    Vector3 MultiplyPoint(Vector3 p) const;     // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine part only
    Vector3 MultiplyVector(Vector3 v) const;    // no translation
    Vector4 Multiply(Vector4 v) const;
    // The inverse; the identity when the matrix is singular.
    Matrix4x4 Inverse() const;
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) = default;
};

// Axis-aligned box by centre and extents (half sizes).
struct Bounds {
    Vector3 center;
    Vector3 extents;

    static Bounds FromMinMax(Vector3 min, Vector3 max);
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.0f; }
    bool Contains(Vector3 p) const;
    bool Intersects(const Bounds& other) const;
    void Encapsulate(const Bounds& other);
    // The box enclosing this box carried through `matrix` (affine).
    Bounds Transformed(const Matrix4x4& matrix) const;
    friend bool operator==(const Bounds& a, const Bounds& b) = default;
};

}  // namespace Taleweave::Platform
