#pragma once
// NotCopied<T>: a member that belongs to one object alone (its run-time state, resources it
// holds and must give back). A copy of the owner starts it from T's default value and moves
// move it, so that the owner's copy can be the compiler's: every other member, a new one too,
// is copied.
//
//   class Player {
//       std::string url_;                     // copied
//       NotCopied<Playback> playback_;        // a copy starts without one
//   };

#include <utility>

namespace Taleweave::Platform {

template <class T>
class NotCopied {
public:
    NotCopied() = default;
    NotCopied(const NotCopied& /*other*/) {}
    NotCopied(NotCopied&& other) = default;
    NotCopied& operator=(const NotCopied&) = delete;
    NotCopied& operator=(NotCopied&& other) = default;
    ~NotCopied() = default;

    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

private:
    T value_{};
};

}  // namespace Taleweave::Platform
