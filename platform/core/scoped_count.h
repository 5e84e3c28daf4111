#pragma once
// ScopedCount: raises a count for as long as it lives, for code that must know, when it is
// entered again, whether a walk or a pass of its own is under way.

namespace Taleweave::Platform {

class ScopedCount {
public:
    explicit ScopedCount(int& count) : count_(count) { ++count_; }
    ~ScopedCount() { --count_; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int& count_;
};

}  // namespace Taleweave::Platform
