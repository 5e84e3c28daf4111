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
//
// Every entry a table of the program names is also listed when the program starts, built or not
// (DispatchListings), so that a check at start can tell which classes no table takes.

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Taleweave::Platform {

// One entry of a table: the table's owner, the class of the objects it dispatches (without the
// pointer or reference they are passed by), the type of its first further argument (void for
// none), and the class the entry takes.
struct DispatchListing {
    std::type_index owner;
    std::type_index object;
    std::type_index firstArgument;
    std::type_index type;
};

namespace Detail {

inline std::vector<DispatchListing>& DispatchListingStore() {
    static std::vector<DispatchListing> listings;
    return listings;
}

inline bool ListDispatchEntry(DispatchListing listing) {
    DispatchListingStore().push_back(listing);
    return true;
}

template <class... Args>
struct FirstArgument {
    using Type = void;
};
template <class First, class... Rest>
struct FirstArgument<First, Rest...> {
    using Type = First;
};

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
        static_cast<void>(kListed<T>);  // listed at start, not when the table is built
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

    // Whether the table has an entry for the object's exact class (false for an empty pointer).
    bool Takes(Object object) const {
        const std::type_info* type = Traits::ClassOf(object);
        return type != nullptr && table_.contains(std::type_index(*type));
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
    // Initialised when the program starts, for every entry some table names.
    template <class T>
    static inline const bool kListed = Detail::ListDispatchEntry(
        {typeid(Owner), typeid(typename Traits::BaseClass),
         typeid(typename Detail::FirstArgument<std::remove_cvref_t<Args>...>::Type), typeid(T)});

    std::unordered_map<std::type_index, Handler> table_;
};

// The entries of every table of the program, in no particular order (read once the program has
// started; they do not change afterwards).
inline const std::vector<DispatchListing>& DispatchListings() { return Detail::DispatchListingStore(); }

}  // namespace Taleweave::Platform
