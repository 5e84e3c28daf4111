/*
 * Gives scene nodes their do-nothing defaults, numbers their id texts and merges bounding boxes.
 * The id table belongs to the current SceneServices, not to the nodes, so two numbers can be
 * compared only when they come from the same table with no clearing in between.
 */
#include "player/scene/scene_node.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "player/scene/scene_services.h"

namespace Taleweave::Player {

namespace {

RidTable& Rids() { return SceneServices::Current().rids; }

}  // namespace

Scene2D::Node::Node(std::string_view id) : rid(GetRid(id, true)) {}

Scene2D::Node::~Node() = default;

int Scene2D::Node::GetRid(std::string_view id, bool create) {
    if (id.empty()) return -1;
    RidTable& table = Rids();
    // 0 is a valid number, so a found text is recognised by >= 0.
    if (const int found = table.Find(id); found >= 0) return found;
    return create ? table.Add(id) : -1;
}

void Scene2D::Node::ClearRidTable() { Rids().Clear(); }

std::size_t Scene2D::Node::RidTableSize() { return Rids().Size(); }

void Scene2D::Node::SetZ(float) {}
void Scene2D::Node::SetActive(bool) {}
void Scene2D::Node::SetLayerColor(const std::string&, Platform::Color, float) {}
void Scene2D::Node::Animate(const std::string&, float) {}
void Scene2D::Node::SetVariables(const Variables&) {}

bool Scene2D::Node::GetBounds(Platform::Bounds& bounds) {
    // The caller's box is overwritten even though the answer is false, so no earlier value remains
    // in it.
    bounds = Platform::Bounds{};
    return false;
}

bool Scene2D::Node::HitTest(Platform::Vector2) { return false; }
std::optional<std::vector<std::string>> Scene2D::Node::GetLayers() { return std::nullopt; }
void Scene2D::Node::Update(float) { idleUpdate_ = true; }
void Scene2D::Node::Destroy() {}
void Scene2D::Node::OnAttached() {}

// A zero box is not neutral here: it stretches the result to the origin.
Platform::Bounds Encapsulate(const Platform::Bounds& a, const Platform::Bounds& b) {
    const Platform::Vector3 amin = a.Min(), amax = a.Max(), bmin = b.Min(), bmax = b.Max();
    const Platform::Vector3 lo{std::min(amin.x, bmin.x), std::min(amin.y, bmin.y), std::min(amin.z, bmin.z)};
    const Platform::Vector3 hi{std::max(amax.x, bmax.x), std::max(amax.y, bmax.y), std::max(amax.z, bmax.z)};
    Platform::Bounds out;
    // Turns corners back into centre and half size: x ranges 0 to 2 and 1 to 5 give lo 0, hi 5,
    // centre 2.5 and extent 2.5.
    out.center = (lo + hi) * 0.5f;
    out.extents = (hi - lo) * 0.5f;
    return out;
}

}  // namespace Taleweave::Player
