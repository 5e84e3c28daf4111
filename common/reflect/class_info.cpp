#include "common/reflect/class_info.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

namespace Taleweave::Common {

namespace {

// Wire indexes above this are surely a mistake (the array form runs from 0 without gaps).
constexpr std::size_t kMaxWireIndex = 4096;

[[noreturn]] void Fail(const std::string& className, const std::string& what) {
    throw std::logic_error("reflect: class '" + className + "': " + what);
}

// Builds a lookup where a data field wins over a property of the same key and, within one
// kind, a later (subclass) field over an earlier one; two fields of one kind under one key
// are an error.
template <class KeyOf>
void BuildIndex(NameIndex& index, const std::vector<FieldInfo>& fields, const std::string& className, const char* what,
                KeyOf keyOf) {
    NameIndex dataSeen;
    NameIndex propertySeen;
    for (int pass = 0; pass < 2; ++pass) {
        bool properties = pass == 0;
        NameIndex& seen = properties ? propertySeen : dataSeen;
        for (const FieldInfo& field : fields) {
            if (field.IsProperty() != properties) continue;
            std::string_view key = keyOf(field);
            if (seen.Contains(key))
                Fail(className, std::string(what) + " '" + std::string(key) + "' is declared twice");
            seen.Set(key, 0);
            index.Set(key, static_cast<std::uint32_t>(field.Position()));
        }
    }
}

}  // namespace

std::string CppTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status != 0 || !demangled) return type.name();
    std::string name(demangled);
    std::free(demangled);
    return name;
}

namespace Detail {
void CheckFactoryResult(const std::type_info& made, const std::type_info& declared) {
    if (made != declared) {
        throw std::logic_error("reflect: the factory of " + CppTypeName(declared) + " made a " + CppTypeName(made));
    }
}
}  // namespace Detail

ClassInfo::ClassInfo(Detail::ClassDraft&& draft)
    : name_(std::move(draft.name)),
      aliases_(std::move(draft.aliases)),
      base_(draft.base),
      toBase_(draft.toBase),
      cppType_(draft.cppType),
      create_(draft.create),
      factory_(draft.factory) {
    if (name_.empty()) {
        throw std::logic_error("reflect: the class " + CppTypeName(*cppType_) + " was described without a stored name");
    }
    for (const std::string& alias : aliases_) {
        if (alias.empty() || alias == name_) Fail(name_, "an alias is empty or repeats the name");
    }

    if (base_) {
        fields_.reserve(base_->fields_.size() + draft.fields.size());
        for (const FieldInfo& inherited : base_->fields_) {
            if (inherited.pathLength_ >= FieldInfo::kMaxBaseDepth) {
                Fail(name_, "more than " + std::to_string(FieldInfo::kMaxBaseDepth) + " levels of bases");
            }
            FieldInfo& field = fields_.emplace_back(inherited);
            field.path_[0] = toBase_;
            for (std::uint8_t i = 0; i < inherited.pathLength_; ++i) field.path_[i + 1u] = inherited.path_[i];
            field.pathLength_ = static_cast<std::uint8_t>(inherited.pathLength_ + 1u);
        }
    }
    for (FieldInfo& own : draft.fields) {
        FieldInfo& field = fields_.emplace_back(std::move(own));
        field.declaring_ = this;
        field.pathLength_ = 0;
    }

    for (std::size_t position = 0; position < fields_.size(); ++position) {
        FieldInfo& field = fields_[position];
        field.position_ = position;
        if (!field.explicitIndex_ && field.declaring_ == this) field.wireIndex_ = position;
        if (field.name_.empty()) Fail(name_, "a field has an empty name");
    }

    // The indexes hold views of the names: fields_ is complete and is never changed again.
    BuildIndex(byName_, fields_, name_, "the field", [](const FieldInfo& f) { return f.Name(); });
    BuildIndex(byWireKey_, fields_, name_, "the wire key", [](const FieldInfo& f) { return f.WireKey(); });

    for (const FieldInfo& field : fields_) {
        std::size_t index = field.wireIndex_;
        if (index > kMaxWireIndex) Fail(name_, "the wire index of '" + field.name_ + "' is out of range");
        if (index >= byWireIndex_.size()) byWireIndex_.resize(index + 1, NameIndex::kNone);
        if (byWireIndex_[index] != NameIndex::kNone) {
            Fail(name_, "'" + field.name_ + "' and '" + fields_[byWireIndex_[index]].name_ + "' have the wire index " +
                            std::to_string(index));
        }
        byWireIndex_[index] = static_cast<std::uint32_t>(field.position_);
    }
}

}  // namespace Taleweave::Common
