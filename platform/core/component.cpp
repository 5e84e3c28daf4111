/*
 * Passes enabling and routine calls on to the world of the component's object; the routine calls
 * need object_ to be set first.
 */
#include "platform/core/component.h"

#include "platform/core/world.h"

namespace Taleweave::Platform {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before attachment or after destruction only the flag changes, with no world to tell.
    if (object_ != nullptr && !IsDestroyed()) object_->GetWorld().RefreshComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return object_->GetWorld().StartRoutine(*object_, this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& routine) { object_->GetWorld().StopRoutine(routine); }

void Component::StopAllRoutines() { object_->GetWorld().StopRoutinesOf(*this); }

}  // namespace Taleweave::Platform
