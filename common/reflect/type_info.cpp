#include "common/reflect/type_info.h"

#include <stdexcept>

#include "common/reflect/class_info.h"

namespace Taleweave::Common {

namespace {

struct PrimitiveNames {
    std::string_view full;
    std::string_view shortName;
};

PrimitiveNames NamesOf(TypeKind kind) {
    switch (kind) {
        case TypeKind::Bool: return {"System.Boolean", "Boolean"};
        case TypeKind::Int8: return {"System.SByte", "SByte"};
        case TypeKind::UInt8: return {"System.Byte", "Byte"};
        case TypeKind::Int16: return {"System.Int16", "Int16"};
        case TypeKind::UInt16: return {"System.UInt16", "UInt16"};
        case TypeKind::Char16: return {"System.Char", "Char"};
        case TypeKind::Int32: return {"System.Int32", "Int32"};
        case TypeKind::UInt32: return {"System.UInt32", "UInt32"};
        case TypeKind::Int64: return {"System.Int64", "Int64"};
        case TypeKind::UInt64: return {"System.UInt64", "UInt64"};
        case TypeKind::Float: return {"System.Single", "Single"};
        case TypeKind::Double: return {"System.Double", "Double"};
        case TypeKind::String: return {"System.String", "String"};
        default: return {};
    }
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

TypeInfo::TypeInfo(const Init& init)
    : kind_(init.kind),
      cppType_(init.cppType),
      size_(init.size),
      alignment_(init.alignment),
      ops_(init.ops),
      element_(init.element),
      key_(init.key),
      value_(init.value),
      classOf_(init.classOf),
      enum_(init.enumInfo),
      list_(init.list),
      map_(init.map),
      pointer_(init.pointer),
      optional_(init.optional) {}

void TypeInfo::MakeNames() const {
    std::call_once(namesOnce_, [this] {
        if (kind_ == TypeKind::List) {
            fullName_ = "System.Collections.Generic.List`1[[";
            fullName_ += element_->FullName();
            fullName_ += "]]";
            shortName_ = "List`1";
        } else if (kind_ == TypeKind::Map) {
            fullName_ = "System.Collections.Generic.Dictionary`2[[";
            fullName_ += key_->FullName();
            fullName_ += "],[";
            fullName_ += value_->FullName();
            fullName_ += "]]";
            shortName_ = "Dictionary`2";
        }
    });
}

std::string_view TypeInfo::FullName() const {
    switch (kind_) {
        case TypeKind::Enum: return enum_->Name();
        case TypeKind::Struct:
        case TypeKind::Pointer: return Class()->Name();
        case TypeKind::Optional: return element_->FullName();
        case TypeKind::List:
        case TypeKind::Map: MakeNames(); return fullName_;
        default: return NamesOf(kind_).full;
    }
}

std::string_view TypeInfo::ShortName() const {
    switch (kind_) {
        case TypeKind::Enum: return enum_->ShortName();
        case TypeKind::Struct:
        case TypeKind::Pointer: return Class()->ShortName();
        case TypeKind::Optional: return element_->ShortName();
        case TypeKind::List:
        case TypeKind::Map: MakeNames(); return shortName_;
        default: return NamesOf(kind_).shortName;
    }
}

EnumInfo::EnumInfo(Init init)
    : name_(std::move(init.name)),
      entries_(std::move(init.entries)),
      cppType_(init.cppType),
      size_(init.size),
      isSigned_(init.isSigned),
      get_(init.get),
      set_(init.set) {
    if (name_.empty()) {
        throw std::logic_error("reflect: the enumeration " + CppTypeName(*cppType_) +
                               " was described without a stored name");
    }
    shortName_ = std::string(ShortNameOf(name_));
}

std::optional<std::int64_t> EnumInfo::FindValue(std::string_view name) const {
    for (const Entry& entry : entries_) {
        if (EqualsIgnoreCase(entry.name, name)) return entry.value;
    }
    return std::nullopt;
}

std::string_view EnumInfo::NameOf(std::int64_t value) const {
    for (const Entry& entry : entries_) {
        if (entry.value == value) return entry.name;
    }
    return {};
}

std::string_view ShortNameOf(std::string_view fullName) {
    std::size_t cut = fullName.find_last_of(".+");
    return cut == std::string_view::npos ? fullName : fullName.substr(cut + 1);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

TempValue::TempValue(const TypeInfo& type) : type_(type), value_(inline_) {
    if (type.Size() > kInlineSize) {
        heap_ = std::make_unique<std::byte[]>(type.Size());
        value_ = heap_.get();
    }
    type.Construct(value_);
}

TempValue::~TempValue() { type_.Destroy(value_); }

}  // namespace Taleweave::Common
