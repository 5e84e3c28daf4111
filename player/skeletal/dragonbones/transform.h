#pragma once
// The maths of the skeleton's frames: a local transform as the data gives it, and the 2D affine
// matrix it makes. The data's own frame: x to the right, y downwards, angles in radians growing
// clockwise on screen.

namespace Taleweave::Player::DragonBones {

// A local transform: translation, the angle of the x axis (rotation), the extra angle of the
// y axis (skew) and the axis scales.
struct Transform {
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float skew = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// A 2D affine matrix: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Matrix {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    static Matrix From(const Transform& t);
    Matrix operator*(const Matrix& local) const;  // this then local: parent * child
    void Apply(float x, float y, float& outX, float& outY) const {
        outX = a * x + c * y + tx;
        outY = b * x + d * y + ty;
    }
    Matrix Inverted() const;
};

}  // namespace Taleweave::Player::DragonBones
