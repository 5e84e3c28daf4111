#pragma once
// UiWorld: what the UI keeps for one world. Its change counters (what canvases and rect caches
// compare against), its enabled canvases and its enabled event systems belong to that world
// alone: a change in one world never makes another's canvases lay out again, and each world
// has its own current event system. So do the defaults its owner gives the world's UI: the
// font its texts start with and the screen size of its canvases. The world holds the record
// (World::UiRecord), made on first use and destroyed after the world's objects.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/font_chain.h"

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

    // Canvas: the screen size of a canvas of this world that has none of its own (0: the
    // render device's).
    struct ScreenSize {
        int width = 0;
        int height = 0;
    } defaultScreenSize;
    // Text: the font every text made in this world starts with (none: DefaultFont's choice).
    std::shared_ptr<const IFontMetric> defaultFont;

    // The font a new text of this world takes: `defaultFont`, else the world's default chain
    // (FontChain::Default, made on first use and kept with the world), else, when that has no
    // face, the fake metric.
    const std::shared_ptr<const IFontMetric>& DefaultFont() {
        if (defaultFont) return defaultFont;
        if (!defaultChain_) {
            std::shared_ptr<FontChain> chain = FontChain::Default();
            if (chain && !chain->Faces().empty()) {
                defaultChain_ = std::move(chain);
            } else {
                defaultChain_ = FakeFontMetric::Instance();
            }
        }
        return defaultChain_;
    }

    template <class T>
    static void Remove(std::vector<T*>& list, const T* item) {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }

private:
    std::shared_ptr<const IFontMetric> defaultChain_;
};

}  // namespace Taleweave::Platform::UI
