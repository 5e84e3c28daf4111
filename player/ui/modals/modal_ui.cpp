/*
 * Keeps the open modals as a stack of shared handles whose last element is the newest. OpenModal
 * and CloseModal change the stack and then call UpdateVisible, which compares the handles' Visible
 * flags with the top entry, swaps the shown panel if they differ and switches the layer on or off.
 * CloseAll takes another path: it empties the stack itself, so no lower entry is shown again on
 * the way down.
 */
#include "player/ui/modals/modal_ui.h"

#include <algorithm>
#include <exception>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "player/ui/modals/modal_views.h"

namespace Taleweave::Player::UI {

// The flag is written before the view is touched, so a Hide that throws still leaves the handle
// marked as not shown, and UpdateVisible can go on to the new top.
void ModalUI::ModalHandle::SetVisible(bool visible) {
    Visible = visible;
    if (!modal_) return;
    if (visible) {
        modal_->Show();
    } else {
        modal_->Hide();
    }
}

void ModalUI::ModalHandle::Cancel() {
    if (modal_) modal_->Cancel();
}

void ModalUI::RemapReferences(const Platform::ReferenceMap& map) { map.Remap(_messageView); }

void ModalUI::SetLayerVisible(bool visible) { GetObject().SetActive(visible); }

void ModalUI::UpdateVisible() {
    SetLayerVisible(HasOpenModals());
    if (stack_->empty()) return;
    const auto current = std::find_if(stack_->begin(), stack_->end(), [](const auto& h) { return h->Visible; });
    const std::shared_ptr<ModalHandle> top = stack_->back();
    // The top is already up, for example after an entry below it was closed, so neither Show nor a
    // layout pass is repeated.
    if (current != stack_->end() && *current == top) return;
    if (current != stack_->end()) {
        const std::shared_ptr<ModalHandle> shown = *current;
        try {
            // The old panel is hidden before the new one is shown, because modals of one kind
            // share a view: with message B opened over message A, hiding A last would take down
            // the panel B had just filled.
            shown->SetVisible(false);
        } catch (...) {
            // Hiding the panel below failed; the new top is shown all the same.
            Platform::ProcessLog().Warning("ModalUI: the modal below could not be hidden (" +
                                           Platform::CurrentExceptionText() + "); the new top is shown all the same");
        }
    }
    top->SetVisible(true);
    RebuildLayout();
}

void ModalUI::RebuildLayout() {
    // Counted before the attempt, so a pass that fails is included; the failure is logged and the
    // modal stays open.
    ++*layoutPasses_;
    try {
        Platform::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(Platform::UI::RectTransform::Of(GetObject()));
    } catch (const std::exception& e) {
        GetWorld().Log().Error(e.what());
    }
}

std::shared_ptr<ModalUI::ModalHandle> ModalUI::OpenModal(std::shared_ptr<IModalView> modal) {
    auto handle = std::make_shared<ModalHandle>(std::move(modal));
    stack_->push_back(handle);
    UpdateVisible();
    return handle;
}

void ModalUI::CloseModal(const ModalHandle* modal) {
    const auto it = std::find_if(stack_->begin(), stack_->end(), [modal](const auto& h) { return h.get() == modal; });
    if (it == stack_->end()) return;
    // Kept alive until this call ends: the handle owns the entry whose answer may be running.
    const std::shared_ptr<ModalHandle> handle = *it;
    // UpdateVisible looks only at handles still on the stack, so the entry being removed has to be
    // hidden here.
    handle->SetVisible(false);
    stack_->erase(std::find(stack_->begin(), stack_->end(), handle));
    UpdateVisible();
}

void ModalUI::CloseTopmost() {
    if (stack_->empty()) return;
    // The local copy keeps the handle and its entry alive while the answer removes them from the
    // stack in the middle of Cancel.
    const std::shared_ptr<ModalHandle> top = stack_->back();
    top->Cancel();
}

void ModalUI::CloseAll() {
    if (stack_->empty()) return;
    while (!stack_->empty()) {
        const std::shared_ptr<ModalHandle> top = stack_->back();
        top->SetVisible(false);
        // Hiding may not open or close modals; remove this very handle whatever it did.
        const auto it = std::find(stack_->begin(), stack_->end(), top);
        if (it != stack_->end()) stack_->erase(it);
    }
    SetLayerVisible(false);
    RebuildLayout();
}

void ModalUI::ShowMessage(const std::string& caption, const std::string& text, std::function<void()> onOK) {
    // OpenWithCallback appends its wrapper after these arguments, which gives the order the
    // entry's constructor takes: view, caption, text, action.
    OpenWithCallback<ModalMessageEntry>(std::move(onOK), _messageView.Get(), caption, text);
}

}  // namespace Taleweave::Player::UI
