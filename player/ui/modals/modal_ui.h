#pragma once
// ModalUI: the host of a layer of pop-up panels. It keeps the open modals in the order they
// were opened and shows only the newest; closing that one shows the one below it again with
// its own data. A modal is an entry (IModalView: the data of one modal and its caller's
// callback) shown on a view (a panel of the scene shared by every modal of its kind).
//
// Every opening operation follows one pattern: the entry answers through a wrapper that first
// closes its own modal and then hands the answer to the caller's callback, once. So a
// callback runs after its modal has left the stack, at most once, and a modal it opens lands
// on top of whatever is left. CloseAll takes every modal down without any answer.
//
// The host's own object is the layer: active exactly while a modal is open. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/not_copied.h"

namespace Taleweave::Player::UI {

class ModalMessage;

class IModalView {
public:
    virtual ~IModalView() = default;
    // Writes the entry's data and callback into its view and makes the view visible.
    virtual void Show() = 0;
    // Makes the view invisible; the entry keeps its data.
    virtual void Hide() = 0;
    // Dismissed without a choice (the back key): answers the entry's negative or neutral
    // answer, or does nothing where the entry may not be closed.
    virtual void Cancel() = 0;
};

class ModalUI : public Platform::Cloneable<ModalUI> {
public:
    // One entry of the stack.
    class ModalHandle {
    public:
        explicit ModalHandle(std::shared_ptr<IModalView> modal) : modal_(std::move(modal)) {}
        // Stores the value, then shows or hides the entry.
        void SetVisible(bool visible);
        void Cancel();

        bool Visible = false;

    private:
        std::shared_ptr<IModalView> modal_;
    };

    bool HasOpenModals() const { return !stack_->empty(); }
    size_t OpenModalCount() const { return stack_->size(); }
    // Activates or deactivates the layer, and with it every panel inside it.
    void SetLayerVisible(bool visible);
    // Sends Cancel to the top entry (the back key); its answer closes it, unless the entry
    // may not be closed.
    void CloseTopmost();
    // Hides and removes every entry, top first, without answers; the layer is deactivated.
    void CloseAll();
    // A message with one button; onOK (may be empty) after it has closed. An empty caption
    // shows no caption line.
    virtual void ShowMessage(const std::string& caption, const std::string& text, std::function<void()> onOK);

    // Layout passes run by the host (each time a newly shown panel needs its final size).
    int LayoutPasses() const { return *layoutPasses_; }

    Platform::Handle<ModalMessage> _messageView;  // set in the scene

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;

    // Pushes the entry on top and shows it.
    std::shared_ptr<ModalHandle> OpenModal(std::shared_ptr<IModalView> modal);
    // Takes the handle out of the stack; one that is not there is ignored.
    void CloseModal(const ModalHandle* modal);

    // The opening pattern: opens an `Entry` built from `args` and an answer callback. The
    // answer closes the modal, then reaches `callback` once; later answers reach nobody. The
    // entry owns the caller's callback, so it lives exactly as long as the modal is on the
    // stack (views keep stale copies of answer callbacks, which then find nothing).
    template <class Entry, class... Answer, class... EntryArgs>
    void OpenWithCallback(std::function<void(Answer...)> callback, EntryArgs&&... args);

private:
    void UpdateVisible();
    void RebuildLayout();

    // A copy (Instantiate) starts with an empty stack and no passes: open modals belong to
    // their host.
    Platform::NotCopied<std::vector<std::shared_ptr<ModalHandle>>> stack_;
    Platform::NotCopied<int> layoutPasses_;
};

namespace Detail {
// An entry that also owns the data of the wrapper of its answers.
template <class Entry>
class OwningEntry final : public Entry {
public:
    template <class... Args>
    explicit OwningEntry(std::shared_ptr<void> owned, Args&&... args)
        : Entry(std::forward<Args>(args)...), owned_(std::move(owned)) {}

private:
    std::shared_ptr<void> owned_;
};

// What the wrapper holds: the caller's data (dropped after the first answer) and the handle.
template <class Record>
struct Answered {
    std::shared_ptr<Record> record;
    std::weak_ptr<ModalUI::ModalHandle> handle;
};
}  // namespace Detail

template <class Entry, class... Answer, class... EntryArgs>
void ModalUI::OpenWithCallback(std::function<void(Answer...)> callback, EntryArgs&&... args) {
    using State = Detail::Answered<std::function<void(Answer...)>>;
    auto state = std::make_shared<State>();
    state->record = std::make_shared<std::function<void(Answer...)>>(std::move(callback));
    Platform::Handle<ModalUI> host(this);
    std::weak_ptr<State> weak = state;
    std::function<void(Answer...)> wrapper = [host, weak](Answer... answer) {
        std::shared_ptr<State> s = weak.lock();
        if (!s || !s->record) return;  // the modal is gone, or answered before
        // Dropped after this answer; the caller's callback dies after it has returned.
        const std::shared_ptr<std::function<void(Answer...)>> caller = std::move(s->record);
        if (ModalUI* h = host.Get()) {
            if (auto handle = s->handle.lock()) h->CloseModal(handle.get());
        }
        if (*caller) (*caller)(answer...);
    };
    std::shared_ptr<IModalView> entry = std::make_shared<Detail::OwningEntry<Entry>>(
        std::shared_ptr<void>(state), std::forward<EntryArgs>(args)..., std::move(wrapper));
    state->handle = OpenModal(std::move(entry));
}

}  // namespace Taleweave::Player::UI
