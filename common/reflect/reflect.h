#pragma once
// Reflection of records: the one field-table mechanism behind every stored and wire form.
// A module describes each record class once (stored class name, aliases, base, fields as
// member pointers or getter/setter properties with wire key, wire index and flags) and each
// enumeration once (stored name, named values); the object image, the wire forms and the
// JSON image walk these tables. Include this header to describe or reflect types.
//
//   TypeOf<T>()   the TypeInfo of any supported type (common/reflect/type_info.h)
//   ClassOf<T>()  the ClassInfo of a described class (common/reflect/class_info.h)
//   EnumOf<E>()   the EnumInfo of a described enumeration
//   Register<T...>(), FindClass, CreateObject, CreateObjectAs<B>, DynamicClassOf, RefOf
//
// A class is described by a function `void Describe(Taleweave::Common::ClassBuilder<T>&)`
// and an enumeration by `void Describe(Taleweave::Common::EnumBuilder<E>&)`, declared in
// the namespace of T (found by argument-dependent lookup; for a nested type, the namespace of
// the enclosing class) and visible wherever T is reflected, so declared in T's header. The
// table is built on first use, thread-safely; nothing runs at static initialisation, so
// static libraries need no care. Lookup by stored name finds only registered classes: each
// module offers `void RegisterXxxTypes()` calling Register<...>() with its classes.
//
// Supported field types: bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t,
// char16_t, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float, double,
// std::string, described enumerations, std::vector<E> (not of bool), OrderedMap<K, V>,
// described classes by value (exact type) or as std::shared_ptr<C> (nullable, polymorphic),
// and std::optional<E> (nullable value; carries the names of E). Only single, non-virtual
// inheritance is described.
//
// Example (a module's header and source):
//
//   // story_records.h
//   namespace Taleweave::Player {
//   enum class Orientation : std::int32_t { Portrait = 0, Landscape = 1 };
//
//   struct Command {
//       virtual ~Command() = default;
//       std::string id;
//       float startTime = 0;
//   };
//   struct Choice : Command {
//       std::string nextID;
//       // Reading a text that was never set gives none.
//       const std::optional<std::string>& Text() const { return text_; }
//       void SetText(std::optional<std::string> text) { text_ = std::move(text); }
//   private:
//       std::optional<std::string> text_;
//   };
//   struct Chapter {
//       struct CommandState {
//           std::string id;
//           std::vector<std::shared_ptr<Command>> commands;  // holds subclasses
//       };
//       std::string id;
//       Orientation orientation = Orientation::Portrait;
//       std::vector<CommandState> states;
//       Common::OrderedMap<std::string, std::string> modules;
//   };
//   struct ProgressParams {  // a wire record
//       std::string id = "050004";
//       std::int32_t dramaId = 0;
//   };
//   void Describe(Common::EnumBuilder<Orientation>& b);
//   void Describe(Common::ClassBuilder<Command>& b);
//   void Describe(Common::ClassBuilder<Choice>& b);
//   void Describe(Common::ClassBuilder<Chapter>& b);
//   void Describe(Common::ClassBuilder<Chapter::CommandState>& b);
//   void Describe(Common::ClassBuilder<ProgressParams>& b);
//   void RegisterStoryTypes();
//   }  // namespace Taleweave::Player
//
//   // story_records.cpp
//   namespace Taleweave::Player {
//   void Describe(Common::EnumBuilder<Orientation>& b) {
//       b.Name("Taleweave.Player.Orientation")
//           .Value("Portrait", Orientation::Portrait)
//           .Value("Landscape", Orientation::Landscape);
//   }
//   void Describe(Common::ClassBuilder<Command>& b) {  // abstract in use: never created
//       b.Name("Taleweave.Player.Command")
//           .Field("id", &Command::id)
//           .Field("startTime", &Command::startTime);
//   }
//   void Describe(Common::ClassBuilder<Choice>& b) {
//       b.Name("Taleweave.Player.Commands.UI.Choice")
//           .Base<Command>()
//           .Field("nextID", &Choice::nextID)
//           .Property("text", &Choice::Text, &Choice::SetText);
//   }
//   void Describe(Common::ClassBuilder<Chapter::CommandState>& b) {  // a nested type
//       b.Name("Taleweave.Player.Chapter+CommandState")
//           .Alias("Taleweave.Player.CommandState")  // a second stored name
//           .Field("id", &Chapter::CommandState::id)
//           .Field("commands", &Chapter::CommandState::commands);
//   }
//   void Describe(Common::ClassBuilder<Chapter>& b) {
//       b.Name("Taleweave.Player.Chapter")
//           .Field("id", &Chapter::id)
//           .Field("orientation", &Chapter::orientation)
//           .Field("states", &Chapter::states)
//           .Field("modules", &Chapter::modules);
//   }
//   void Describe(Common::ClassBuilder<ProgressParams>& b) {
//       b.Name("Taleweave.Records.ProgressParams")
//           .Field("id", &ProgressParams::id).ReadOnly()     // read and dropped on the wire
//           .Field("dramaId", &ProgressParams::dramaId).Key("drama_id").Index(1);
//   }
//   void RegisterStoryTypes() {
//       Common::Register<Command, Choice, Chapter, Chapter::CommandState, ProgressParams>();
//   }
//   }  // namespace Taleweave::Player
//
// A class whose default constructor is not public declares a factory (and makes its
// Describe a friend): `.Factory([] { return std::shared_ptr<T>(new T()); })`.
//
// A record nested in another class whose members have default initialisers must be defined
// after that class (`struct Outer { struct Inner; ... }; struct Outer::Inner { ... };`) when
// the class also holds it in std::optional (or any template that checks its traits): inside
// the class its initialisers are parsed only once the class is complete, so clang fixes
// std::is_default_constructible of it to false at the std::optional, and TypeOf then fails.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "common/reflect/class_info.h"
#include "common/reflect/class_registry.h"
#include "common/reflect/ordered_map.h"
#include "common/reflect/type_info.h"

namespace Taleweave::Common {

template <class T>
class ClassBuilder;
template <class E>
class EnumBuilder;

namespace Detail {
// Describe is found by argument-dependent lookup; this only makes the name known here.
void Describe() = delete;
template <class T>
concept HasClassDescription = requires(ClassBuilder<T>& builder) {
    Describe(builder);
};
template <class E>
concept HasEnumDescription = requires(EnumBuilder<E>& builder) {
    Describe(builder);
};
}  // namespace Detail

template <class T>
concept ReflectedClass = std::is_class_v<T> && Detail::HasClassDescription<T>;
template <class E>
concept ReflectedEnum = std::is_enum_v<E> && Detail::HasEnumDescription<E>;

template <class T>
const TypeInfo& TypeOf();
template <class T>
const ClassInfo& ClassOf();
template <class E>
const EnumInfo& EnumOf();

namespace Detail {

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
struct VectorTraits : std::false_type {};
template <class E>
struct VectorTraits<std::vector<E>> : std::true_type {
    using Element = E;
};
template <class T>
struct MapTraits : std::false_type {};
template <class K, class V>
struct MapTraits<OrderedMap<K, V>> : std::true_type {
    using Key = K;
    using Value = V;
};
template <class T>
struct SharedPtrTraits : std::false_type {};
template <class C>
struct SharedPtrTraits<std::shared_ptr<C>> : std::true_type {
    using Class = C;
};
template <class T>
struct OptionalTraits : std::false_type {};
template <class E>
struct OptionalTraits<std::optional<E>> : std::true_type {
    using Element = E;
};

template <class T>
inline constexpr ValueOps kValueOps{
    [](void* at) { ::new (at) T(); },
    [](void* at) { static_cast<T*>(at)->~T(); },
    [](void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); },
    [](void* to, void* from) { *static_cast<T*>(to) = std::move(*static_cast<T*>(from)); },
    [](void* at) { *static_cast<T*>(at) = T(); },
};

template <class E>
inline constexpr ListOps kListOps{
    [](const void* list) -> std::size_t { return static_cast<const std::vector<E>*>(list)->size(); },
    [](void* list) { static_cast<std::vector<E>*>(list)->clear(); },
    [](void* list, std::size_t count) { static_cast<std::vector<E>*>(list)->reserve(count); },
    [](void* list, std::size_t count) { static_cast<std::vector<E>*>(list)->resize(count); },
    [](void* list, std::size_t index) -> void* { return &(*static_cast<std::vector<E>*>(list))[index]; },
    [](const void* list, std::size_t index) -> const void* {
        return &(*static_cast<const std::vector<E>*>(list))[index];
    },
    [](void* list) -> void* { return &static_cast<std::vector<E>*>(list)->emplace_back(); },
};

template <class K, class V>
inline constexpr MapOps kMapOps{
    [](const void* map) -> std::size_t { return static_cast<const OrderedMap<K, V>*>(map)->size(); },
    [](void* map) { static_cast<OrderedMap<K, V>*>(map)->clear(); },
    [](void* map, std::size_t count) { static_cast<OrderedMap<K, V>*>(map)->reserve(count); },
    [](const void* map, std::size_t index) -> const void* {
        return &(static_cast<const OrderedMap<K, V>*>(map)->begin() + static_cast<std::ptrdiff_t>(index))->first;
    },
    [](void* map, std::size_t index) -> void* {
        return &(static_cast<OrderedMap<K, V>*>(map)->begin() + static_cast<std::ptrdiff_t>(index))->second;
    },
    [](const void* map, std::size_t index) -> const void* {
        return &(static_cast<const OrderedMap<K, V>*>(map)->begin() + static_cast<std::ptrdiff_t>(index))->second;
    },
    [](const void* map, const void* key) -> const void* {
        const auto& m = *static_cast<const OrderedMap<K, V>*>(map);
        auto found = m.find(*static_cast<const K*>(key));
        return found == m.end() ? nullptr : &found->second;
    },
    [](void* map, void* key, void* value) -> bool {
        return static_cast<OrderedMap<K, V>*>(map)
            ->try_emplace(std::move(*static_cast<K*>(key)), std::move(*static_cast<V*>(value)))
            .second;
    },
    [](void* map, void* key, bool* inserted) -> void* {
        auto result = static_cast<OrderedMap<K, V>*>(map)->try_emplace(std::move(*static_cast<K*>(key)));
        *inserted = result.second;
        return &result.first->second;
    },
};

// The most-derived object and class of `raw`; the class is null when the object's dynamic
// type is a subclass that is not registered.
template <class C>
ObjectRef MostDerived(C* raw) {
    if (!raw) return {};
    if constexpr (std::is_polymorphic_v<C>) {
        const std::type_info& dynamic = typeid(*raw);
        void* top = dynamic_cast<void*>(raw);
        if (dynamic == typeid(C)) return {top, &ClassOf<C>()};
        return {top, FindClass(dynamic)};
    } else {
        return {raw, &ClassOf<C>()};
    }
}

template <class C>
inline constexpr PointerOps kPointerOps{
    [](const void* pointer) -> bool { return !*static_cast<const std::shared_ptr<C>*>(pointer); },
    [](const void* pointer) -> ObjectRef {
        return MostDerived<C>(static_cast<const std::shared_ptr<C>*>(pointer)->get());
    },
    [](const void* pointer) -> ObjectPtr {
        const auto& shared = *static_cast<const std::shared_ptr<C>*>(pointer);
        ObjectRef ref = MostDerived<C>(shared.get());
        if (!ref) return {};
        return ObjectPtr(std::shared_ptr<void>(shared, ref.object), ref.classInfo);
    },
    [](void* pointer, const ObjectPtr& object) -> bool {
        auto& shared = *static_cast<std::shared_ptr<C>*>(pointer);
        if (!object) {
            shared.reset();
            return true;
        }
        if (!object.Class()) return false;
        void* base = object.Class()->Upcast(object.Get(), ClassOf<C>());
        if (!base) return false;
        shared = std::shared_ptr<C>(object.Holder(), static_cast<C*>(base));
        return true;
    },
    [](void* pointer) { static_cast<std::shared_ptr<C>*>(pointer)->reset(); },
};

template <class E>
inline constexpr OptionalOps kOptionalOps{
    [](const void* optional) -> bool { return static_cast<const std::optional<E>*>(optional)->has_value(); },
    [](void* optional) -> void* {
        auto& o = *static_cast<std::optional<E>*>(optional);
        return o ? &*o : nullptr;
    },
    [](const void* optional) -> const void* {
        const auto& o = *static_cast<const std::optional<E>*>(optional);
        return o ? &*o : nullptr;
    },
    [](void* optional) -> void* { return &static_cast<std::optional<E>*>(optional)->emplace(); },
    [](void* optional) { static_cast<std::optional<E>*>(optional)->reset(); },
};

template <class T>
TypeInfo::Init BasicInit(TypeKind kind) {
    TypeInfo::Init init{kind, &typeid(T), sizeof(T), alignof(T), &kValueOps<T>};
    return init;
}

template <class T>
TypeInfo::Init TypeInitOf() {
    static_assert(!std::is_reference_v<T> && !std::is_const_v<T> && !std::is_volatile_v<T>,
                  "TypeOf: use the plain type (no reference, const or volatile)");
    static_assert(alignof(T) <= alignof(std::max_align_t), "TypeOf: over-aligned types are not supported");
    if constexpr (std::is_same_v<T, bool>) {
        return BasicInit<T>(TypeKind::Bool);
    } else if constexpr (std::is_same_v<T, std::int8_t>) {
        return BasicInit<T>(TypeKind::Int8);
    } else if constexpr (std::is_same_v<T, std::uint8_t>) {
        return BasicInit<T>(TypeKind::UInt8);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return BasicInit<T>(TypeKind::Int16);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        return BasicInit<T>(TypeKind::UInt16);
    } else if constexpr (std::is_same_v<T, char16_t>) {
        return BasicInit<T>(TypeKind::Char16);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return BasicInit<T>(TypeKind::Int32);
    } else if constexpr (std::is_same_v<T, std::uint32_t>) {
        return BasicInit<T>(TypeKind::UInt32);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return BasicInit<T>(TypeKind::Int64);
    } else if constexpr (std::is_same_v<T, std::uint64_t>) {
        return BasicInit<T>(TypeKind::UInt64);
    } else if constexpr (std::is_same_v<T, float>) {
        return BasicInit<T>(TypeKind::Float);
    } else if constexpr (std::is_same_v<T, double>) {
        return BasicInit<T>(TypeKind::Double);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return BasicInit<T>(TypeKind::String);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(ReflectedEnum<T>,
                      "TypeOf: the enumeration is not described: declare "
                      "void Describe(Taleweave::Common::EnumBuilder<E>&) beside it");
        TypeInfo::Init init = BasicInit<T>(TypeKind::Enum);
        init.enumInfo = &EnumOf<T>();
        return init;
    } else if constexpr (VectorTraits<T>::value) {
        using E = typename VectorTraits<T>::Element;
        static_assert(!std::is_same_v<E, bool>, "TypeOf: std::vector<bool> is not supported");
        TypeInfo::Init init = BasicInit<T>(TypeKind::List);
        init.element = &TypeOf<E>();
        init.list = &kListOps<E>;
        return init;
    } else if constexpr (MapTraits<T>::value) {
        using K = typename MapTraits<T>::Key;
        using V = typename MapTraits<T>::Value;
        TypeInfo::Init init = BasicInit<T>(TypeKind::Map);
        init.key = &TypeOf<K>();
        init.value = &TypeOf<V>();
        init.map = &kMapOps<K, V>;
        return init;
    } else if constexpr (SharedPtrTraits<T>::value) {
        using C = typename SharedPtrTraits<T>::Class;
        static_assert(ReflectedClass<C>,
                      "TypeOf: std::shared_ptr of a class that is not described: declare "
                      "void Describe(Taleweave::Common::ClassBuilder<C>&) beside it");
        TypeInfo::Init init = BasicInit<T>(TypeKind::Pointer);
        init.classOf = &ClassOf<C>;
        init.pointer = &kPointerOps<C>;
        return init;
    } else if constexpr (OptionalTraits<T>::value) {
        using E = typename OptionalTraits<T>::Element;
        TypeInfo::Init init = BasicInit<T>(TypeKind::Optional);
        init.element = &TypeOf<E>();
        init.optional = &kOptionalOps<E>;
        return init;
    } else if constexpr (ReflectedClass<T>) {
        static_assert(
            std::is_default_constructible_v<T> && std::is_copy_assignable_v<T> && std::is_move_assignable_v<T>,
            "TypeOf: a class held by value needs a public default constructor and "
            "assignment; hold it by std::shared_ptr otherwise (a nested record: see the "
            "note on nested records at the top of common/reflect/reflect.h)");
        TypeInfo::Init init = BasicInit<T>(TypeKind::Struct);
        init.classOf = &ClassOf<T>;
        return init;
    } else {
        static_assert(kAlwaysFalse<T>,
                      "TypeOf: unsupported type (see common/reflect/reflect.h for the supported "
                      "ones; a class needs void Describe(Taleweave::Common::ClassBuilder<T>&))");
    }
}

template <class D, class B>
void* UpcastTo(void* object) {
    return static_cast<B*>(static_cast<D*>(object));
}

template <class T, class M>
void* MemberAddress(void* object, const std::byte* access) {
    M T::*member;
    std::memcpy(&member, access, sizeof member);
    return &(static_cast<T*>(object)->*member);
}
template <class T, class M>
void MemberLoad(void* object, void* out, const std::byte* access) {
    *static_cast<M*>(out) = *static_cast<const M*>(MemberAddress<T, M>(object, access));
}
template <class T, class M>
void MemberStore(void* object, void* value, const std::byte* access) {
    *static_cast<M*>(MemberAddress<T, M>(object, access)) = std::move(*static_cast<M*>(value));
}

inline constexpr std::size_t kSetterOffset = 16;

template <class T, class V, class G>
void PropertyLoad(void* object, void* out, const std::byte* access) {
    G getter;
    std::memcpy(static_cast<void*>(&getter), access, sizeof getter);
    *static_cast<V*>(out) = std::invoke(getter, *static_cast<const T*>(object));
}
template <class T, class V, class S>
void PropertyStore(void* object, void* value, const std::byte* access) {
    S setter;
    std::memcpy(static_cast<void*>(&setter), access + kSetterOffset, sizeof setter);
    std::invoke(setter, *static_cast<T*>(object), std::move(*static_cast<V*>(value)));
}

template <class T>
std::shared_ptr<void> DefaultCreate(void (*)()) {
    return std::make_shared<T>();
}

void CheckFactoryResult(const std::type_info& made, const std::type_info& declared);

template <class T>
std::shared_ptr<void> FactoryCreate(void (*factory)()) {
    auto make = reinterpret_cast<std::shared_ptr<T> (*)()>(factory);
    std::shared_ptr<T> made = make();
    if constexpr (std::is_polymorphic_v<T>) {
        if (made) CheckFactoryResult(typeid(*made), typeid(T));
    }
    return made;
}

template <class T>
ClassDraft DraftOf() {
    ClassDraft draft;
    draft.cppType = &typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        draft.create = &DefaultCreate<T>;
    }
    ClassBuilder<T> builder(draft);
    Describe(builder);
    return draft;
}

template <class E>
EnumInfo::Init EnumInitOf() {
    using U = std::underlying_type_t<E>;
    static_assert(sizeof(U) <= 8);
    EnumInfo::Init init;
    init.cppType = &typeid(E);
    init.size = sizeof(E);
    init.isSigned = std::is_signed_v<U>;
    init.get = [](const void* at) -> std::int64_t {
        return static_cast<std::int64_t>(static_cast<U>(*static_cast<const E*>(at)));
    };
    init.set = [](void* at, std::int64_t value) { *static_cast<E*>(at) = static_cast<E>(static_cast<U>(value)); };
    EnumBuilder<E> builder(init);
    Describe(builder);
    return init;
}

}  // namespace Detail

// Collects a class's description; passed to its Describe function. Field modifiers (Key,
// Index, Flag, ReadOnly) apply to the field declared last.
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(Detail::ClassDraft& draft) : draft_(draft) {}

    // The stored class name: namespace parts joined by '.', nested types by '+'.
    ClassBuilder& Name(std::string_view storedName) {
        draft_.name = storedName;
        return *this;
    }
    // A further stored name for the same class (lookup by name finds either).
    ClassBuilder& Alias(std::string_view storedName) {
        draft_.aliases.emplace_back(storedName);
        return *this;
    }
    // The described base class; its fields come first.
    template <class B>
    ClassBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base: B is not a base class of T");
        static_assert(ReflectedClass<B>, "Base: the base class is not described");
        if (draft_.base) throw std::logic_error("reflect: a class may declare only one base");
        draft_.base = &ClassOf<B>();
        draft_.toBase = &Detail::UpcastTo<T, B>;
        return *this;
    }
    // A data member (of T or of a base of T that is not described itself).
    template <class M, class C>
    ClassBuilder& Field(std::string_view name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "Field: not a member of this class");
        static_assert(!std::is_function_v<M>, "Field: a member function; use Property");
        static_assert(!std::is_const_v<M>, "Field: const members cannot be read into");
        M T::*own = member;
        FieldInfo& field = Add(name, TypeOf<M>());
        static_assert(sizeof own <= sizeof(field.access_));
        std::memcpy(field.access_.data(), &own, sizeof own);
        field.address_ = &Detail::MemberAddress<T, M>;
        field.load_ = &Detail::MemberLoad<T, M>;
        field.store_ = &Detail::MemberStore<T, M>;
        return *this;
    }
    // A property read by `getter` (a const member function, or a function of const T&) and
    // written by `setter` (a member function, or a function of T&, taking the getter's type).
    template <class G, class S>
    ClassBuilder& Property(std::string_view name, G getter, S setter) {
        static_assert(std::is_invocable_v<G, const T&>, "Property: the getter must be callable on a const T");
        using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
        static_assert(std::is_invocable_v<S, T&, V&&>, "Property: the setter must take the getter's type");
        static_assert(std::is_trivially_copyable_v<G> && std::is_trivially_copyable_v<S> &&
                          std::is_default_constructible_v<G> && std::is_default_constructible_v<S> &&
                          sizeof(G) <= Detail::kSetterOffset && sizeof(S) <= Detail::kSetterOffset,
                      "Property: getter and setter must be member function pointers, function "
                      "pointers or lambdas without captures");
        FieldInfo& field = Add(name, TypeOf<V>());
        std::memcpy(field.access_.data(), static_cast<const void*>(&getter), sizeof getter);
        std::memcpy(field.access_.data() + Detail::kSetterOffset, static_cast<const void*>(&setter), sizeof setter);
        field.address_ = nullptr;
        field.load_ = &Detail::PropertyLoad<T, V, G>;
        field.store_ = &Detail::PropertyStore<T, V, S>;
        return *this;
    }
    // The last field's key in the map-keyed wire form (default: its name).
    ClassBuilder& Key(std::string_view wireKey) {
        Last().wireKey_ = wireKey;
        return *this;
    }
    // The last field's position in the array-keyed wire form (default: its position).
    ClassBuilder& Index(std::size_t wireIndex) {
        FieldInfo& field = Last();
        field.wireIndex_ = wireIndex;
        field.explicitIndex_ = true;
        return *this;
    }
    ClassBuilder& Flag(FieldFlags flags) {
        Last().flags_ |= flags;
        return *this;
    }
    ClassBuilder& ReadOnly() { return Flag(FieldFlag::ReadOnly); }
    // Makes instances where the default constructor is not public. It must make a T exactly.
    ClassBuilder& Factory(std::shared_ptr<T> (*make)()) {
        if (!make) throw std::logic_error("reflect: null factory");
        draft_.factory = reinterpret_cast<void (*)()>(make);
        draft_.create = &Detail::FactoryCreate<T>;
        return *this;
    }

private:
    FieldInfo& Add(std::string_view name, const TypeInfo& type) {
        FieldInfo& field = draft_.fields.emplace_back();
        // Built, then moved in: GCC 12 at -O3 warns falsely about a view assigned to a string.
        field.name_ = std::string(name);
        field.wireKey_ = field.name_;
        field.type_ = &type;
        return field;
    }
    FieldInfo& Last() {
        if (draft_.fields.empty()) throw std::logic_error("reflect: a field modifier comes before any field");
        return draft_.fields.back();
    }

    Detail::ClassDraft& draft_;
};

// Collects an enumeration's description; passed to its Describe function.
template <class E>
class EnumBuilder {
public:
    explicit EnumBuilder(EnumInfo::Init& init) : init_(init) {}
    EnumBuilder& Name(std::string_view storedName) {
        init_.name = storedName;
        return *this;
    }
    EnumBuilder& Value(std::string_view name, E value) {
        init_.entries.push_back({std::string(name), init_.get(&value)});
        return *this;
    }

private:
    EnumInfo::Init& init_;
};

template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo kInfo(Detail::TypeInitOf<T>());
    return kInfo;
}

template <class T>
const ClassInfo& ClassOf() {
    static_assert(ReflectedClass<T>,
                  "ClassOf: the class is not described: declare "
                  "void Describe(Taleweave::Common::ClassBuilder<T>&) beside it");
    static const ClassInfo kInfo(Detail::DraftOf<T>());
    return kInfo;
}

template <class E>
const EnumInfo& EnumOf() {
    static_assert(ReflectedEnum<E>,
                  "EnumOf: the enumeration is not described: declare "
                  "void Describe(Taleweave::Common::EnumBuilder<E>&) beside it");
    static const EnumInfo kInfo(Detail::EnumInitOf<E>());
    return kInfo;
}

// Registers the classes (and their bases) for lookup by stored name and C++ type.
template <class... T>
void Register() {
    if constexpr (sizeof...(T) > 0) {
        const ClassInfo* classes[] = {&ClassOf<T>()...};
        RegisterClasses(classes);
    }
}
// The same, with a registry of one's own.
template <class... T>
void Register(ClassRegistry& registry) {
    if constexpr (sizeof...(T) > 0) {
        const ClassInfo* classes[] = {&ClassOf<T>()...};
        registry.Add(classes);
    }
}

// A new instance of the registered class of that stored name, as a B; null when the name is
// unknown, the class is not a B, or it cannot be created.
template <class B>
std::shared_ptr<B> CreateObjectAs(std::string_view storedName) {
    const ClassInfo* found = FindClass(storedName);
    if (!found || !found->IsA(ClassOf<B>())) return nullptr;
    return found->Create().template As<B>();
}

// The most-derived class of `object`: its static class, or the registered class of its
// dynamic type; null when that type is not registered.
template <class T>
const ClassInfo* DynamicClassOf(const T& object) {
    if constexpr (std::is_polymorphic_v<T>) {
        const std::type_info& dynamic = typeid(object);
        if (dynamic == typeid(T)) return &ClassOf<T>();
        return FindClass(dynamic);
    } else {
        return &ClassOf<T>();
    }
}

// `object` as its most-derived address and class (see DynamicClassOf).
template <class T>
ObjectRef RefOf(T& object) {
    return Detail::MostDerived<T>(&object);
}

template <class T>
T* ObjectRef::As() const {
    if (!object || !classInfo) return nullptr;
    return static_cast<T*>(classInfo->Upcast(object, ClassOf<T>()));
}
template <class T>
bool ObjectRef::Is() const {
    return classInfo && classInfo->IsA(ClassOf<T>());
}
template <class T>
bool ObjectRef::IsExactly() const {
    return classInfo == &ClassOf<T>();
}
template <class B>
std::shared_ptr<B> ObjectPtr::As() const {
    B* base = Ref().As<B>();
    return base ? std::shared_ptr<B>(holder_, base) : nullptr;
}

}  // namespace Taleweave::Common
