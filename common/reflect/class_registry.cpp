#include "common/reflect/class_registry.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace Taleweave::Common {

namespace {

// One immutable state of the registry. Registering publishes a new copy; readers load the
// current one without a lock. Old copies stay alive (registration happens a few dozen times
// in a run) so that a reader holding one is never left dangling.
struct Tables {
    std::vector<const ClassInfo*> classes;  // in order of registration
    NameIndex byName;                       // stored names and aliases -> position in classes
    std::unordered_map<std::type_index, const ClassInfo*> byType;
};

class Registry {
public:
    Registry() {
        auto empty = std::make_unique<Tables>();
        current_.store(empty.get(), std::memory_order_release);
        all_.push_back(std::move(empty));
    }

    const Tables& Current() const noexcept { return *current_.load(std::memory_order_acquire); }

    void Add(std::span<const ClassInfo* const> classes) {
        std::lock_guard lock(writeMutex_);
        const Tables& current = Current();
        std::unique_ptr<Tables> next;
        for (const ClassInfo* top : classes) {
            for (const ClassInfo* c = top; c; c = c->Base()) {
                const Tables& seen = next ? *next : current;
                if (seen.byType.count(std::type_index(c->CppType()))) continue;
                if (!next) next = std::make_unique<Tables>(current);
                Enter(*next, *c);
            }
        }
        if (!next) return;
        current_.store(next.get(), std::memory_order_release);
        all_.push_back(std::move(next));
    }

private:
    static void Enter(Tables& tables, const ClassInfo& c) {
        auto position = static_cast<std::uint32_t>(tables.classes.size());
        auto enterName = [&](std::string_view name) {
            std::uint32_t existing = tables.byName.Find(name);
            if (existing != NameIndex::kNone) {
                const ClassInfo& other = *tables.classes[existing];
                throw std::logic_error("reflect: the stored class name '" + std::string(name) +
                                       "' is already registered for " + CppTypeName(other.CppType()) +
                                       " and cannot also name " + CppTypeName(c.CppType()));
            }
            tables.byName.Set(name, position);
        };
        enterName(c.Name());
        for (const std::string& alias : c.Aliases()) enterName(alias);
        tables.classes.push_back(&c);
        tables.byType.emplace(std::type_index(c.CppType()), &c);
    }

    std::mutex writeMutex_;
    std::atomic<const Tables*> current_{nullptr};
    std::vector<std::unique_ptr<Tables>> all_;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterClasses(std::span<const ClassInfo* const> classes) { TheRegistry().Add(classes); }

void RegisterClass(const ClassInfo& classInfo) {
    const ClassInfo* one[] = {&classInfo};
    TheRegistry().Add(one);
}

const ClassInfo* FindClass(std::string_view storedName) noexcept {
    const Tables& tables = TheRegistry().Current();
    std::uint32_t position = tables.byName.Find(storedName);
    return position == NameIndex::kNone ? nullptr : tables.classes[position];
}

const ClassInfo* FindClass(const std::type_info& type) noexcept {
    const Tables& tables = TheRegistry().Current();
    auto found = tables.byType.find(std::type_index(type));
    return found == tables.byType.end() ? nullptr : found->second;
}

ObjectPtr CreateObject(std::string_view storedName) {
    const ClassInfo* found = FindClass(storedName);
    return found ? found->Create() : ObjectPtr();
}

std::vector<const ClassInfo*> RegisteredClasses() { return TheRegistry().Current().classes; }

}  // namespace Taleweave::Common
