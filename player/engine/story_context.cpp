#include "player/engine/story_context.h"

namespace Taleweave::Player {

namespace {

// The context that holds `story`, sharing the ownership of the story.
std::shared_ptr<Platform::Context> ContextOf(const std::shared_ptr<StoryContext>& story) {
    return std::shared_ptr<Platform::Context>(story, &story->Owner());
}

}  // namespace

StoryContext::StoryContext() : own_(std::make_shared<Platform::Context>()), owner_(own_.get()) { owner_->Lend(*this); }

StoryContext::StoryContext(Platform::Context& owner) : owner_(&owner) {}

StoryContext::~StoryContext() {
    // A story of its own takes its context's parts with it, before its own members.
    own_.reset();
}

StoryContext& StoryContext::Current() { return Platform::Context::Current().Part<StoryContext>(); }

std::shared_ptr<StoryContext> StoryContext::CurrentShared() {
    std::shared_ptr<Platform::Context> context = Platform::Context::CurrentShared();
    StoryContext& story = context->Part<StoryContext>();
    return std::shared_ptr<StoryContext>(std::move(context), &story);
}

StoryContext::Scope::Scope()
    : Scope([] {
          auto context = std::make_shared<Platform::Context>();
          StoryContext& story = context->Part<StoryContext>();
          return std::shared_ptr<StoryContext>(std::move(context), &story);
      }()) {}

StoryContext::Scope::Scope(std::shared_ptr<StoryContext> context)
    : context_(std::move(context)), scope_(ContextOf(context_)) {}

}  // namespace Taleweave::Player
