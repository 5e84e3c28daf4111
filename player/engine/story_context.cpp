#include "player/engine/story_context.h"

#include "assets/asset_services.h"

namespace Taleweave::Player {

namespace {

// The context that holds `story`, sharing the ownership of the story.
std::shared_ptr<Platform::Context> ContextOf(const std::shared_ptr<StoryContext>& story) {
    return std::shared_ptr<Platform::Context>(story, &story->Owner());
}

// The story part of `context`, sharing the ownership of the context.
std::shared_ptr<StoryContext> StoryOf(std::shared_ptr<Platform::Context> context) {
    StoryContext& story = context->Part<StoryContext>();
    return std::shared_ptr<StoryContext>(std::move(context), &story);
}

}  // namespace

StoryContext::StoryContext() : own_(std::make_shared<App::AssetServices>()), owner_(own_.get()) { owner_->Lend(*this); }

StoryContext::StoryContext(Platform::Context& owner) : owner_(&owner) {}

StoryContext::~StoryContext() {
    // A story of its own takes its context's parts with it, before its own members.
    own_.reset();
}

StoryContext& StoryContext::Current() { return Platform::Context::Current().Part<StoryContext>(); }

std::shared_ptr<StoryContext> StoryContext::CurrentShared() { return StoryOf(Platform::Context::CurrentShared()); }

StoryContext::Scope::Scope() : Scope(StoryOf(std::make_shared<App::AssetServices>())) {}

StoryContext::Scope::Scope(std::shared_ptr<StoryContext> context)
    : context_(std::move(context)), scope_(ContextOf(context_)) {}

}  // namespace Taleweave::Player
