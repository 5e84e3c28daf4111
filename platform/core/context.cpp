/*
 * Keeps the current context in one static slot, which scopes fill and restore like a stack. While
 * the slot is empty, reads fall back to a process-wide context made on first use.
 */
#include "platform/core/context.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace Taleweave::Platform {

namespace {

// The thread of the first use: the main thread, the only one the contexts are used on (checked
// in debug builds).
[[maybe_unused]] bool OnMainThread() {
    static const std::thread::id kMain = std::this_thread::get_id();
    return std::this_thread::get_id() == kMain;
}

std::shared_ptr<Context>& ProcessContext() {
    static std::shared_ptr<Context> context = std::make_shared<Context>();
    return context;
}

std::shared_ptr<Context>& CurrentSlot() {
    assert(OnMainThread() && "a context is used on the main thread only");
    static std::shared_ptr<Context> current;
    return current;
}

}  // namespace

Context& Context::Current() { return *CurrentShared(); }

void Context::NotWired(const char* record) {
    int status = 0;
    // The demangled name is a malloc'ed buffer, hence free as the deleter; when demangling fails
    // the raw name goes into the message.
    const std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(record, nullptr, nullptr, &status),
                                                               &std::free);
    throw std::logic_error(std::string("the current story has no record of type ") +
                           (status == 0 && readable ? readable.get() : record) +
                           ": that layer was used before it was wired");
}

std::shared_ptr<Context> Context::CurrentShared() {
    const std::shared_ptr<Context>& current = CurrentSlot();
    return current ? current : ProcessContext();
}

Context::Scope::Scope() : Scope(std::make_shared<Context>()) {}

// previous_ takes the slot's value before the body overwrites it.
Context::Scope::Scope(std::shared_ptr<Context> context) : context_(std::move(context)), previous_(CurrentSlot()) {
    CurrentSlot() = context_;
}

// With A outside B, B saved A and A saved the empty slot. Ending B first restores A, then empty;
// ending A first would leave A current after both are gone.
Context::Scope::~Scope() { CurrentSlot() = std::move(previous_); }

}  // namespace Taleweave::Platform
