#pragma once
// TypeInfo: the run-time description of one C++ type that records may hold (a number, a
// string, an enumeration, a list, a map, a reflected class by value or by shared pointer, or
// an optional value), with type-erased operations on values of it given as void*.
// Obtain one with TypeOf<T>() (common/reflect/reflect.h); there is exactly one per type, so
// descriptors compare by address.
//
// For the scalar kinds the kind fixes the C++ type: Bool is bool, Int8 std::int8_t, UInt8
// std::uint8_t, Int16 std::int16_t, UInt16 std::uint16_t, Char16 char16_t, Int32
// std::int32_t, UInt32 std::uint32_t, Int64 std::int64_t, UInt64 std::uint64_t, Float float,
// Double double, String std::string (UTF-8). A void* of such a type may be cast to it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Taleweave::Common {

class ClassInfo;
class EnumInfo;
class ObjectPtr;
struct ObjectRef;

enum class TypeKind : std::uint8_t {
    Bool,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Char16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String,
    Enum,      // a described enumeration (Enum())
    List,      // std::vector<E> (Element(), List())
    Map,       // OrderedMap<K, V> (Key(), Value(), Map())
    Struct,    // a reflected class held by value (Class())
    Pointer,   // std::shared_ptr<C> to a reflected class: nullable, polymorphic (Class(), Pointer())
    Optional,  // std::optional<E>: a nullable value (Element(), Optional())
};

// Operations every type has. Pointers passed must point at a live value of the type, except
// for construct, which builds one in raw storage of Size() bytes aligned to Alignment().
struct ValueOps {
    void (*construct)(void* at);  // default value, in place
    void (*destroy)(void* at);
    void (*copy)(void* to, const void* from);  // copy assignment
    void (*move)(void* to, void* from);        // move assignment; `from` stays valid
    void (*reset)(void* at);                   // assigns the default value (zero, empty, null)
};

// std::vector<E>.
struct ListOps {
    std::size_t (*size)(const void* list);
    void (*clear)(void* list);
    void (*reserve)(void* list, std::size_t count);
    void (*resize)(void* list, std::size_t count);  // new elements are default values
    void* (*element)(void* list, std::size_t index);
    const void* (*elementConst)(const void* list, std::size_t index);
    void* (*append)(void* list);  // appends a default element and returns its address
};

// OrderedMap<K, V>. Entries are reached by position, in insertion order.
struct MapOps {
    std::size_t (*size)(const void* map);
    void (*clear)(void* map);
    void (*reserve)(void* map, std::size_t count);
    const void* (*keyAt)(const void* map, std::size_t index);
    void* (*valueAt)(void* map, std::size_t index);
    const void* (*valueAtConst)(const void* map, std::size_t index);
    const void* (*find)(const void* map, const void* key);  // the value, or null
    // Moves key and value in and returns true, or returns false and leaves the map, key and
    // value unchanged when the key is present (the first value of a key stays).
    bool (*insert)(void* map, void* key, void* value);
    // Adds the key with a default value unless present; returns the value's address either
    // way and sets *inserted. The key is moved from only when inserted.
    void* (*tryEmplace)(void* map, void* key, bool* inserted);
};

// std::shared_ptr<C>.
struct PointerOps {
    bool (*isNull)(const void* pointer);
    // The pointee as its most-derived object with its most-derived class; empty for null.
    // The class is null when the object's dynamic type is neither C nor a registered class.
    ObjectRef (*view)(const void* pointer);
    ObjectPtr (*get)(const void* pointer);  // as view, sharing ownership
    // Points at `object` (upcast to C); null `object` clears. False, pointer unchanged, when
    // the object's class is not C or derived from C.
    bool (*assign)(void* pointer, const ObjectPtr& object);
    void (*reset)(void* pointer);
};

// std::optional<E>.
struct OptionalOps {
    bool (*hasValue)(const void* optional);
    void* (*value)(void* optional);                   // null when empty
    const void* (*valueConst)(const void* optional);  // null when empty
    void* (*emplace)(void* optional);                 // makes it hold a default E; returns its address
    void (*reset)(void* optional);
};

class TypeInfo {
public:
    struct Init;  // filled by TypeOf<T>
    explicit TypeInfo(const Init& init);
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    TypeKind Kind() const noexcept { return kind_; }
    const std::type_info& CppType() const noexcept { return *cppType_; }
    std::size_t Size() const noexcept { return size_; }
    std::size_t Alignment() const noexcept { return alignment_; }

    // Names in the form the stored data and its messages use. Primitives: "System.Int32" /
    // "Int32", "System.Single" / "Single", "System.String" / "String", "System.Boolean" /
    // "Boolean" and so on. Classes and enumerations: their stored name / its last part.
    // Lists: "System.Collections.Generic.List`1[[<element full name>]]" / "List`1". Maps:
    // "System.Collections.Generic.Dictionary`2[[<key>],[<value>]]" / "Dictionary`2".
    // std::optional<E> and std::shared_ptr<C> carry the names of E and C.
    std::string_view FullName() const;
    std::string_view ShortName() const;

    bool IsNullable() const noexcept { return kind_ == TypeKind::Pointer || kind_ == TypeKind::Optional; }

    void Construct(void* at) const { ops_->construct(at); }
    void Destroy(void* at) const { ops_->destroy(at); }
    void Copy(void* to, const void* from) const { ops_->copy(to, from); }
    void Move(void* to, void* from) const { ops_->move(to, from); }
    void Reset(void* at) const { ops_->reset(at); }

    // List: the element type; Optional: the held type; otherwise null.
    const TypeInfo* Element() const noexcept { return element_; }
    // Map: key and value types; otherwise null.
    const TypeInfo* Key() const noexcept { return key_; }
    const TypeInfo* Value() const noexcept { return value_; }
    // Struct: the class; Pointer: the declared (static) class of the pointee; otherwise null.
    const ClassInfo* Class() const { return classOf_ ? &classOf_() : nullptr; }
    // Enum: the enumeration; otherwise null.
    const EnumInfo* Enum() const noexcept { return enum_; }

    // The kind's operations; null when the type is of another kind.
    const ListOps* List() const noexcept { return list_; }
    const MapOps* Map() const noexcept { return map_; }
    const PointerOps* Pointer() const noexcept { return pointer_; }
    const OptionalOps* Optional() const noexcept { return optional_; }

private:
    void MakeNames() const;

    TypeKind kind_;
    const std::type_info* cppType_;
    std::size_t size_;
    std::size_t alignment_;
    const ValueOps* ops_;
    const TypeInfo* element_;
    const TypeInfo* key_;
    const TypeInfo* value_;
    const ClassInfo& (*classOf_)();
    const EnumInfo* enum_;
    const ListOps* list_;
    const MapOps* map_;
    const PointerOps* pointer_;
    const OptionalOps* optional_;
    // Lists and maps build their names on first use (their parts may be classes that are
    // still being described when the type is first met).
    mutable std::once_flag namesOnce_;
    mutable std::string fullName_;
    mutable std::string shortName_;
};

struct TypeInfo::Init {
    TypeKind kind;
    const std::type_info* cppType;
    std::size_t size;
    std::size_t alignment;
    const ValueOps* ops;
    const TypeInfo* element = nullptr;
    const TypeInfo* key = nullptr;
    const TypeInfo* value = nullptr;
    const ClassInfo& (*classOf)() = nullptr;
    const EnumInfo* enumInfo = nullptr;
    const ListOps* list = nullptr;
    const MapOps* map = nullptr;
    const PointerOps* pointer = nullptr;
    const OptionalOps* optional = nullptr;
};

// EnumInfo: a described enumeration: stored name, named values in declaration order, and
// reading and writing a value of it as a 64-bit integer. Obtain one with EnumOf<E>().
class EnumInfo {
public:
    struct Entry {
        std::string name;
        std::int64_t value;
    };
    struct Init {
        std::string name;
        std::vector<Entry> entries;
        const std::type_info* cppType;
        std::size_t size;
        bool isSigned;
        std::int64_t (*get)(const void* at);
        void (*set)(void* at, std::int64_t value);  // any number, named or not
    };
    explicit EnumInfo(Init init);
    EnumInfo(const EnumInfo&) = delete;
    EnumInfo& operator=(const EnumInfo&) = delete;

    std::string_view Name() const noexcept { return name_; }
    std::string_view ShortName() const noexcept { return shortName_; }
    std::size_t Size() const noexcept { return size_; }
    bool IsSigned() const noexcept { return isSigned_; }

    std::int64_t Get(const void* at) const { return get_(at); }
    void Set(void* at, std::int64_t value) const { set_(at, value); }

    // The value of the first entry whose name equals `name` without regard to (ASCII) case.
    std::optional<std::int64_t> FindValue(std::string_view name) const;
    // The name of the first entry with that value; empty when no entry has it.
    std::string_view NameOf(std::int64_t value) const;

private:
    std::string name_;
    std::string shortName_;
    std::vector<Entry> entries_;
    const std::type_info* cppType_;
    std::size_t size_;
    bool isSigned_;
    std::int64_t (*get_)(const void*);
    void (*set_)(void*, std::int64_t);
};

// The part of a stored name after its last '.' or '+': the name without namespace or
// enclosing types ("Taleweave.Player.Chapter+CommandState" gives "CommandState").
std::string_view ShortNameOf(std::string_view fullName);

// Case-insensitive (ASCII) equality, as enumeration names are compared.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// A default-constructed value of a type known at run time, destroyed with this holder. Held
// in place when small (no allocation), else on the heap. Used where a value has to pass
// through a temporary: properties, map keys, values read and dropped.
class TempValue {
public:
    explicit TempValue(const TypeInfo& type);
    ~TempValue();
    TempValue(const TempValue&) = delete;
    TempValue& operator=(const TempValue&) = delete;

    const TypeInfo& Type() const noexcept { return type_; }
    void* Get() noexcept { return value_; }
    const void* Get() const noexcept { return value_; }

private:
    static constexpr std::size_t kInlineSize = 64;
    const TypeInfo& type_;
    alignas(std::max_align_t) std::byte inline_[kInlineSize];
    std::unique_ptr<std::byte[]> heap_;
    void* value_;
};

}  // namespace Taleweave::Common
