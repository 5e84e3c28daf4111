#pragma once
// The registry of reflected classes: lookup by stored class name (or alias) and by C++ type,
// and creation by stored name. A class is found only once registered, with Register<T...>()
// (common/reflect/reflect.h) or RegisterClasses; each module offers a
// `void RegisterXxxTypes()` that registers its classes, called before anything reads stored
// data. Registering the same class again does nothing; registering a class also registers
// its bases. Lookups take no lock and may run on any number of threads, also while another
// thread registers.

#include <span>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "common/reflect/class_info.h"

namespace Taleweave::Common {

// Registers the classes with their bases, all or none: throws std::logic_error, and
// registers nothing, when a stored name or alias would name two different classes.
void RegisterClasses(std::span<const ClassInfo* const> classes);
void RegisterClass(const ClassInfo& classInfo);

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
