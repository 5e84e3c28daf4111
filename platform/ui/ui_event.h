#pragma once
// UiEvent<Args...>: the listener list of a control (a button's click, a toggle's change).
// Two kinds of listeners:
//   persistent  set up with the screen (AddPersistentListener); they stay for the control's
//               life and are copied when the control is instantiated
//   runtime     added while the app runs (AddListener); RemoveAllListeners removes only these,
//               and a copy of the control starts without them
// Invoke calls the persistent listeners, then the runtime ones, in the order they were added,
// over a snapshot taken when it starts: a listener may add or remove listeners or destroy the
// control (and its screen) without disturbing the call in progress.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Taleweave::Platform::UI {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    UiEvent() = default;
    UiEvent(const UiEvent& other) : persistent_(other.persistent_) {}
    UiEvent& operator=(const UiEvent& other) {
        persistent_ = other.persistent_;
        runtime_.clear();
        return *this;
    }

    void AddPersistentListener(Listener listener) {
        persistent_.push_back(std::make_shared<const Listener>(std::move(listener)));
    }
    // Returns an id for RemoveListener.
    uint64_t AddListener(Listener listener) {
        runtime_.push_back({++lastId_, std::make_shared<const Listener>(std::move(listener))});
        return lastId_;
    }
    void RemoveListener(uint64_t id) {
        for (auto it = runtime_.begin(); it != runtime_.end(); ++it) {
            if (it->first == id) {
                runtime_.erase(it);
                return;
            }
        }
    }
    void RemoveAllListeners() { runtime_.clear(); }

    size_t RuntimeListenerCount() const { return runtime_.size(); }

    void Invoke(Args... args) const {
        std::vector<std::shared_ptr<const Listener>> snapshot = persistent_;
        for (const auto& entry : runtime_) snapshot.push_back(entry.second);
        for (const auto& listener : snapshot) {
            if (*listener) (*listener)(args...);
        }
    }

private:
    std::vector<std::shared_ptr<const Listener>> persistent_;
    std::vector<std::pair<uint64_t, std::shared_ptr<const Listener>>> runtime_;
    uint64_t lastId_ = 0;
};

}  // namespace Taleweave::Platform::UI
