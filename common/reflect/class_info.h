#pragma once
// ClassInfo: the field table of one reflected class: its stored class name (namespace with
// dots, nested types joined by '+'), aliases, base class, and its fields (data members and
// getter/setter properties) with name, wire key, wire index, declared type and flags.
// FieldInfo: one entry of that table, with access to the field of an object given as void*.
// ObjectRef / ObjectPtr: an object of a reflected class, as its most-derived address with
// its most-derived class (non-owning / sharing ownership).
// Obtain a ClassInfo with ClassOf<T>() (common/reflect/reflect.h); it lives as long as the
// program and compares by address.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "common/reflect/name_index.h"
#include "common/reflect/type_info.h"

namespace Taleweave::Common {

template <class T>
class ClassBuilder;
namespace Detail {
struct ClassDraft;
}

// Per-field behaviour flags, as bit positions of FieldFlags. New flags are added here as
// modules need them; positions 32 to 63 are free for a module's own use (FieldFlag(32 + n)).
enum class FieldFlag : std::uint8_t {
    // Wire forms read the field's value and drop it; it is written like any other field.
    ReadOnly = 0,
};

class FieldFlags {
public:
    constexpr FieldFlags() noexcept = default;
    constexpr FieldFlags(FieldFlag flag) noexcept : bits_(Bit(flag)) {}  // NOLINT: implicit on purpose

    constexpr bool Has(FieldFlag flag) const noexcept { return (bits_ & Bit(flag)) != 0; }
    constexpr bool Empty() const noexcept { return bits_ == 0; }
    constexpr std::uint64_t Bits() const noexcept { return bits_; }
    constexpr FieldFlags& operator|=(FieldFlags other) noexcept {
        bits_ |= other.bits_;
        return *this;
    }
    friend constexpr FieldFlags operator|(FieldFlags a, FieldFlags b) noexcept { return a |= b; }
    friend constexpr bool operator==(FieldFlags a, FieldFlags b) noexcept = default;

private:
    static constexpr std::uint64_t Bit(FieldFlag flag) noexcept {
        return std::uint64_t{1} << (static_cast<unsigned>(flag) & 63u);
    }
    std::uint64_t bits_ = 0;
};
constexpr FieldFlags operator|(FieldFlag a, FieldFlag b) noexcept { return FieldFlags(a) | FieldFlags(b); }

// One field of a class's table. `object` arguments are the address of an object of the class
// whose Fields() this entry came from, as that class (for a polymorphic object: the
// most-derived address with the most-derived class's table, as ObjectRef gives).
class FieldInfo {
public:
    static constexpr std::size_t kMaxBaseDepth = 8;

    std::string_view Name() const noexcept { return name_; }
    // The key of the map-keyed wire form; the name unless declared otherwise.
    std::string_view WireKey() const noexcept { return wireKey_; }
    // The position in the array-keyed wire form; the position in Fields() unless declared.
    std::size_t WireIndex() const noexcept { return wireIndex_; }
    const TypeInfo& Type() const noexcept { return *type_; }
    bool Has(FieldFlag flag) const noexcept { return flags_.Has(flag); }
    bool IsReadOnly() const noexcept { return flags_.Has(FieldFlag::ReadOnly); }
    // A property is read through its getter and written through its setter; it has no address.
    bool IsProperty() const noexcept { return address_ == nullptr; }
    const ClassInfo& DeclaringClass() const noexcept { return *declaring_; }
    // The position of this entry in its class's Fields().
    std::size_t Position() const noexcept { return position_; }

    // The field's value in `object`; null for a property.
    void* Address(void* object) const { return address_ ? address_(ToDeclaring(object), access_.data()) : nullptr; }
    const void* Address(const void* object) const { return Address(const_cast<void*>(object)); }
    // Copies the value (through the getter for a property) into `out`, a live value of Type().
    void Load(const void* object, void* out) const {
        load_(ToDeclaring(const_cast<void*>(object)), out, access_.data());
    }
    // Moves `value`, a live value of Type(), into the field (through the setter for a property).
    void Store(void* object, void* value) const { store_(ToDeclaring(object), value, access_.data()); }

private:
    friend class ClassInfo;
    template <class T>
    friend class ClassBuilder;

    void* ToDeclaring(void* object) const noexcept {
        for (std::uint8_t i = 0; i < pathLength_; ++i) object = path_[i](object);
        return object;
    }

    std::string name_;
    std::string wireKey_;
    std::size_t wireIndex_ = 0;
    bool explicitIndex_ = false;
    const TypeInfo* type_ = nullptr;
    FieldFlags flags_;
    const ClassInfo* declaring_ = nullptr;
    std::size_t position_ = 0;
    // Upcasts from the table's class to the declaring class, applied in order.
    std::array<void* (*)(void*), kMaxBaseDepth> path_{};
    std::uint8_t pathLength_ = 0;
    // Accessors on the declaring class; `access` holds the member pointer or the getter and
    // setter they were made from.
    void* (*address_)(void* object, const std::byte* access) = nullptr;
    void (*load_)(void* object, void* out, const std::byte* access) = nullptr;
    void (*store_)(void* object, void* value, const std::byte* access) = nullptr;
    alignas(std::max_align_t) std::array<std::byte, 32> access_{};
};

// An object of a reflected class: its most-derived address and most-derived class. Does not
// own the object.
struct ObjectRef {
    void* object = nullptr;
    const ClassInfo* classInfo = nullptr;

    explicit operator bool() const noexcept { return object != nullptr; }
    // The object as a T (upcast), or null when it is not a T.
    template <class T>
    T* As() const;
    // Its class is T or derived from T.
    template <class T>
    bool Is() const;
    // Its class is exactly T.
    template <class T>
    bool IsExactly() const;
};

// An object of a reflected class with shared ownership, as ClassInfo::Create makes it.
class ObjectPtr {
public:
    ObjectPtr() = default;
    // `holder` points at the most-derived object of class `classInfo`.
    ObjectPtr(std::shared_ptr<void> holder, const ClassInfo* classInfo) noexcept
        : holder_(std::move(holder)), class_(holder_ ? classInfo : nullptr) {}

    explicit operator bool() const noexcept { return holder_ != nullptr; }
    void* Get() const noexcept { return holder_.get(); }
    const ClassInfo* Class() const noexcept { return class_; }
    ObjectRef Ref() const noexcept { return {holder_.get(), class_}; }
    const std::shared_ptr<void>& Holder() const noexcept { return holder_; }

    // Shares ownership as a B (upcast through the class's bases); null when it is not a B.
    template <class B>
    std::shared_ptr<B> As() const;
    template <class T>
    bool Is() const {
        return Ref().Is<T>();
    }
    template <class T>
    bool IsExactly() const {
        return Ref().IsExactly<T>();
    }

private:
    std::shared_ptr<void> holder_;
    const ClassInfo* class_ = nullptr;
};

class ClassInfo {
public:
    explicit ClassInfo(Detail::ClassDraft&& draft);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    // The stored class name, e.g. "Taleweave.Player.Chapter+CommandState".
    std::string_view Name() const noexcept { return name_; }
    // The name without namespace or enclosing types, e.g. "CommandState".
    std::string_view ShortName() const noexcept { return ShortNameOf(name_); }
    // Further stored names that lookup by name accepts for this class.
    std::span<const std::string> Aliases() const noexcept { return aliases_; }
    const ClassInfo* Base() const noexcept { return base_; }
    const std::type_info& CppType() const noexcept { return *cppType_; }

    // All fields, the base's first, each class's in declaration order.
    std::span<const FieldInfo> Fields() const noexcept { return fields_; }
    // The field of that name; a data field is found before a property of the same name (two
    // data fields, or two properties, of one name in a class and its bases are an error).
    const FieldInfo* FindField(std::string_view name) const noexcept { return At(byName_.Find(name)); }
    // The field with that wire key (same precedence as FindField).
    const FieldInfo* FindWireKey(std::string_view key) const noexcept { return At(byWireKey_.Find(key)); }
    // The field at that position of the array-keyed wire form; null when none.
    const FieldInfo* FieldAtWireIndex(std::size_t index) const noexcept {
        return index < byWireIndex_.size() ? At(byWireIndex_[index]) : nullptr;
    }
    // One past the highest wire index.
    std::size_t WireIndexCount() const noexcept { return byWireIndex_.size(); }

    // This class is `other` or derives from it.
    bool IsA(const ClassInfo& other) const noexcept {
        for (const ClassInfo* c = this; c; c = c->base_) {
            if (c == &other) return true;
        }
        return false;
    }
    // `object` (of this class) as its base `target`; null when `target` is not this class or
    // one of its bases.
    void* Upcast(void* object, const ClassInfo& target) const noexcept {
        for (const ClassInfo* c = this; c != &target; c = c->base_) {
            if (!c->base_) return nullptr;
            object = c->toBase_(object);
        }
        return object;
    }

    // Instances can be made (a public default constructor or a declared factory).
    bool CanCreate() const noexcept { return create_ != nullptr; }
    // A new default instance; empty when the class cannot be created. Exceptions of the
    // constructor pass to the caller.
    ObjectPtr Create() const { return create_ ? ObjectPtr(create_(factory_), this) : ObjectPtr(); }

private:
    const FieldInfo* At(std::uint32_t position) const noexcept {
        return position == NameIndex::kNone ? nullptr : &fields_[position];
    }

    std::string name_;
    std::vector<std::string> aliases_;
    const ClassInfo* base_ = nullptr;
    void* (*toBase_)(void*) = nullptr;
    const std::type_info* cppType_ = nullptr;
    std::shared_ptr<void> (*create_)(void (*factory)()) = nullptr;
    void (*factory_)() = nullptr;
    std::vector<FieldInfo> fields_;
    NameIndex byName_;
    NameIndex byWireKey_;
    std::vector<std::uint32_t> byWireIndex_;
};

namespace Detail {

// What a class's Describe declares; ClassInfo's constructor checks and completes it.
struct ClassDraft {
    std::string name;
    std::vector<std::string> aliases;
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;
    const std::type_info* cppType = nullptr;
    std::shared_ptr<void> (*create)(void (*factory)()) = nullptr;
    void (*factory)() = nullptr;
    std::vector<FieldInfo> fields;
};

}  // namespace Detail

// A readable form of a C++ type's name (demangled), for messages.
std::string CppTypeName(const std::type_info& type);

}  // namespace Taleweave::Common
