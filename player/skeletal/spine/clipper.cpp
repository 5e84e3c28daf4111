/*
 * Cuts triangles down to the part inside a polygon that need not be convex. Begin tidies the
 * polygon, turns it counter-clockwise and splits it into convex pieces; ClipTriangle then cuts a
 * triangle against each piece and appends what remains. Begin must have returned true first,
 * otherwise ClipTriangle adds nothing. The pieces are kept between calls and rebuilt only when the
 * tidied polygon changes. Working lists are members that are reused, so one Clipper cannot serve
 * two threads at once.
 */
#include "player/skeletal/spine/clipper.h"

#include <algorithm>
#include <cmath>

namespace Taleweave::Player::Spine {

namespace {

// Twice the signed area of (o, a, b): positive when they turn counter-clockwise.
float Cross(float ox, float oy, float ax, float ay, float bx, float by) {
    // For (0, 0), (1, 0), (0, 1) this is 1 * 1 - 0 * 0 = 1, twice the triangle's area of 0.5. Zero
    // means the three points are on one line.
    return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
}

float Cross(const std::vector<float>& p, int o, int a, int b) {
    // The arguments are point numbers; point i has its x at 2 * i and its y right after it.
    return Cross(p[2 * o], p[2 * o + 1], p[2 * a], p[2 * a + 1], p[2 * b], p[2 * b + 1]);
}

// Whether the polygon of indices into `p` turns left at every corner.
bool Convex(const std::vector<float>& p, const std::vector<int>& polygon) {
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        // Zero passes, so a straight corner counts as convex. Merged pieces may contain such
        // corners.
        if (Cross(p, polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]) < 0.0f) return false;
    }
    return true;
}

// Whether `q` lies inside triangle (a, b, c), counter-clockwise, or on its edges.
bool InTriangle(const std::vector<float>& p, int a, int b, int c, int q) {
    return Cross(p, a, b, q) >= 0.0f && Cross(p, b, c, q) >= 0.0f && Cross(p, c, a, q) >= 0.0f;
}

}  // namespace

// Reads 2 * pointCount floats. Returns false for a coordinate that is not finite, for fewer than
// three distinct corners, for a polygon without area and for one where no ear can be found.
bool Clipper::Begin(const float* polygon, int pointCount) {
    // Cleared first, so that each early return leaves the clipper inactive instead of clipping
    // with the previous polygon.
    active_ = false;
    // The points without repeats, then without points on a straight run.
    polygon_.clear();
    for (int i = 0; i < pointCount; ++i) {
        const float x = polygon[2 * i];
        const float y = polygon[2 * i + 1];
        // A NaN makes the flatness comparisons below false, so without this test it would pass as
        // a real corner.
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        const size_t n = polygon_.size();
        if (n >= 2 && polygon_[n - 2] == x && polygon_[n - 1] == y) continue;
        polygon_.push_back(x);
        polygon_.push_back(y);
    }
    // Drops a last point that repeats the first, since the code below closes the polygon itself by
    // wrapping the index.
    while (polygon_.size() >= 4 && polygon_[0] == polygon_[polygon_.size() - 2] && polygon_[1] == polygon_.back()) {
        polygon_.resize(polygon_.size() - 2);
    }
    // The scale of the polygon decides what counts as a straight run.
    float extent = 0.0f;
    for (float v : polygon_) extent = std::max(extent, std::fabs(v));
    // Cross gives an area, so the tolerance grows with the square of the largest coordinate: for
    // 200 it is 1e-9 * 40000 = 0.00004. The lower bound of 1 keeps it from vanishing for tiny
    // polygons.
    const float flat = 1e-9f * std::max(extent * extent, 1.0f);
    // Removing a point changes the corners at both its neighbours, so the scan starts over after
    // each removal, until none is flat or fewer than three points remain.
    for (bool removed = true; removed && polygon_.size() >= 6;) {
        removed = false;
        const int n = static_cast<int>(polygon_.size() / 2);
        for (int i = 0; i < n; ++i) {
            if (std::fabs(Cross(polygon_, (i + n - 1) % n, i, (i + 1) % n)) <= flat) {
                polygon_.erase(polygon_.begin() + 2 * i, polygon_.begin() + 2 * i + 2);
                removed = true;
                break;
            }
        }
    }
    const int n = static_cast<int>(polygon_.size() / 2);
    if (n < 3) return false;
    float area = 0.0f;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        // Sums to twice the signed area, the same measure as Cross, so the same tolerance applies.
        // A negative sum means clockwise.
        area += polygon_[2 * i] * polygon_[2 * j + 1] - polygon_[2 * j] * polygon_[2 * i + 1];
    }
    if (std::fabs(area) <= flat) return false;
    if (area < 0.0f) {
        // Counter-clockwise from here on.
        for (int i = 0, j = n - 1; i < j; ++i, --j) {
            std::swap(polygon_[2 * i], polygon_[2 * j]);
            std::swap(polygon_[2 * i + 1], polygon_[2 * j + 1]);
        }
    }
    // A window that did not move keeps its pieces.
    if (madeValid_ && made_ == polygon_) {
        // The comparison uses the tidied points, so the same polygon given with an extra repeated
        // point also ends here.
        active_ = true;
        return true;
    }
    // Stays false until the pieces are complete. If ear clipping gives up halfway, a later Begin
    // with the old polygon must not take the partial pieces for finished ones.
    madeValid_ = false;
    pieceCount_ = 0;
    indexPieceCount_ = 0;
    boxes_.clear();

    // A new piece of polygon indices, reusing the storage of earlier ones.
    auto newPiece = [this]() -> std::vector<int>& {
        // indexPieces_ never shrinks here; indexPieceCount_ says how many entries are in use.
        // Adding an entry may move the others, so a returned reference holds only until the next
        // call.
        if (indexPieceCount_ == indexPieces_.size()) indexPieces_.emplace_back();
        std::vector<int>& piece = indexPieces_[indexPieceCount_++];
        piece.clear();
        return piece;
    };
    left_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) left_[static_cast<size_t>(i)] = i;
    if (Convex(polygon_, left_)) {
        newPiece() = left_;
    } else {
        // Ear clipping: cut off a corner that turns left and holds no other point.
        while (left_.size() > 3) {
            // Each round removes one corner and makes one triangle. Five points give two ears and
            // the remaining three corners, so three triangles before merging.
            const size_t m = left_.size();
            bool cut = false;
            for (size_t i = 0; i < m && !cut; ++i) {
                const int a = left_[(i + m - 1) % m];
                const int b = left_[i];
                const int c = left_[(i + 1) % m];
                // A corner that turns right or runs straight cannot be an ear.
                if (Cross(polygon_, a, b, c) <= 0.0f) continue;
                bool empty = true;
                for (int q : left_) {
                    if (q == a || q == b || q == c) continue;
                    // A polygon may pass through the same place twice, as where a seam joins a
                    // hole to the outline. A point lying exactly on a or c must not block the ear,
                    // or such polygons could not be cut.
                    const bool same =
                        (polygon_[2 * q] == polygon_[2 * a] && polygon_[2 * q + 1] == polygon_[2 * a + 1]) ||
                        (polygon_[2 * q] == polygon_[2 * c] && polygon_[2 * q + 1] == polygon_[2 * c + 1]);
                    if (!same && InTriangle(polygon_, a, b, c, q)) {
                        empty = false;
                        break;
                    }
                }
                if (!empty) continue;
                std::vector<int>& ear = newPiece();
                ear.push_back(a);
                ear.push_back(b);
                ear.push_back(c);
                // Only the tip b leaves the outline; a and c stay and become neighbours.
                left_.erase(left_.begin() + static_cast<std::ptrdiff_t>(i));
                cut = true;
            }
            if (!cut) return false;  // the polygon crosses itself
        }
        newPiece() = left_;
        // Merge pieces across a shared edge while the union stays convex.
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < indexPieceCount_ && !merged; ++i) {
                for (size_t j = i + 1; j < indexPieceCount_ && !merged; ++j) {
                    const std::vector<int>& p = indexPieces_[i];
                    const std::vector<int>& q = indexPieces_[j];
                    for (size_t k = 0; k < p.size() && !merged; ++k) {
                        const int u = p[k];
                        const int v = p[(k + 1) % p.size()];
                        for (size_t l = 0; l < q.size(); ++l) {
                            // Both pieces run counter-clockwise, so a shared edge appears as u to
                            // v in one and v to u in the other.
                            if (q[l] != v || q[(l + 1) % q.size()] != u) continue;
                            // p from v round to u, then q's points between u and v.
                            joined_.clear();
                            // With p = 0, 1, 2 and q = 0, 2, 3 the shared edge is 2 to 0. p gives
                            // 0, 1, 2 and q adds 3, so the union is 0, 1, 2, 3. Starting at t = 2
                            // skips v and u, which p already supplied.
                            for (size_t t = 0; t < p.size(); ++t) joined_.push_back(p[(k + 1 + t) % p.size()]);
                            for (size_t t = 2; t < q.size(); ++t) joined_.push_back(q[(l + t) % q.size()]);
                            // Gives up on this edge only; the search goes on with p's next edge.
                            if (!Convex(polygon_, joined_)) break;
                            indexPieces_[i].swap(joined_);
                            // The last piece in use takes the merged one's place.
                            indexPieces_[j].swap(indexPieces_[indexPieceCount_ - 1]);
                            --indexPieceCount_;
                            merged = true;
                            break;
                        }
                    }
                }
            }
        }
    }
    if (pieces_.size() < indexPieceCount_) pieces_.resize(indexPieceCount_);
    for (size_t i = 0; i < indexPieceCount_; ++i) {
        const std::vector<int>& piece = indexPieces_[i];
        std::vector<float>& points = pieces_[i];
        points.clear();
        // Starts from the piece's first point, which exists because each piece has at least three
        // corners.
        Box box{polygon_[2 * piece[0]], polygon_[2 * piece[0] + 1], polygon_[2 * piece[0]], polygon_[2 * piece[0] + 1]};
        for (int index : piece) {
            const float x = polygon_[2 * index];
            const float y = polygon_[2 * index + 1];
            points.push_back(x);
            points.push_back(y);
            box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x), std::max(box.maxY, y)};
        }
        boxes_.push_back(box);
    }
    pieceCount_ = indexPieceCount_;
    made_ = polygon_;
    madeValid_ = true;
    active_ = true;
    return true;
}

// Appends to both lists without clearing them, so results of several triangles can be gathered.
// The input may wind either way, since only the pieces need a fixed direction.
void Clipper::ClipTriangle(const float* a, const float* b, const float* c, std::vector<ClippedPoint>& points,
                           std::vector<int>& triangles) {
    if (!active_) return;
    const float minX = std::min({a[0], b[0], c[0]});
    const float maxX = std::max({a[0], b[0], c[0]});
    const float minY = std::min({a[1], b[1], c[1]});
    const float maxY = std::max({a[1], b[1], c[1]});
    for (size_t piece = 0; piece < pieceCount_; ++piece) {
        const Box& box = boxes_[piece];
        // Skips pieces whose box the triangle's box does not reach. Boxes that merely touch go on
        // to the exact cut.
        if (maxX < box.minX || minX > box.maxX || maxY < box.minY || minY > box.maxY) continue;
        const std::vector<float>& edges = pieces_[piece];
        work_.clear();
        // The weights say how much of each corner a point holds. Corners start with a single 1,
        // and cuts blend them: the middle of a and b gets 0.5, 0.5, 0.
        work_.push_back({a[0], a[1], {1.0f, 0.0f, 0.0f}});
        work_.push_back({b[0], b[1], {0.0f, 1.0f, 0.0f}});
        work_.push_back({c[0], c[1], {0.0f, 0.0f, 1.0f}});
        bool inside = true;  // the whole triangle lies in this piece
        const size_t n = edges.size() / 2;
        // Each edge keeps what lies on its left, and the result is the input for the next edge.
        // This gives the exact overlap only because the piece is convex.
        for (size_t e = 0; e < n && !work_.empty(); ++e) {
            const float ex = edges[2 * e];
            const float ey = edges[2 * e + 1];
            const float fx = edges[2 * ((e + 1) % n)];
            const float fy = edges[2 * ((e + 1) % n) + 1];
            next_.clear();
            const size_t m = work_.size();
            for (size_t i = 0; i < m; ++i) {
                const ClippedPoint& s = work_[i];
                const ClippedPoint& t = work_[(i + 1) % m];
                const float ds = Cross(ex, ey, fx, fy, s.x, s.y);
                const float dt = Cross(ex, ey, fx, fy, t.x, t.y);
                if (ds >= 0.0f) next_.push_back(s);
                // The ends lie on different sides, so ds - dt cannot be zero. With ds = 3 and dt =
                // -1, k is 3 / 4 and the cut lies three quarters of the way from s to t.
                if ((ds >= 0.0f) != (dt >= 0.0f)) {
                    // Where the side s -> t crosses the edge's line.
                    const float k = ds / (ds - dt);
                    ClippedPoint cut;
                    cut.x = s.x + (t.x - s.x) * k;
                    cut.y = s.y + (t.y - s.y) * k;
                    for (int w = 0; w < 3; ++w) cut.w[w] = s.w[w] + (t.w[w] - s.w[w]) * k;
                    next_.push_back(cut);
                }
                if (ds < 0.0f) inside = false;
            }
            // s and t refer to work_ while points are added to next_, so the two lists change
            // places only after the whole outline has been walked.
            std::swap(work_, next_);
        }
        // Fewer than three points enclose no area. The rest is convex and is split as a fan around
        // its first point: five points starting at index 10 give 10, 11, 12, then 10, 12, 13 and
        // 10, 13, 14.
        if (work_.size() >= 3) {
            const int first = static_cast<int>(points.size());
            points.insert(points.end(), work_.begin(), work_.end());
            for (int k = 1; k + 1 < static_cast<int>(work_.size()); ++k) {
                triangles.push_back(first);
                triangles.push_back(first + k);
                triangles.push_back(first + k + 1);
            }
        }
        if (inside) return;  // the pieces do not overlap: no other holds any of it
    }
}

}  // namespace Taleweave::Player::Spine
