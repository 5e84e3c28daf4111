#pragma once
// RecyclingList: the base of vertical lists that keep row views only for the rows on screen.
// It sits on an object with a ScrollRect (its content and viewport are the list's). A row
// template (inactive once the list is built) gives the row height; Rebuild makes enough row
// views to cover the viewport plus two, places view i at y = -i x row height in the content,
// sizes the content to row count x row height, and hands each view its row (a view past the
// last row is hidden). After that, every frame it reads the scroll position and gives the
// views that left the viewport the rows that came into it, and when the row count changed it
// resizes the content, keeping a list that was scrolled to its end at the end.
//
// A row view learns its row through IDynamicListItem::UpdateItem on any of its components
// (or UpdateRow, which a list may override). The four position and size operations may be
// overridden; by default they read the content's anchored position (0 at the top, negative
// as the reader scrolls down), the content's height and the viewport's height.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/not_copied.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

namespace Taleweave::Platform::UI {

class RecyclingList;

class IDynamicListItem {
public:
    virtual ~IDynamicListItem() = default;
    virtual void UpdateItem(int index, RecyclingList& list) = 0;
};

class RecyclingList : public Component {
public:
    Object* RowTemplate() const { return template_.Get(); }
    void SetRowTemplate(Object* rowTemplate);
    float RowHeight() const { return rowHeight_; }
    int RowCount() const { return rowCount_; }
    void SetRowCount(int count) { rowCount_ = count < 0 ? 0 : count; }

    // Drops the row views and makes them again from the template.
    void Rebuild();

    // The row views and the row each shows (-1: hidden).
    const std::vector<Handle<Object>>& RowViews() const { return shown_->views; }
    int RowOf(const Object& view) const;
    // Row views made since the component was created (reuse keeps this constant).
    int RowViewsCreated() const { return shown_->created; }

    virtual float GetContentPosition() const;
    virtual void SetContentPosition(float value);
    virtual float GetContentSize() const;
    virtual float GetViewportSize() const;

protected:
    RecyclingList() = default;
    RecyclingList(const RecyclingList& other) = default;
    void RemapReferences(const ReferenceMap& map) override { map.Remap(template_); }
    void LateUpdate() override;
    // Shows row `index` in `view` (by default through its IDynamicListItem components).
    virtual void UpdateRow(Object& view, int index);

    RectTransform* ContentRect() const;
    RectTransform* ViewportRect() const;

private:
    void Place(Object& view, int index);
    void SizeContent();

    Handle<Object> template_;
    float rowHeight_ = 0.0f;
    int rowCount_ = 0;
    // The row views and what they show: a copy makes its own.
    struct Views {
        int sizedFor = 0;  // the row count the content was last sized for
        bool built = false;
        int created = 0;
        std::vector<Handle<Object>> views;
        std::vector<int> rows;
    };
    NotCopied<Views> shown_;
};

}  // namespace Taleweave::Platform::UI
