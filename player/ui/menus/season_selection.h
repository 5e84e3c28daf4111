#pragma once
// SeasonSelectionUI: the seasons of the current drama as tiles (SeasonItemUI) with title and
// thumbnail, the current one marked; a tap on another tile runs that season's callback. Up to
// three tiles sit in a fixed container, four or more in a vertical scroll view brought to its
// top whenever the screen is shown or filled.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"
#include "player/ui/menus/menu_types.h"

namespace Taleweave::Player::UI {

class SeasonItemUI final : public Platform::Cloneable<SeasonItemUI> {
public:
    Platform::Handle<Platform::Object> _titleRect;
    Platform::Handle<Platform::Object> _selectionRect;
    Platform::Handle<Platform::UI::Text> _title;
    Platform::Handle<Platform::UI::Image> _image;
    Action _onClick;

    void SetTitle(const std::string& title);
    void SetImage(std::shared_ptr<Platform::Texture> texture);
    void SetSelected(bool selected);
    bool Selected() const { return selected_; }
    void OnClick();

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Awake() override;

private:
    bool selected_ = false;
};

class SeasonSelectionUI final : public Platform::Cloneable<SeasonSelectionUI> {
public:
    Platform::Handle<Platform::UI::Text> _title;
    Platform::Handle<Platform::Object> _content;
    Platform::Handle<Platform::UI::ScrollRect> _scroll;
    Platform::Handle<SeasonItemUI> _item;
    Platform::Handle<Platform::Object> _backBtn;
    Platform::Handle<Platform::Object> _closeBtn;

    void SetSeasons(const std::optional<std::vector<SeasonInfo>>& seasons);
    void SetCurrentSeason(const std::optional<std::string>& id);
    void SetVisible(bool visible);
    // The last value given to SetVisible, and only while the screen's object is still active:
    // the menu root hides its screens by deactivating them, which must not leave this screen
    // counting as open.
    bool IsVisible() const { return visible_ && GetObject().ActiveSelf(); }
    void SetBackButtonVisible(bool visible);
    void SetCloseButtonVisible(bool visible);
    bool IsCloseButtonVisible() const { return closeButtonVisible_; }

    // The tiles shown, in list order.
    std::vector<SeasonItemUI*> Tiles() const;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    // The caption follows the language from the screen's creation on: registered only when the
    // screen started, it would show its key for the frame it first appears in.
    void Awake() override;
    void Start() override { EnsurePrototypeRoot(); }
    void OnEnable() override { ScrollTo(); }

private:
    struct SeasonEntry {
        std::string id;
        Platform::Handle<SeasonItemUI> view;
    };
    void EnsurePrototypeRoot();
    void ScrollTo();
    Platform::Routine ScrollRoutine();

    Platform::Handle<Platform::Object> prototypeRoot_;
    std::optional<std::vector<SeasonEntry>> entries_;
    std::optional<std::string> selectedId_;
    bool visible_ = false;
    bool closeButtonVisible_ = false;
};

}  // namespace Taleweave::Player::UI
