#include "player/engine/story_context.h"

namespace Taleweave::Player {

namespace {

std::shared_ptr<StoryContext>& ProcessContext() {
    static std::shared_ptr<StoryContext> context = std::make_shared<StoryContext>();
    return context;
}

std::shared_ptr<StoryContext>& CurrentSlot() {
    static std::shared_ptr<StoryContext> current;
    return current;
}

}  // namespace

StoryContext::~StoryContext() {
    // The last made first: a part may still refer to one made before it.
    while (!parts_.empty()) parts_.pop_back();
}

StoryContext& StoryContext::Current() { return *CurrentShared(); }

std::shared_ptr<StoryContext> StoryContext::CurrentShared() {
    const std::shared_ptr<StoryContext>& current = CurrentSlot();
    return current ? current : ProcessContext();
}

StoryContext::Scope::Scope() : Scope(std::make_shared<StoryContext>()) {}

StoryContext::Scope::Scope(std::shared_ptr<StoryContext> context)
    : context_(std::move(context)), previous_(CurrentSlot()) {
    CurrentSlot() = context_;
}

StoryContext::Scope::~Scope() { CurrentSlot() = std::move(previous_); }

}  // namespace Taleweave::Player
