/*
 * Fills a season picker with tiles copied from one template and marks the current season.
 * SetSeasons parks the template under an inactive root, clears both containers, copies a tile per
 * season into the container that suits the count and records id and tile in entries_.
 * SetCurrentSeason then walks entries_ to set the marks. A tap goes from the button to
 * SeasonItemUI::OnClick, which runs the callback stored on that tile.
 */
#include "player/ui/menus/season_selection.h"

#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "player/ui/i18n_string.h"
#include "player/ui/menus/menu_text.h"
#include "player/ui/menus/screen_support.h"

namespace Taleweave::Player::UI {

using Platform::Object;

// The template tile is copied by Instantiate; the remapping lets a copy write to its own title,
// picture and mark instead of the template's.
void SeasonItemUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_titleRect);
    map.Remap(_selectionRect);
    map.Remap(_title);
    map.Remap(_image);
}

void SeasonItemUI::Awake() {
    if (auto* button = GetComponent<Platform::UI::Button>()) button->OnClick().AddListener([this] { OnClick(); });
}

void SeasonItemUI::SetTitle(const std::string& title) {
    if (title.empty()) {
        if (auto* r = _titleRect.Get()) r->SetActive(false);
        return;
    }
    if (auto* r = _titleRect.Get()) r->SetActive(true);
    if (auto* t = _title.Get()) t->SetText(ToNoBreakSpaces(title));
}

void SeasonItemUI::SetImage(std::shared_ptr<Platform::Texture> texture) {
    auto* image = _image.Get();
    if (image == nullptr) return;
    // Noted before the fallback replaces a null texture: a real picture keeps its proportions, the
    // black filler need not.
    const bool given = texture != nullptr;
    if (!texture) texture = Platform::UI::BlackTexture();
    image->SetSprite(Platform::UI::CreateSprite(texture));
    if (!texture) image->SetColor(Platform::Color::Black());  // no device: still a black tile
    image->SetPreserveAspect(given);
}

void SeasonItemUI::SetSelected(bool selected) {
    if (auto* s = _selectionRect.Get()) s->SetActive(selected);
    selected_ = selected;
}

void SeasonItemUI::OnClick() {
    if (selected_) return;
    // The callback may refill the list and destroy this tile, so a local copy is run, not the
    // member.
    const Action run = _onClick;
    if (run) run();
}

void SeasonSelectionUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_title);
    map.Remap(_content);
    map.Remap(_scroll);
    map.Remap(_item);
    map.Remap(_backBtn);
    map.Remap(_closeBtn);
}

void SeasonSelectionUI::Awake() { I18NString::Register(_title.Get()); }

void SeasonSelectionUI::EnsurePrototypeRoot() {
    if (prototypeRoot_) return;
    Object& root = MakePrototypeRoot(GetObject());
    prototypeRoot_ = Platform::Handle<Object>(&root);
    if (auto* item = _item.Get()) {
        // Moving the template out first matters when it lies in a container that SetSeasons clears
        // next: it would be destroyed with the old tiles.
        Platform::UI::SetUiParent(item->GetObject(), &root);
        item->GetObject().SetActive(true);
    }
}

void SeasonSelectionUI::SetSeasons(const std::optional<std::vector<SeasonInfo>>& seasons) {
    entries_.emplace();
    EnsurePrototypeRoot();
    Object* scrollContent = nullptr;
    if (auto* scroll = _scroll.Get(); scroll != nullptr && scroll->Content() != nullptr) {
        scrollContent = &scroll->Content()->GetObject();
    }
    // The previous list may have used the other container, so both are emptied.
    DestroyChildren(_content.Get());
    DestroyChildren(scrollContent);
    // No list at all empties the screen but leaves the scroll view as it was; an empty list goes
    // on and hides it.
    if (!seasons) return;
    Object* parent = _content.Get();
    if (seasons->size() >= 4) {
        parent = scrollContent;
        if (auto* scroll = _scroll.Get()) scroll->GetObject().SetActive(true);
        ScrollTo();
    } else if (auto* scroll = _scroll.Get()) {
        scroll->GetObject().SetActive(false);
    }
    auto* item = _item.Get();
    if (parent == nullptr || item == nullptr) return;
    for (const SeasonInfo& info : *seasons) {
        Object* copy = GetWorld().Instantiate(item->GetObject(), parent);
        auto* view = copy != nullptr ? copy->GetComponent<SeasonItemUI>() : nullptr;
        if (view == nullptr) continue;
        Platform::UI::MarkUiStructureChanged(GetWorld());
        view->SetTitle(info.title);
        view->SetImage(info.image);
        view->_onClick = info.callback;
        entries_->push_back({info.id, Platform::Handle<SeasonItemUI>(view)});
    }
    // Marks the new tiles by the remembered id, which may have been set before there was a list.
    SetCurrentSeason(selectedId_);
}

void SeasonSelectionUI::SetCurrentSeason(const std::optional<std::string>& id) {
    selectedId_ = id;
    if (!entries_) return;
    for (auto& entry : *entries_) {
        if (auto* view = entry.view.Get()) view->SetSelected(id.has_value() && entry.id == *id);
    }
}

std::vector<SeasonItemUI*> SeasonSelectionUI::Tiles() const {
    std::vector<SeasonItemUI*> out;
    if (!entries_) return out;
    for (const auto& entry : *entries_) {
        if (auto* view = entry.view.Get()) out.push_back(view);
    }
    return out;
}

void SeasonSelectionUI::SetVisible(bool visible) {
    GetObject().SetActive(visible);
    visible_ = visible;
}

void SeasonSelectionUI::SetBackButtonVisible(bool visible) {
    if (auto* b = _backBtn.Get()) b->SetActive(visible);
}

void SeasonSelectionUI::SetCloseButtonVisible(bool visible) {
    if (auto* b = _closeBtn.Get()) b->SetActive(visible);
    closeButtonVisible_ = visible;
}

void SeasonSelectionUI::ScrollTo() {
    // The routine is started only on an active screen; OnEnable calls this again, so a list filled
    // while hidden is scrolled once the screen shows.
    if (!GetObject().ActiveSelf() || !GetObject().ActiveInHierarchy()) return;
    StartRoutine(ScrollRoutine());
}

Platform::Routine SeasonSelectionUI::ScrollRoutine() {
    co_await Platform::EndOfFrame();
    // Looked up after the wait, since the scroll view may be gone by then; 1 is the top.
    if (auto* scroll = _scroll.Get()) scroll->SetVerticalNormalizedPosition(1.0f);
}

}  // namespace Taleweave::Player::UI
