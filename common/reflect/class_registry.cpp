#include "common/reflect/class_registry.h"

#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace Taleweave::Common {

// One immutable state of the registry. Registering publishes a new copy; readers load the
// current one without a lock. Old copies stay alive (registration happens a few dozen times
// in a run) so that a reader holding one is never left dangling.
struct ClassRegistry::Tables {
    std::vector<const ClassInfo*> classes;  // in order of registration
    NameIndex byName;                       // stored names and aliases -> position in classes
    std::unordered_map<std::type_index, const ClassInfo*> byType;

    void Enter(const ClassInfo& c) {
        auto position = static_cast<std::uint32_t>(classes.size());
        auto enterName = [&](std::string_view name) {
            std::uint32_t existing = byName.Find(name);
            if (existing != NameIndex::kNone) {
                const ClassInfo& other = *classes[existing];
                throw std::logic_error("reflect: the stored class name '" + std::string(name) +
                                       "' is already registered for " + CppTypeName(other.CppType()) +
                                       " and cannot also name " + CppTypeName(c.CppType()));
            }
            byName.Set(name, position);
        };
        enterName(c.Name());
        for (const std::string& alias : c.Aliases()) enterName(alias);
        classes.push_back(&c);
        byType.emplace(std::type_index(c.CppType()), &c);
    }
};

namespace {

// One per process: stored class names are one program-wide table that every reader consults.
ClassRegistry& TheRegistry() {
    static ClassRegistry registry;
    return registry;
}

}  // namespace

ClassRegistry::ClassRegistry() {
    auto empty = std::make_unique<Tables>();
    current_.store(empty.get(), std::memory_order_release);
    all_.push_back(std::move(empty));
}

ClassRegistry::~ClassRegistry() = default;

void ClassRegistry::Add(std::span<const ClassInfo* const> classes) {
    std::lock_guard lock(writeMutex_);
    const Tables& current = Current();
    std::unique_ptr<Tables> next;
    for (const ClassInfo* top : classes) {
        for (const ClassInfo* c = top; c; c = c->Base()) {
            const Tables& seen = next ? *next : current;
            if (seen.byType.count(std::type_index(c->CppType()))) continue;
            if (!next) next = std::make_unique<Tables>(current);
            next->Enter(*c);
        }
    }
    if (!next) return;
    current_.store(next.get(), std::memory_order_release);
    all_.push_back(std::move(next));
}

const ClassInfo* ClassRegistry::Find(std::string_view storedName) const noexcept {
    const Tables& tables = Current();
    std::uint32_t position = tables.byName.Find(storedName);
    return position == NameIndex::kNone ? nullptr : tables.classes[position];
}

const ClassInfo* ClassRegistry::Find(const std::type_info& type) const noexcept {
    const Tables& tables = Current();
    auto found = tables.byType.find(std::type_index(type));
    return found == tables.byType.end() ? nullptr : found->second;
}

std::vector<const ClassInfo*> ClassRegistry::Classes() const { return Current().classes; }

void RegisterClasses(std::span<const ClassInfo* const> classes) { TheRegistry().Add(classes); }

const ClassInfo* FindClass(std::string_view storedName) noexcept { return TheRegistry().Find(storedName); }

const ClassInfo* FindClass(const std::type_info& type) noexcept { return TheRegistry().Find(type); }

ObjectPtr CreateObject(std::string_view storedName) {
    const ClassInfo* found = FindClass(storedName);
    return found ? found->Create() : ObjectPtr();
}

std::vector<const ClassInfo*> RegisteredClasses() { return TheRegistry().Classes(); }

}  // namespace Taleweave::Common
