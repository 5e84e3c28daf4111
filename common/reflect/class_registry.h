#pragma once
// The registry of reflected classes: lookup by stored class name (or alias) and by C++ type,
// and creation by stored name. A class is found only once registered, with Register<T...>()
// (common/reflect/reflect.h) or RegisterClasses; each module offers a
// `void RegisterXxxTypes()` that registers its classes, called before anything reads stored
// data. Registering the same class again does nothing; registering a class also registers
// its bases. Lookups take no lock and may run on any number of threads, also while another
// thread registers.
//
// The free functions act on the app's one registry; a ClassRegistry of its own starts empty
// and knows only what was registered with it.

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "common/reflect/class_info.h"

namespace Taleweave::Common {

class ClassRegistry {
public:
    ClassRegistry();
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // Registers the classes with their bases, all or none: throws std::logic_error, and
    // registers nothing, when a stored name or alias would name two different classes.
    void Add(std::span<const ClassInfo* const> classes);

    // The registered class with that stored name or alias; null when none.
    const ClassInfo* Find(std::string_view storedName) const noexcept;
    // The registered class of that C++ type; null when none.
    const ClassInfo* Find(const std::type_info& type) const noexcept;
    // Every registered class, in order of registration.
    std::vector<const ClassInfo*> Classes() const;

private:
    struct Tables;
    const Tables& Current() const noexcept { return *current_.load(std::memory_order_acquire); }

    std::mutex writeMutex_;
    std::atomic<const Tables*> current_{nullptr};
    // Every state ever published, so that a reader holding an old one is never left dangling.
    std::vector<std::unique_ptr<Tables>> all_;
};

// Registers the classes with their bases, all or none: throws std::logic_error, and
// registers nothing, when a stored name or alias would name two different classes.
void RegisterClasses(std::span<const ClassInfo* const> classes);

// The registered class with that stored name or alias; null when none.
const ClassInfo* FindClass(std::string_view storedName) noexcept;
// The registered class of that C++ type; null when none.
const ClassInfo* FindClass(const std::type_info& type) noexcept;
// A new instance of the registered class with that stored name or alias; empty when there is
// none or it cannot be created.
ObjectPtr CreateObject(std::string_view storedName);
// Every registered class, in order of registration.
std::vector<const ClassInfo*> RegisteredClasses();

}  // namespace Taleweave::Common
