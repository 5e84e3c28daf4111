#include "records/formatting/value_codec.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace Taleweave::Records {

using Common::TypeKind;

ValueCodec::ValueCodec(const Common::TypeInfo& type) : type_(&type) {
    switch (type.Kind()) {
        case TypeKind::Bool: op_ = Op::Bool; break;
        case TypeKind::Int32: op_ = Op::Int32; break;
        case TypeKind::String: op_ = Op::Text; break;
        case TypeKind::Optional:
            if (type.Element()->Kind() == TypeKind::String) {
                op_ = Op::NullableText;
            } else {
                op_ = Op::Nullable;
                inner_ = std::make_unique<ValueCodec>(*type.Element());
            }
            break;
        case TypeKind::Struct:
        case TypeKind::List:
        case TypeKind::Map:
        case TypeKind::Enum: op_ = Op::Formatted; break;
        default: throw std::logic_error("a server record field cannot be of type " + std::string(type.FullName()));
    }
}

const IFormatter& ValueCodec::Formatter(const FormatterResolver& resolver) const {
    const IFormatter* formatter = formatter_.load(std::memory_order_acquire);
    if (!formatter) {
        formatter = &RequireFormatter(resolver, *type_);
        formatter_.store(formatter, std::memory_order_release);
    }
    return *formatter;
}

void ValueCodec::Write(MessagePackWriter& writer, const void* value, const FormatterResolver& resolver) const {
    switch (op_) {
        case Op::Bool: writer.WriteBool(*static_cast<const bool*>(value)); return;
        case Op::Int32: writer.WriteInt32(*static_cast<const int32_t*>(value)); return;
        case Op::Text: writer.WriteString(std::string_view(*static_cast<const std::string*>(value))); return;
        case Op::NullableText: writer.WriteString(*static_cast<const std::optional<std::string>*>(value)); return;
        case Op::Nullable: {
            const void* held = type_->Optional()->valueConst(value);
            if (held) {
                inner_->Write(writer, held, resolver);
            } else {
                writer.WriteNil();
            }
            return;
        }
        case Op::Formatted: Formatter(resolver).Write(writer, value, resolver); return;
    }
}

void ValueCodec::Read(MessagePackReader& reader, void* value, const FormatterResolver& resolver) const {
    if (op_ == Op::Formatted && type_->Kind() == TypeKind::Struct) type_->Reset(value);
    ReadFresh(reader, value, resolver);
}

void ValueCodec::ReadFresh(MessagePackReader& reader, void* value, const FormatterResolver& resolver) const {
    switch (op_) {
        case Op::Bool: *static_cast<bool*>(value) = reader.ReadBool(); return;
        case Op::Int32: *static_cast<int32_t*>(value) = reader.ReadInt32(); return;
        case Op::Text: {
            // A non-nullable text (a dictionary key): nil is no text.
            std::optional<std::string> text = reader.PeekNil() ? std::nullopt : reader.ReadString();
            if (!text) ThrowInvalidCode(0xc0);
            *static_cast<std::string*>(value) = std::move(*text);
            return;
        }
        case Op::NullableText: *static_cast<std::optional<std::string>*>(value) = reader.ReadString(); return;
        case Op::Nullable: {
            const Common::OptionalOps& ops = *type_->Optional();
            if (reader.TryReadNil()) {
                ops.reset(value);
                return;
            }
            ops.reset(value);
            inner_->ReadFresh(reader, ops.emplace(value), resolver);
            return;
        }
        case Op::Formatted: {
            if (reader.PeekNil()) ThrowInvalidCode(0xc0);  // nil where the value cannot be null
            Formatter(resolver).Read(reader, value, resolver);
            return;
        }
    }
}

}  // namespace Taleweave::Records
