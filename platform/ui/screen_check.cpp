#include "platform/ui/screen_check.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <unordered_map>

#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace Taleweave::Platform::UI {

namespace {

// Half a pixel either way is rounding, not a fault.
constexpr float kSlack = 0.5f;

std::string PathOf(const Object& object) {
    std::string path = object.Name();
    for (const Object* o = object.Parent(); o != nullptr; o = o->Parent()) path = o->Name() + "/" + path;
    return path;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Number(float value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 1);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::to_string(value);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

std::string Point(float x, float y) { return '(' + Number(x) + ", " + Number(y) + ')'; }

std::string Box(const Rect& r) { return Point(r.x, r.y) + " " + Number(r.width) + "x" + Number(r.height); }

bool Empty(const Rect& r) { return r.width <= kSlack || r.height <= kSlack; }

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Contains(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// A short form of a text for a message.
std::string Excerpt(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? ' ' : c;
    constexpr size_t kMax = 40;
    if (out.size() > kMax) {
        size_t cut = kMax;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        out = out.substr(0, cut) + "…";
    }
    return out;
}

class Checker {
public:
    Checker(World& world, int width, int height)
        : world_(world), screen_{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)} {}

    std::vector<std::string> Run() {
        Canvas::ForceUpdateCanvases(world_);
        std::vector<Canvas*> canvases;
        for (Canvas* canvas : Canvas::RootCanvases(world_)) {
            // A canvas drawn by a world camera (into a picture) is not on the screen itself.
            if (canvas->WorldCamera() == nullptr) canvases.push_back(canvas);
        }
        for (Canvas* canvas : canvases) Index(canvas->GetObject(), *canvas);
        for (Canvas* canvas : canvases) FindOpaqueLayers(*canvas);
        for (Canvas* canvas : canvases) CheckControls(canvas->GetObject());
        for (Canvas* canvas : canvases) CheckTexts(*canvas);
        CheckCoveredTexts(canvases);
        return std::move(problems_);
    }

private:
    // Draw order and root canvas of every active object.
    void Index(Object& object, Canvas& canvas) {
        if (!object.ActiveInHierarchy()) return;
        order_[&object] = next_++;
        canvasOf_[&object] = &canvas;
        for (Object* child : object.Children()) Index(*child, canvas);
    }

    std::optional<Rect> ScreenRect(const Object& object) const {
        const auto* rect = object.GetComponent<RectTransform>();
        const auto canvas = canvasOf_.find(&object);
        if (rect == nullptr || canvas == canvasOf_.end()) return std::nullopt;
        const Rect r = rect->CanvasRect();
        const Vector2 low = canvas->second->CanvasToScreen({r.x, r.y});
        const Vector2 high = canvas->second->CanvasToScreen({r.x + r.width, r.y + r.height});
        return Rect{std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                    std::abs(high.y - low.y)};
    }

    // The part of `rect` its masks let through; `masked` tells whether any mask cut it.
    Rect Clipped(const Object& object, Rect rect, bool& masked) const {
        masked = false;
        for (const Object* o = object.Parent(); o != nullptr; o = o->Parent()) {
            if (o->GetComponent<RectMask>() == nullptr) continue;
            const std::optional<Rect> mask = ScreenRect(*o);
            if (!mask) continue;
            const Rect cut = Intersect(rect, *mask);
            if (!Contains(cut, rect)) masked = true;
            rect = cut;
        }
        return rect;
    }

    // Where a shown thing stands on the screen; false (with a problem said) when it is off it.
    bool OnScreen(const std::string& path, const Rect& rect, bool masked) {
        if (Empty(Intersect(rect, screen_))) {
            problems_.push_back(Quoted(path) + " is off the screen, at " + Box(rect));
            return false;
        }
        if (!masked && !Contains(screen_, rect)) {
            problems_.push_back(Quoted(path) + " is partly off the screen, at " + Box(rect));
        }
        return true;
    }

    static bool IsAncestorOrSelf(const Object& ancestor, const Object& of) {
        for (const Object* o = &of; o != nullptr; o = o->Parent()) {
            if (o == &ancestor) return true;
        }
        return false;
    }

    // A layer over the whole screen: its rectangle and one of its active hit-test graphics
    // cover it all.
    bool CoversScreen(const Object& object) const {
        const std::optional<Rect> own = ScreenRect(object);
        if (!own || !Contains(*own, screen_)) return false;
        for (const Graphic* graphic : object.GetComponentsInChildren<Graphic>()) {
            if (!graphic->RaycastTarget()) continue;
            const std::optional<Rect> r = ScreenRect(graphic->GetObject());
            if (r && Contains(*r, screen_)) return true;
        }
        return false;
    }

    // The press that was meant for `target` landed on `hit` because a layer drawn over the
    // target covers the whole screen.
    bool CoveredOnPurpose(const Object& hit, const Object& target) const {
        const auto targetOrder = order_.find(&target);
        for (const Object* o = &hit; o != nullptr; o = o->Parent()) {
            if (IsAncestorOrSelf(*o, target)) break;
            const auto at = order_.find(o);
            if (at == order_.end() || targetOrder == order_.end()) continue;
            const bool above = CanvasIndex(o) != CanvasIndex(&target) ? CanvasIndex(o) > CanvasIndex(&target)
                                                                      : at->second > targetOrder->second;
            if (above && CoversScreen(*o)) return true;
        }
        return false;
    }

    // Canvases are numbered in drawing order, so the first number of a canvas's objects orders
    // canvases too.
    int64_t CanvasIndex(const Object* object) const {
        const auto canvas = canvasOf_.find(object);
        if (canvas == canvasOf_.end()) return -1;
        const auto at = order_.find(&canvas->second->GetObject());
        return at == order_.end() ? -1 : at->second;
    }

    void CheckControls(Object& object) {
        if (!object.ActiveInHierarchy()) return;
        if (const auto* control = object.GetComponent<Selectable>(); control != nullptr && control->IsInteractable()) {
            CheckControl(object);
        }
        for (Object* child : object.Children()) CheckControls(*child);
    }

    void CheckControl(Object& object) {
        const std::optional<Rect> rect = ScreenRect(object);
        if (!rect || Empty(*rect)) return;
        bool masked = false;
        const Rect shown = Clipped(object, *rect, masked);
        if (Empty(shown)) return;  // scrolled out of its list
        const std::string path = PathOf(object);
        if (!OnScreen(path, shown, masked)) return;
        const Rect visible = Intersect(shown, screen_);
        const Vector2 centre{visible.x + visible.width * 0.5f, visible.y + visible.height * 0.5f};
        Object* hit = EventSystem::Ensure(world_).RaycastObject(centre);
        if (hit != nullptr && IsAncestorOrSelf(object, *hit)) return;
        if (hit == nullptr) {
            problems_.push_back("nothing takes a tap at the centre " + Point(centre.x, centre.y) + " of " +
                                Quoted(path));
        } else if (!CoveredOnPurpose(*hit, object)) {
            problems_.push_back("a tap at the centre " + Point(centre.x, centre.y) + " of " + Quoted(path) +
                                " reaches " + Quoted(PathOf(*hit)) + " instead");
        }
    }

    // Opaque pictures over the whole screen: what is drawn before them cannot be seen.
    void FindOpaqueLayers(Canvas& canvas) {
        for (const DrawEntry& entry : canvas.DrawList()) {
            const Graphic* graphic = entry.graphic.Get();
            if (graphic == nullptr || !graphic->IsActiveAndEnabled() || graphic->GetColor().a < 0.99f) continue;
            if (dynamic_cast<const Image*>(graphic) == nullptr && dynamic_cast<const RawImage*>(graphic) == nullptr)
                continue;
            const std::optional<Rect> r = ScreenRect(graphic->GetObject());
            const auto at = order_.find(&graphic->GetObject());
            if (r && at != order_.end() && Contains(*r, screen_)) opaque_.push_back(at->second);
        }
    }

    bool BehindOpaqueLayer(const Object& object) const {
        const auto at = order_.find(&object);
        if (at == order_.end()) return false;
        return std::any_of(opaque_.begin(), opaque_.end(), [&](int64_t layer) { return layer > at->second; });
    }

    void CheckTexts(Canvas& canvas) {
        for (const DrawEntry& entry : canvas.DrawList()) {
            auto* text = dynamic_cast<Text*>(entry.graphic.Get());
            if (text == nullptr || !text->IsActiveAndEnabled() || text->GetText().empty()) continue;
            if (text->GetColor().a <= 0.0f) continue;  // drawn invisible on purpose
            if (BehindOpaqueLayer(text->GetObject())) continue;
            CheckText(*text);
        }
    }

    void CheckText(Text& text) {
        Object& object = text.GetObject();
        const std::optional<Rect> rect = ScreenRect(object);
        if (!rect) return;
        const std::string path = PathOf(object);
        const std::string what = Quoted(path) + " (" + Quoted(Excerpt(text.GetText())) + ")";
        if (Empty(*rect)) {
            problems_.push_back(what + " has no room: its rectangle is " + Box(*rect));
            return;
        }
        bool masked = false;
        const Rect shown = Clipped(object, *rect, masked);
        if (Empty(shown)) return;  // scrolled out of its list
        if (!OnScreen(path, shown, masked)) return;

        const Rect local = text.Rect().GetRect();
        const Vector2 size{local.width, local.height};
        const TextGenerator& laid = text.CachedTextGenerator();
        const Vector2 needed = laid.TextSize();
        if (!laid.Fitted() || needed.x > size.x + kSlack || needed.y > size.y + kSlack) {
            problems_.push_back(what + " does not fit its rectangle: it needs " + Number(needed.x) + "x" +
                                Number(needed.y) + " and has " + Number(size.x) + "x" + Number(size.y) +
                                (laid.Fitted() ? "" : ", and a line is cut"));
        }
        for (const Object* o = object.Parent(); o != nullptr; o = o->Parent()) {
            const auto* panel = o->GetComponent<Image>();
            if (panel == nullptr || !panel->IsActiveAndEnabled()) continue;
            const std::optional<Rect> under = ScreenRect(*o);
            if (under && !Contains(*under, *rect)) {
                problems_.push_back(what + " spills out of " + Quoted(PathOf(*o)) + ": " + Box(*rect) +
                                    " is not inside " + Box(*under));
            }
            break;
        }
    }

    // Where a text's letters stand on the screen: the laid-out lines, not the whole rectangle.
    std::optional<Rect> InkRect(Text& text) const {
        const std::optional<Rect> rect = ScreenRect(text.GetObject());
        const Rect local = text.Rect().GetRect();
        const TextGenerator& laid = text.CachedTextGenerator();
        if (!rect || Empty(*rect) || local.width <= 0.0f || local.height <= 0.0f || laid.Lines().empty()) {
            return std::nullopt;
        }
        float left = local.width;
        float right = 0.0f;
        for (const UICharInfo& c : laid.Characters()) {
            if (c.character == U' ' || c.character == U'\n' || c.character == 0xA0) continue;
            left = std::min(left, c.cursorPos.x);
            right = std::max(right, c.cursorPos.x + c.charWidth);
        }
        if (right <= left) return std::nullopt;
        const float top = laid.Lines().front().topY;
        const float bottom = laid.Lines().back().topY + laid.Lines().back().height;
        // Local units from the top left, y downwards, to the screen's pixels, y upwards.
        const float sx = rect->width / local.width;
        const float sy = rect->height / local.height;
        return Rect{rect->x + left * sx, rect->y + rect->height - bottom * sy, (right - left) * sx,
                    (bottom - top) * sy};
    }

    // A shown text that a picture or a text drawn after it hides in part, unless a layer over
    // the whole screen (a modal's backdrop, a screen over the story) is drawn between them: the
    // covering is then meant. Faint pictures (under half opaque) let the text show through.
    // What the world draws under its canvases (the story's scene) comes first, in its own
    // order: its texts are looked at as well, and its pictures may hide them (one over the
    // whole screen is such a layer too).
    void CheckCoveredTexts(const std::vector<Canvas*>& canvases) {
        struct Drawn {
            Graphic* graphic;                         // none: drawn under the canvases
            const IScreenDrawings::Drawing* outside;  // that drawing, when so
            Rect shown;
        };
        std::vector<IScreenDrawings::Drawing> outside;
        for (IScreenDrawings* source : world_.FindComponents<IScreenDrawings>()) {
            const auto* component = dynamic_cast<const Component*>(source);
            if (component != nullptr && !component->IsActiveAndEnabled()) continue;
            std::vector<IScreenDrawings::Drawing> listed =
                source->ScreenDrawings(static_cast<int>(screen_.width), static_cast<int>(screen_.height));
            outside.insert(outside.end(), std::make_move_iterator(listed.begin()),
                           std::make_move_iterator(listed.end()));
        }
        std::vector<Drawn> drawn;
        std::vector<size_t> layers;  // indices in `drawn` of layers over the whole screen
        for (const IScreenDrawings::Drawing& drawing : outside) {
            if (drawing.text && drawing.text->empty()) continue;
            const Rect shown = Intersect(drawing.rect, screen_);
            if (Empty(shown)) continue;
            // A picture of the scene over the whole screen (a film played over everything) is
            // such a layer too.
            if (!drawing.text && drawing.alpha >= 0.5f && Contains(drawing.rect, screen_))
                layers.push_back(drawn.size());
            drawn.push_back({nullptr, &drawing, shown});
        }
        for (Canvas* canvas : canvases) {
            for (const DrawEntry& entry : canvas->DrawList()) {
                Graphic* graphic = entry.graphic.Get();
                if (graphic == nullptr || !graphic->IsActiveAndEnabled()) continue;
                auto* text = dynamic_cast<Text*>(graphic);
                std::optional<Rect> r = text != nullptr ? (text->GetText().empty() ? std::nullopt : InkRect(*text))
                                                        : ScreenRect(graphic->GetObject());
                if (!r) continue;
                if (graphic->RaycastTarget() && Contains(*r, screen_)) layers.push_back(drawn.size());
                bool masked = false;
                const Rect shown = Intersect(Clipped(graphic->GetObject(), *r, masked), screen_);
                if (!Empty(shown)) drawn.push_back({graphic, nullptr, shown});
            }
        }
        const auto name = [](const Drawn& d) {
            return d.graphic != nullptr ? PathOf(d.graphic->GetObject()) : d.outside->path;
        };
        const auto alpha = [](const Drawn& d) {
            return d.graphic != nullptr ? d.graphic->GetColor().a : d.outside->alpha;
        };
        for (size_t i = 0; i < drawn.size(); ++i) {
            auto* text = dynamic_cast<Text*>(drawn[i].graphic);
            std::string words;
            if (text != nullptr) {
                if (BehindOpaqueLayer(text->GetObject())) continue;
                words = text->GetText();
            } else if (drawn[i].outside != nullptr && drawn[i].outside->text) {
                if (!opaque_.empty()) continue;  // an opaque picture over the whole screen hides all of it
                words = *drawn[i].outside->text;
            } else {
                continue;
            }
            if (alpha(drawn[i]) <= 0.0f) continue;
            // What is drawn from the next layer over the whole screen on covers the text on purpose.
            const auto layer = std::upper_bound(layers.begin(), layers.end(), i);
            const size_t until = layer == layers.end() ? drawn.size() : *layer;
            for (size_t j = i + 1; j < until; ++j) {
                if (alpha(drawn[j]) < 0.5f) continue;
                if (text != nullptr && drawn[j].graphic != nullptr &&
                    IsAncestorOrSelf(text->GetObject(), drawn[j].graphic->GetObject())) {
                    continue;
                }
                const Rect both = Intersect(drawn[i].shown, drawn[j].shown);
                if (Empty(both) || both.width <= 1.0f || both.height <= 1.0f) continue;
                problems_.push_back(Quoted(name(drawn[i])) + " (" + Quoted(Excerpt(words)) + ") is covered by " +
                                    Quoted(name(drawn[j])) + " at " + Box(both));
                break;
            }
        }
    }

    World& world_;
    Rect screen_;
    std::unordered_map<const Object*, int64_t> order_;
    std::unordered_map<const Object*, Canvas*> canvasOf_;
    int64_t next_ = 0;
    std::vector<int64_t> opaque_;  // draw order of each opaque full-screen picture
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckScreen(World& world, int screenWidth, int screenHeight) {
    return Checker(world, screenWidth, screenHeight).Run();
}

}  // namespace Taleweave::Platform::UI
