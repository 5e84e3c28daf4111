#pragma once
// TypeDispatch: calls the member of an owner that handles an object, picked by the object's
// exact class from a table built once (a function-local static, read-only afterwards, so that
// lookups need no lock). A class is found only as itself: a class that derives from another
// has an entry of its own, and an object of a class without one is not handled.
//
// The object is passed as `const Base&` (the handler takes `const T&`) or as
// `const std::shared_ptr<Base>&` (the handler takes `const std::shared_ptr<T>&`); a handler
// may take a base of T as well, so that one member serves several classes. Further
// arguments are passed on as they are.
//
//   void Scene::OnMove(const std::shared_ptr<Move>& move, Timeline& timeline);
//   bool Scene::Apply(const std::shared_ptr<Command>& command, Timeline& timeline) {
//       using Table = Platform::TypeDispatch<Scene, const std::shared_ptr<Command>&, Timeline&>;
//       static const Table kTable{Table::On<Move, &Scene::OnMove>(), Table::On<Jump, &Scene::OnJump>()};
//       return kTable(*this, command, timeline);
//   }

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace Taleweave::Platform {

namespace Detail {

// How a table's object is keyed and handed to a handler.
template <class Object>
struct DispatchObject;

template <class Base>
struct DispatchObject<const Base&> {
    using BaseClass = Base;
    static const std::type_info* ClassOf(const Base& object) { return &typeid(object); }
    template <class T>
    static const T& As(const Base& object) {
        return static_cast<const T&>(object);
    }
};

template <class Base>
struct DispatchObject<const std::shared_ptr<Base>&> {
    using BaseClass = Base;
    static const std::type_info* ClassOf(const std::shared_ptr<Base>& object) {
        return object ? &typeid(*object) : nullptr;
    }
    template <class T>
    static std::shared_ptr<T> As(const std::shared_ptr<Base>& object) {
        return std::static_pointer_cast<T>(object);
    }
};

}  // namespace Detail

template <class Owner, class Object, class... Args>
class TypeDispatch {
    using Traits = Detail::DispatchObject<Object>;

public:
    using Handler = void (*)(Owner& owner, Object object, Args... args);
    struct Entry {
        std::type_index type;
        Handler handler;
    };

    // The entry of exact class T: `Member` of Owner gets the object as a T.
    template <class T, auto Member>
    static Entry On() {
        static_assert(std::is_base_of_v<typename Traits::BaseClass, T>, "TypeDispatch: T is not of the table's class");
        static_assert(!std::is_abstract_v<T>, "TypeDispatch: an abstract class has no objects of its own");
        return {typeid(T), [](Owner& owner, Object object, Args... args) {
                    (owner.*Member)(Traits::template As<T>(object), std::forward<Args>(args)...);
                }};
    }

    // Throws std::logic_error when a class has two entries.
    TypeDispatch(std::initializer_list<Entry> entries) {
        for (const Entry& entry : entries) {
            if (!table_.emplace(entry.type, entry.handler).second)
                throw std::logic_error(std::string("TypeDispatch: two entries for ") + entry.type.name());
        }
    }

    // Calls the handler of the object's exact class; false when it has none or the object is
    // an empty pointer.
    bool operator()(Owner& owner, Object object, Args... args) const {
        const std::type_info* type = Traits::ClassOf(object);
        if (type == nullptr) return false;
        const auto found = table_.find(std::type_index(*type));
        if (found == table_.end()) return false;
        found->second(owner, object, std::forward<Args>(args)...);
        return true;
    }

private:
    std::unordered_map<std::type_index, Handler> table_;
};

}  // namespace Taleweave::Platform
