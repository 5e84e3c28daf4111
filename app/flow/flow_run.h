#pragma once
// FlowRun: the run token the start chain and the play chain share. Each start of the chain
// (the first and one after every language change) is a new run; a callback made for an older
// run, or arriving after the flow has ended, is dropped. Callbacks hold the token's `Alive`
// flag (weak, so that it reads as expired once the flow ends) and the run they were made for.

#include <memory>

namespace Taleweave::App {

class FlowRun {
public:
    int Begin() { return ++run_; }
    int Count() const { return run_; }
    bool Current(int run) const { return run == run_; }
    std::weak_ptr<bool> Alive() const { return alive_; }
    // Every callback dropped from now on.
    void End() { alive_.reset(); }

private:
    int run_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Taleweave::App
