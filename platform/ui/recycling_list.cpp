/*
 * Shows a long vertical list through a small fixed set of row views, which are moved to new rows
 * as the content scrolls. Rebuild makes the views and assigns them rows from 0; LateUpdate then
 * follows the scroll position and the row count, and Place puts a view at its row and fills it.
 * The views and rows vectors run in parallel, and no two views hold the same row. SetRowTemplate
 * must come before Rebuild, and until a Rebuild succeeds LateUpdate does nothing.
 */
#include "platform/ui/recycling_list.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace Taleweave::Platform::UI {

// The height is measured here and kept; Rebuild measures again only when it is not positive.
void RecyclingList::SetRowTemplate(Object* rowTemplate) {
    template_ = rowTemplate;
    rowHeight_ = rowTemplate != nullptr ? RectTransform::Of(*rowTemplate).GetRect().height : 0.0f;
}

RectTransform* RecyclingList::ContentRect() const {
    const auto* scroll = GetComponent<ScrollRect>();
    return scroll != nullptr ? scroll->Content() : nullptr;
}

RectTransform* RecyclingList::ViewportRect() const {
    const auto* scroll = GetComponent<ScrollRect>();
    if (scroll == nullptr) return nullptr;
    // Without a viewport of its own, the scroll view's own rectangle serves as one.
    return scroll->Viewport() != nullptr ? scroll->Viewport() : GetComponent<RectTransform>();
}

float RecyclingList::GetContentPosition() const {
    const RectTransform* content = ContentRect();
    return content != nullptr ? -content->AnchoredPosition().y : 0.0f;
}

void RecyclingList::SetContentPosition(float value) {
    if (RectTransform* content = ContentRect()) content->SetAnchoredPosition({content->AnchoredPosition().x, -value});
}

float RecyclingList::GetContentSize() const {
    const RectTransform* content = ContentRect();
    return content != nullptr ? content->GetRect().height : 0.0f;
}

float RecyclingList::GetViewportSize() const {
    const RectTransform* viewport = ViewportRect();
    return viewport != nullptr ? viewport->GetRect().height : 0.0f;
}

// A view hidden past the last row still returns the index it holds; -1 means the view is not in
// this list.
int RecyclingList::RowOf(const Object& view) const {
    for (size_t i = 0; i < shown_->views.size(); ++i) {
        if (shown_->views[i].Get() == &view) return shown_->rows[i];
    }
    return -1;
}

void RecyclingList::SizeContent() {
    if (RectTransform* content = ContentRect())
        content->SetSizeWithCurrentAnchors(1, rowHeight_ * static_cast<float>(rowCount_));
    shown_->sizedFor = rowCount_;
}

void RecyclingList::Place(Object& view, int index) {
    const bool shown = index >= 0 && index < rowCount_;
    view.SetActive(shown);
    RectTransform& rt = RectTransform::Of(view);
    // Anchored along the content's top edge and stretched across it, so the width follows the
    // content. With a row height of 60, row 3 lies at y -180.
    rt.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rt.SetPivot({0.5f, 1.0f});
    rt.SetSizeDelta({0.0f, rowHeight_});
    rt.SetAnchoredPosition({0.0f, -rowHeight_ * static_cast<float>(std::max(index, 0))});
    if (shown) UpdateRow(view, index);
}

// Reaches the view and its direct children only. It runs when a view is placed, so new data for a
// row already on screen does not arrive by itself.
void RecyclingList::UpdateRow(Object& view, int index) {
    for (Component* c : view.GetComponents<Component>()) {
        if (auto* item = dynamic_cast<IDynamicListItem*>(c)) item->UpdateItem(index, *this);
    }
    for (Object* child : view.Children()) {
        for (Component* c : child->GetComponents<Component>()) {
            if (auto* item = dynamic_cast<IDynamicListItem*>(c)) item->UpdateItem(index, *this);
        }
    }
}

void RecyclingList::Rebuild() {
    Object* rowTemplate = template_.Get();
    RectTransform* content = ContentRect();
    for (auto& v : shown_->views) GetWorld().Destroy(v.Get());
    shown_->views.clear();
    shown_->rows.clear();
    shown_->built = false;
    if (rowTemplate == nullptr || content == nullptr) return;
    rowTemplate->SetActive(false);
    if (rowHeight_ <= 0.0f) rowHeight_ = RectTransform::Of(*rowTemplate).GetRect().height;
    if (rowHeight_ <= 0.0f) return;
    SizeContent();
    // The spare views cover rows cut at both edges. A viewport of 500 with rows of 60 gives 9 + 2
    // = 11 views; scrolled by 50 it touches 10 rows.
    const int count = static_cast<int>(std::ceil(GetViewportSize() / rowHeight_)) + 2;
    for (int i = 0; i < count; ++i) {
        Object* view = GetWorld().Instantiate(*rowTemplate, &content->GetObject());
        if (view == nullptr) break;
        ++shown_->created;
        shown_->views.emplace_back(view);
        shown_->rows.push_back(i);
        Place(*view, i);
    }
    shown_->built = true;
}

void RecyclingList::LateUpdate() {
    if (!shown_->built || rowHeight_ <= 0.0f) return;
    if (rowCount_ != shown_->sizedFor) {
        const float viewport = GetViewportSize();
        // Must be decided before SizeContent changes the height. With 20 rows of 50, a viewport of
        // 300 and position -680, 980 >= 975 counts as the end; a 21st row then moves the position
        // to -750. Content shorter than the viewport counts as at its end too.
        const bool atEnd = -GetContentPosition() + viewport >= GetContentSize() - rowHeight_ * 0.5f;
        SizeContent();
        if (atEnd) SetContentPosition(-std::max(0.0f, GetContentSize() - viewport));
        // Every view is placed again, as its row may have come into or dropped out of the range.
        for (size_t i = 0; i < shown_->views.size(); ++i) {
            if (Object* v = shown_->views[i].Get()) Place(*v, shown_->rows[i]);
        }
    }
    const int n = static_cast<int>(shown_->views.size());
    // Pulling past the top counts as offset 0, so the first row never goes negative.
    const float offset = std::max(0.0f, -GetContentPosition());
    const int first = static_cast<int>(std::floor(offset / rowHeight_));
    const auto wanted = [&](int row) { return row >= first && row < first + n; };
    std::vector<int> missing;
    for (int row = first; row < first + n; ++row) {
        if (std::find(shown_->rows.begin(), shown_->rows.end(), row) == shown_->rows.end()) missing.push_back(row);
    }
    size_t next = 0;
    // Views still in the window keep their rows, and the rest take the missing ones. With 11 views
    // and rows of 60, scrolling from 0 to 130 makes first 2, so the views of rows 0 and 1 take
    // rows 11 and 12.
    for (size_t i = 0; i < shown_->views.size() && next < missing.size(); ++i) {
        if (wanted(shown_->rows[i])) continue;
        shown_->rows[i] = missing[next++];
        if (Object* v = shown_->views[i].Get()) Place(*v, shown_->rows[i]);
    }
}

}  // namespace Taleweave::Platform::UI
