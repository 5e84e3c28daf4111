#pragma once
// Scene2D::Node: the base of every live node of the 2D scene. It fixes the ten operations
// that the scene and parent nodes apply to any node, each doing nothing by default, and holds
// the node's id number `rid` from the scene-wide id-number table.
//
// Nodes are shared objects (std::shared_ptr): a parent grouping node holds its children,
// everything else refers to a node by a weak reference. A node kind is made by a static
// Create of its own, which builds the complete node and then appends it to its parent
// (TransformNodeInstance::Attach), so that the parent's AddChild sees the finished node.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/scene/scene2d.h"

namespace Taleweave::Player {

class Scene2D::Node : public std::enable_shared_from_this<Scene2D::Node> {
public:
    // Takes the id number of `id`, registering the text when it is new (-1 for empty text).
    explicit Node(std::string_view id);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The id number of `id`: -1 for empty text; the number given to it before; for a new text
    // -1 when `create` is false, otherwise the table's entry count, which is then recorded.
    static int GetRid(std::string_view id, bool create);
    // Empties the id-number table; numbering starts again at 0. Only the scene calls it.
    static void ClearRidTable();
    static std::size_t RidTableSize();

    // 1. Depth along the view axis within the parent; smaller is nearer the viewer.
    virtual void SetZ(float z);
    // 2. Shows (true) or hides the node and everything it draws.
    virtual void SetActive(bool active);
    // 3. The tint of what the node draws in `layer`; saturation 1 keeps colours, 0 is grey.
    virtual void SetLayerColor(const std::string& layer, Platform::Color color, float saturation);
    // 4. Plays `animation`: t below 0 repeating in real time, 0..1 that fraction; none stops.
    virtual void Animate(const std::string& animation, float t);
    // 5. The scene object's variables (the object's own map, not a copy).
    virtual void SetVariables(const Variables& variables);
    // 6. The world box of what the node draws now; false (and a zero box) when nothing.
    virtual bool GetBounds(Platform::Bounds& bounds);
    // 7. Whether the node covers the world point.
    virtual bool HitTest(Platform::Vector2 point);
    // 8. The names of the layers it draws in, each once; none when it draws in none.
    virtual std::optional<std::vector<std::string>> GetLayers();
    // 9. Once per frame with the seconds since the last frame. (This base one notes that it
    // ran: a node kind without an Update of its own is left out of later walks; an override
    // must not call it.)
    virtual void Update(float dt);
    // 10. Releases every engine object of the node and of the nodes below it.
    virtual void Destroy();

    // Runs once, when the finished node has been appended to its parent (or has none).
    virtual void OnAttached();

    int rid = -1;

    // Whether the node's Update is the base one, which does nothing (known once it ran).
    bool IdleUpdate() const { return idleUpdate_; }

private:
    bool idleUpdate_ = false;
};

// The smallest box holding both boxes.
Platform::Bounds Encapsulate(const Platform::Bounds& a, const Platform::Bounds& b);

}  // namespace Taleweave::Player
