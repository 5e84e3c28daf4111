#include "platform/core/context.h"

namespace Taleweave::Platform {

namespace {

std::shared_ptr<Context>& ProcessContext() {
    static std::shared_ptr<Context> context = std::make_shared<Context>();
    return context;
}

std::shared_ptr<Context>& CurrentSlot() {
    static std::shared_ptr<Context> current;
    return current;
}

}  // namespace

Context::~Context() {
    // The last made first: a part may still refer to one made before it.
    while (!parts_.empty()) {
        std::shared_ptr<void> last = std::move(parts_.back().second);
        parts_.pop_back();
        last.reset();
    }
}

Context& Context::Current() { return *CurrentShared(); }

std::shared_ptr<Context> Context::CurrentShared() {
    const std::shared_ptr<Context>& current = CurrentSlot();
    return current ? current : ProcessContext();
}

Context::Scope::Scope() : Scope(std::make_shared<Context>()) {}

Context::Scope::Scope(std::shared_ptr<Context> context) : context_(std::move(context)), previous_(CurrentSlot()) {
    CurrentSlot() = context_;
}

Context::Scope::~Scope() { CurrentSlot() = std::move(previous_); }

}  // namespace Taleweave::Platform
