#pragma once
// UiWorld: what the UI keeps for one world. Its change counters (what canvases and rect caches
// compare against), its enabled canvases and its enabled event systems belong to that world
// alone: a change in one world never makes another's canvases lay out again, and each world
// has its own current event system. The world holds the record (World::UiRecord), made on
// first use and destroyed after the world's objects.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/world.h"

namespace Taleweave::Platform::UI {

class Canvas;
class EventSystem;

class UiWorld final : public WorldRecord {
public:
    // The record of `world`, made when it has none yet.
    static UiWorld& Of(World& world) {
        if (WorldRecord* record = world.UiRecord()) return static_cast<UiWorld&>(*record);
        auto made = std::make_unique<UiWorld>();
        UiWorld& ref = *made;
        world.SetUiRecord(std::move(made));
        return ref;
    }
    // The record of `world`; null while the UI has not touched it.
    static const UiWorld* Find(const World& world) { return static_cast<const UiWorld*>(world.UiRecord()); }

    // Raised by every change to UI state that can move or redraw something; the structure
    // counter also when UI components are enabled or disabled. Both start at 1.
    uint64_t generation = 1;
    uint64_t structure = 1;
    // Enabled canvases and event systems, in the order they were enabled.
    std::vector<Canvas*> canvases;
    std::vector<EventSystem*> eventSystems;

    template <class T>
    static void Remove(std::vector<T*>& list, const T* item) {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }
};

}  // namespace Taleweave::Platform::UI
