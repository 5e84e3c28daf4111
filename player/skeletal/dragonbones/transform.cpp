/*
 * Turns local transforms into affine matrices, chains them parent to child and undoes them.
 */
#include "player/skeletal/dragonbones/transform.h"

#include <cmath>

namespace Taleweave::Player::DragonBones {

Matrix Matrix::From(const Transform& t) {
    Matrix m;
    const float cosR = std::cos(t.rotation);
    const float sinR = std::sin(t.rotation);
    m.a = cosR * t.scaleX;
    m.b = sinR * t.scaleX;
    // Without skew both axes share one angle, so the sine and cosine are reused; otherwise the y
    // axis turns by rotation + skew.
    if (t.skew == 0.0f) {
        m.c = -sinR * t.scaleY;
        m.d = cosR * t.scaleY;
    } else {
        m.c = -std::sin(t.rotation + t.skew) * t.scaleY;
        m.d = std::cos(t.rotation + t.skew) * t.scaleY;
    }
    m.tx = t.x;
    m.ty = t.y;
    return m;
}

Matrix Matrix::operator*(const Matrix& l) const {
    Matrix m;
    m.a = a * l.a + c * l.b;
    m.b = b * l.a + d * l.b;
    m.c = a * l.c + c * l.d;
    m.d = b * l.c + d * l.d;
    m.tx = a * l.tx + c * l.ty + tx;
    m.ty = b * l.tx + d * l.ty + ty;
    return m;
}

Matrix Matrix::Inverted() const {
    const float det = a * d - b * c;
    // A zero scale flattens the matrix and leaves nothing to divide by, so only the translation is
    // undone.
    if (det == 0.0f) return Matrix{1.0f, 0.0f, 0.0f, 1.0f, -tx, -ty};
    Matrix m;
    m.a = d / det;
    m.b = -b / det;
    m.c = -c / det;
    m.d = a / det;
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    return m;
}

}  // namespace Taleweave::Player::DragonBones
