#include "platform/android/java_bridge.h"

namespace Taleweave::Platform::Android {

namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<Environment> environment;
};

// One per process: the phone's Java environment belongs to the process.
Slot& TheSlot() {
    static Slot slot;
    return slot;
}

}  // namespace

void SetEnvironment(std::shared_ptr<Environment> environment) {
    std::lock_guard lock(TheSlot().mutex);
    TheSlot().environment = std::move(environment);
}

std::shared_ptr<Environment> CurrentEnvironment() {
    std::lock_guard lock(TheSlot().mutex);
    return TheSlot().environment;
}

}  // namespace Taleweave::Platform::Android
