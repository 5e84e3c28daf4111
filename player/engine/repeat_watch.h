#pragma once
// RepeatWatch: tells when a run of steps, each decided wholly by the point it starts from,
// comes back to a point it has been at: from there it would go round the same way for ever.
// It keeps one point and the labels of the steps made since, and moves the kept point on
// whenever the run has gone twice as far as the time before (Brent's way of finding a cycle):
// a cycle is found within the steps before it plus twice its length, holding one point and
// at most twice the cycle's length in labels, whatever the length of the run.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace Taleweave::Player {

template <class Point, class Label>
class RepeatWatch {
public:
    // A step to `point`. True when it is the kept point again: Cycle() then holds the labels
    // of the steps from the kept point round to it, this one last.
    bool Step(const Point& point, Label label) {
        ++steps_;
        if (!kept_) {
            Keep(point, std::move(label));
            return false;
        }
        since_.push_back(std::move(label));
        if (*kept_ == point) return true;
        if (since_.size() == reach_) {
            Keep(point, since_.back());
            reach_ *= 2;
        }
        return false;
    }

    // The label of the kept point, where the cycle starts and ends.
    const Label& KeptLabel() const { return keptLabel_; }
    const std::vector<Label>& Cycle() const { return since_; }
    // Steps since the last Reset.
    std::size_t Steps() const { return steps_; }

    void Reset() {
        kept_.reset();
        since_.clear();
        reach_ = 1;
        steps_ = 0;
    }

private:
    void Keep(const Point& point, Label label) {
        kept_ = point;
        keptLabel_ = std::move(label);
        since_.clear();
    }

    std::optional<Point> kept_;
    Label keptLabel_{};
    std::vector<Label> since_;
    std::size_t reach_ = 1;
    std::size_t steps_ = 0;
};

}  // namespace Taleweave::Player
