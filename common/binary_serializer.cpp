/*
 * Turns a value described by its TypeInfo into a compact byte image, and builds a value from such
 * an image. Writing takes two walks over the same graph: Writer::Count gives each class a code and
 * counts the texts, then Writer::Finish emits the type table, the pool of repeated texts and the
 * values, in that order. Reading takes the parts off in the same order; Reader::Read turns each
 * coded value into a Box, steered by the expected type, and Assign moves the Box into its target.
 * A value that does not fit its member is logged and passed over, while broken nesting or an
 * unknown enum name ends the read with an exception. DeserializeValue touches the caller's object
 * only after the whole value has been read and has fitted.
 */
#include "common/binary_serializer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>

namespace Taleweave::Common {

using namespace ObjectImage;

namespace {

// ---------------------------------------------------------------------------------------
// Writing

struct TransparentHash {
    using is_transparent = void;
    // Stored keys and looked-up views both go through this one hash. With std::equal_to<> on
    // counts_ it lets find take a string_view without building a std::string first.
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The members of a class in image order: data fields by name, then properties by name.
std::vector<const FieldInfo*> ImageMembers(const ClassInfo& cls) {
    // For data fields declared as b, a and a property P the result is a, b, P. Finish puts the
    // names into the type table in this order and WriteObject writes the values in it, so both
    // must use the same list.
    std::vector<const FieldInfo*> fields;
    std::vector<const FieldInfo*> properties;
    for (const FieldInfo& field : cls.Fields()) {
        if (cls.FindField(field.Name()) != &field) continue;  // hidden by a field of that name
        (field.IsProperty() ? properties : fields).push_back(&field);
    }
    const auto byName = [](const FieldInfo* a, const FieldInfo* b) { return a->Name() < b->Name(); };
    std::stable_sort(fields.begin(), fields.end(), byName);
    std::stable_sort(properties.begin(), properties.end(), byName);
    fields.insert(fields.end(), properties.begin(), properties.end());
    return fields;
}

// The members of a class in the order in which the counting pass visits them: data fields,
// then properties, each in declaration order.
std::vector<const FieldInfo*> DeclarationMembers(const ClassInfo& cls) {
    // Fields b, a and property P stay b, a, P here. The totals do not depend on the order, but the
    // class codes and the pool do: whichever class or repeated text is met first gets the lower
    // number.
    std::vector<const FieldInfo*> members;
    // Pass 0 takes the data fields, pass 1 the properties.
    for (int pass = 0; pass < 2; ++pass) {
        for (const FieldInfo& field : cls.Fields()) {
            if (cls.FindField(field.Name()) != &field) continue;
            if (field.IsProperty() == (pass == 1)) members.push_back(&field);
        }
    }
    return members;
}

// Makes one image: Count on the root, then Finish once on the same root. Finish turns the counts
// into pool indexes, so an instance cannot be used for a second image.
class Writer {
public:
    explicit Writer(const WriteOptions& options) : options_(options) {}

    // First walk. It writes nothing; it registers classes, counts texts and does the checks that
    // Write then relies on: depth, supported kinds and registered classes.
    void Count(const void* value, const TypeInfo& type, std::size_t depth) {
        Guard(depth);
        switch (type.Kind()) {
            case TypeKind::Bool:
            case TypeKind::Int8:
            case TypeKind::UInt8:
            case TypeKind::Int16:
            case TypeKind::UInt16:
            case TypeKind::Char16:
            case TypeKind::Int32:
            case TypeKind::Float: return;
            // The image has one integer form, of 32 bits, and one float form, so these kinds are
            // refused. The check is made on values met: an empty list of Int64 passes, one with an
            // element throws.
            case TypeKind::UInt32:
            case TypeKind::Int64:
            case TypeKind::UInt64:
            case TypeKind::Double:
                throw SerializationError("BinarySerializer: unsupported type " + std::string(type.FullName()));
            case TypeKind::String: CountText(*static_cast<const std::string*>(value)); return;
            case TypeKind::Enum:
                // An enum written as a number adds no text. Write tests the same option, so the
                // two walks agree on which texts exist.
                if (options_.enumsAsStrings) CountText(EnumText(*type.Enum(), value));
                return;
            case TypeKind::List: {
                const ListOps& ops = *type.List();
                const std::size_t n = ops.size(value);
                for (std::size_t i = 0; i < n; ++i) Count(ops.elementConst(value, i), *type.Element(), depth + 1);
                return;
            }
            case TypeKind::Map: {
                const MapOps& ops = *type.Map();
                const std::size_t n = ops.size(value);
                for (std::size_t i = 0; i < n; ++i) {
                    // Key before value, as in Write; this also settles which text comes first in
                    // the pool.
                    Count(ops.keyAt(value, i), *type.Key(), depth + 1);
                    Count(ops.valueAtConst(value, i), *type.Value(), depth + 1);
                }
                return;
            }
            case TypeKind::Struct: CountObject(value, *type.Class(), depth); return;
            case TypeKind::Pointer: {
                const ObjectRef ref = type.Pointer()->view(value);
                // A null pointer has nothing to count; Write gives it kNullCode.
                if (!ref) return;
                // Write uses classInfo without a test, so an object of an unregistered class has
                // to be stopped here.
                if (!ref.classInfo) {
                    throw SerializationError("BinarySerializer: unsupported type " + std::string(type.FullName()) +
                                             " subclass that is not registered");
                }
                // The object's own class is used, not the declared one. Nothing remembers objects
                // already seen: an object reached by two pointers is counted and written twice,
                // and a cycle goes on until Guard throws.
                CountObject(ref.object, *ref.classInfo, depth);
                return;
            }
            case TypeKind::Optional:
                // The depth stays the same because the image has no level for an optional; the
                // reader adds none either.
                if (const void* held = type.Optional()->valueConst(value)) Count(held, *type.Element(), depth);
                return;
        }
    }

    // Second half of the job, after Count. Gives nullopt when the graph has more classes than the
    // codes can number; a null `type` writes a null root and leaves `root` unused.
    std::optional<std::vector<std::uint8_t>> Finish(const void* root, const TypeInfo* type) {
        // RecordOf narrows the record's index to one byte. This test comes before any code is
        // written, so a code that wrapped round cannot reach an image.
        if (records_.size() > static_cast<std::size_t>(kMaxTypes)) return std::nullopt;
        std::vector<TypeRecord> table;
        table.reserve(records_.size());
        for (const Record& record : records_) {
            TypeRecord out;
            out.typeCode = record.code;
            out.typeName = std::string(record.cls->Name());
            for (const FieldInfo* field : record.members) out.memberNames.emplace_back(field->Name());
            table.push_back(std::move(out));
        }
        // Only texts that occur twice or more are pooled, in order of first occurrence.
        std::vector<std::string> pool;
        // The entries point into counts_, so changing the number here changes what WriteText will
        // find there.
        for (auto* entry : order_) {
            if (entry->second >= 2) {
                // The sign marks a pooled text and the extra 1 lets index 0 be negative too: index
                // 0 is stored as -1, index 3 as -4. Texts met once keep their positive 1.
                entry->second = -static_cast<std::int64_t>(pool.size()) - 1;
                pool.push_back(entry->first);
            }
        }
        // Writer and Reader both hand the pool size to PoolIndex, so it has to be final before the
        // first value is written.
        poolCount_ = pool.size();
        out_.TypeTable(table);
        out_.StringPool(pool);
        if (type) {
            Write(root, *type);
        } else {
            // DeserializeValue answers such an image with "no root".
            out_.Byte(kNullCode);
        }
        return PackImage(out_.Bytes(), options_.compression);
    }

private:
    struct Record {
        // One class of the image. The code equals the record's index in records_, which is also
        // its place in the type table, and the reader finds the record by that place.
        const ClassInfo* cls;
        std::uint8_t code;
        std::vector<const FieldInfo*> members;      // image order
        std::vector<const FieldInfo*> declaration;  // counting order
    };

    // The root is at depth 0 and a depth equal to maxDepth still passes. This also bounds the
    // recursion of Write, which has no check of its own.
    void Guard(std::size_t depth) const {
        if (depth > options_.maxDepth) throw SerializationError("BinarySerializer: graph nested too deeply");
    }

    // A value without a name becomes its decimal number, such as "7"; on reading, Text tries the
    // names first and then ParseEnumNumber.
    static std::string EnumText(const EnumInfo& info, const void* value) {
        const std::int64_t v = info.Get(value);
        const std::string_view name = info.NameOf(v);
        return name.empty() ? std::to_string(v) : std::string(name);
    }

    void CountText(std::string_view text) {
        auto it = counts_.find(text);
        if (it == counts_.end()) {
            // Starts at 0 because the increment below counts this first occurrence as well.
            it = counts_.emplace(std::string(text), 0).first;
            // Rehashing an unordered_map does not move its elements, so the pointer stays good as
            // more texts are added.
            order_.push_back(&*it);
        }
        ++it->second;
    }

    // Gives the class's record, making it with the next free code at the first meeting. The
    // members are worked out once for each class, not once for each object.
    Record& RecordOf(const ClassInfo& cls) {
        auto it = codes_.find(&cls);
        if (it != codes_.end()) return records_[it->second];
        Record record{&cls, static_cast<std::uint8_t>(records_.size()), ImageMembers(cls), DeclarationMembers(cls)};
        if (record.members.size() > kMaxMembers) {
            throw SerializationError("BinarySerializer: more than 255 members in " + std::string(cls.Name()));
        }
        codes_.emplace(&cls, records_.size());
        records_.push_back(std::move(record));
        return records_.back();
    }

    // Calls `use` with the address of the member's value. A property has no address, so its value
    // is loaded into a temporary that dies when this returns; `use` must not keep the pointer. The
    // getter runs in both walks and must lead to the same classes each time.
    template <class F>
    static void WithMember(const void* object, const FieldInfo& field, F&& use) {
        if (field.IsProperty()) {
            TempValue temp(field.Type());
            field.Load(object, temp.Get());
            use(static_cast<const void*>(temp.Get()));
        } else {
            use(field.Address(object));
        }
    }

    // The class is registered before its members are visited, so an outer class gets a lower code
    // than a class first met inside it: a root A holding a B gives A code 0 and B code 1.
    void CountObject(const void* object, const ClassInfo& cls, std::size_t depth) {
        // Records live in a deque: registering nested classes keeps this one in place.
        const std::vector<const FieldInfo*>& members = RecordOf(cls).declaration;
        for (const FieldInfo* field : members) {
            WithMember(object, *field, [&](const void* v) { Count(v, field->Type(), depth + 1); });
        }
    }

    // A text met twice or more goes out as its pool index, any other in full at its place.
    void WriteText(std::string_view text) {
        const auto it = counts_.find(text);
        if (it != counts_.end() && it->second < 0) {
            out_.Byte(kPooledStringCode);
            // Undoes the encoding made in Finish: -1 gives index 0, -4 gives index 3.
            out_.PoolIndex(static_cast<std::uint32_t>(-it->second - 1), poolCount_);
        } else {
            out_.Byte(kStringCode);
            out_.String(text);
        }
    }

    // Bools, characters, the narrower integers and enum numbers share this form. The image does
    // not keep the original kind; Read and Assign restore it from the target's type.
    void WriteInt(std::int32_t v) {
        out_.Byte(kIntCode);
        out_.Int32(v);
    }

    // Second walk. It takes the same branches as Count but visits members in image order. It
    // leaves depth and unregistered classes unchecked, so it must follow a Count that went
    // through.
    void Write(const void* value, const TypeInfo& type) {
        switch (type.Kind()) {
            case TypeKind::Bool: return WriteInt(*static_cast<const bool*>(value) ? 1 : 0);
            case TypeKind::Int8: return WriteInt(*static_cast<const std::int8_t*>(value));
            case TypeKind::UInt8: return WriteInt(*static_cast<const std::uint8_t*>(value));
            case TypeKind::Int16: return WriteInt(*static_cast<const std::int16_t*>(value));
            case TypeKind::UInt16: return WriteInt(*static_cast<const std::uint16_t*>(value));
            case TypeKind::Char16: return WriteInt(static_cast<std::int32_t>(*static_cast<const char16_t*>(value)));
            case TypeKind::Int32: return WriteInt(*static_cast<const std::int32_t*>(value));
            case TypeKind::Float:
                out_.Byte(kFloatCode);
                out_.Float32(*static_cast<const float*>(value));
                return;
            case TypeKind::UInt32:
            case TypeKind::Int64:
            case TypeKind::UInt64:
            case TypeKind::Double:
                throw SerializationError("BinarySerializer: unsupported type " + std::string(type.FullName()));
            case TypeKind::String: return WriteText(*static_cast<const std::string*>(value));
            case TypeKind::Enum:
                if (options_.enumsAsStrings) return WriteText(EnumText(*type.Enum(), value));
                return WriteInt(static_cast<std::int32_t>(type.Enum()->Get(value)));
            case TypeKind::List: {
                const ListOps& ops = *type.List();
                const std::size_t n = ops.size(value);
                out_.Byte(kListCode);
                // The element count goes first, since nothing marks the end of a list; the same
                // holds for maps.
                out_.Int32(static_cast<std::int32_t>(n));
                for (std::size_t i = 0; i < n; ++i) Write(ops.elementConst(value, i), *type.Element());
                return;
            }
            case TypeKind::Map: {
                const MapOps& ops = *type.Map();
                const std::size_t n = ops.size(value);
                out_.Byte(kDictionaryCode);
                out_.Int32(static_cast<std::int32_t>(n));
                for (std::size_t i = 0; i < n; ++i) {
                    Write(ops.keyAt(value, i), *type.Key());
                    Write(ops.valueAtConst(value, i), *type.Value());
                }
                return;
            }
            case TypeKind::Struct: return WriteObject(value, *type.Class());
            case TypeKind::Pointer: {
                const ObjectRef ref = type.Pointer()->view(value);
                if (!ref) return out_.Byte(kNullCode);
                return WriteObject(ref.object, *ref.classInfo);
            }
            case TypeKind::Optional:
                if (const void* held = type.Optional()->valueConst(value)) return Write(held, *type.Element());
                // An optional holding a null pointer gives this same byte, and Assign reads both
                // back as an empty optional.
                return out_.Byte(kNullCode);
        }
    }

    // Writes the class code and then the bare values. Their names stand once in the type table,
    // however many objects of the class there are.
    void WriteObject(const void* object, const ClassInfo& cls) {
        // `at` throws for a class that Count did not register.
        const Record& record = records_[codes_.at(&cls)];
        out_.Byte(record.code);
        for (const FieldInfo* field : record.members) {
            WithMember(object, *field, [&](const void* v) { Write(v, field->Type()); });
        }
    }

    // Held by reference: the options must outlive the Writer.
    const WriteOptions& options_;
    std::deque<Record> records_;
    // Class to index in records_.
    std::unordered_map<const ClassInfo*, std::size_t> codes_;
    // Occurrences of each text while counting; afterwards -(pool index + 1) for pooled texts.
    std::unordered_map<std::string, std::int64_t, TransparentHash, std::equal_to<>> counts_;
    // Elements of counts_ in order of first occurrence, which the unordered map itself does not
    // keep.
    std::vector<std::pair<const std::string, std::int64_t>*> order_;
    std::size_t poolCount_ = 0;
    PayloadWriter out_;
};

// ---------------------------------------------------------------------------------------
// Reading

// One value as read, before it is assigned to its target.
struct Box {
    // None stands for a null, an unknown code, an object that could not be made, or a list or map
    // that could not be built. Built is a finished list or map, Enum a text already resolved to
    // its number.
    enum class Kind { None, Bool, Int, Float, String, Enum, Object, Built };
    Kind kind = Kind::None;
    bool b = false;
    std::int32_t i = 0;
    float f = 0;
    std::int64_t e = 0;
    std::string s;
    ObjectPtr object;
    std::unique_ptr<TempValue> built;  // a list or map made for the expected type
};

// Names the box's content for the log messages. An Enum box is called "String" because it was read
// from a text.
std::string_view BoxTypeName(const Box& box) {
    switch (box.kind) {
        case Box::Kind::None: return "";
        case Box::Kind::Bool: return "Boolean";
        case Box::Kind::Int: return "Int32";
        case Box::Kind::Float: return "Single";
        case Box::Kind::String:
        case Box::Kind::Enum: return "String";
        case Box::Kind::Object: return box.object.Class() ? box.object.Class()->ShortName() : std::string_view();
        case Box::Kind::Built: return box.built->Type().ShortName();
    }
    return "";
}

// Drops the fraction: 2.9 gives 2 and -2.9 gives -2. Casting a float outside the int range is
// undefined in C++, so 3e9 gives the largest int and NaN gives 0 without a cast.
std::int32_t TruncateToInt(float f) {
    if (std::isnan(f)) return 0;
    // 2147483648 is exactly 2^31 and has an exact float; the largest int, 2147483647, has none,
    // hence the test with >= against the next value up.
    if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(f);
}

template <class N>
bool StoreChecked(void* target, std::int64_t v) {
    // Refuses instead of wrapping: for uint8, 255 is stored while 300 and -1 return false and
    // leave the target as it was.
    if (v < std::numeric_limits<N>::min() || v > std::numeric_limits<N>::max()) return false;
    *static_cast<N*>(target) = static_cast<N>(v);
    return true;
}

// True for bools, numbers, characters and enums. ReadMap uses it to drop entries whose value of
// such a kind is null.
bool IsScalarKind(TypeKind kind) {
    return kind != TypeKind::String && kind != TypeKind::List && kind != TypeKind::Map && kind != TypeKind::Struct &&
           kind != TypeKind::Pointer && kind != TypeKind::Optional;
}

// Assigns `box` to `target`, a live value of `type`; false when the value does not fit.
bool Assign(Box& box, void* target, const TypeInfo& type) {
    // Optionals go before the general null case: a null empties the optional, and any other box is
    // judged by the element type.
    if (type.Kind() == TypeKind::Optional) {
        const OptionalOps& ops = *type.Optional();
        if (box.kind == Box::Kind::None) {
            ops.reset(target);
            return true;
        }
        // The element is made aside first, so a value that does not fit leaves the optional as it
        // was.
        TempValue held(*type.Element());
        if (!Assign(box, held.Get(), *type.Element())) return false;
        type.Element()->Move(ops.emplace(target), held.Get());
        return true;
    }
    if (box.kind == Box::Kind::None) {
        type.Reset(target);  // an absent value gives the type's default
        return true;
    }
    const bool isInt = box.kind == Box::Kind::Int;
    switch (type.Kind()) {
        case TypeKind::Bool:
            // Read has already made a Bool box from an integer when a Bool was expected, so
            // another kind here is a mismatch.
            if (box.kind != Box::Kind::Bool) return false;
            *static_cast<bool*>(target) = box.b;
            return true;
        // `isInt` comes first: a float read for one of these narrow kinds is a mismatch, not
        // rounded.
        case TypeKind::Int8: return isInt && StoreChecked<std::int8_t>(target, box.i);
        case TypeKind::UInt8: return isInt && StoreChecked<std::uint8_t>(target, box.i);
        case TypeKind::Int16: return isInt && StoreChecked<std::int16_t>(target, box.i);
        case TypeKind::UInt16: return isInt && StoreChecked<std::uint16_t>(target, box.i);
        case TypeKind::Char16: return isInt && StoreChecked<char16_t>(target, box.i);
        case TypeKind::Int32:
            if (!isInt) return false;
            *static_cast<std::int32_t*>(target) = box.i;
            return true;
        case TypeKind::Int64:
            // Widening is accepted, though the Writer itself refuses to write an Int64.
            if (!isInt) return false;
            *static_cast<std::int64_t*>(target) = box.i;
            return true;
        case TypeKind::UInt32:
        case TypeKind::UInt64: return false;
        case TypeKind::Float:
            // Integers are accepted for floats, but above 2^24 a float cannot hold each of them:
            // 16777217 becomes 16777216.
            if (isInt) {
                *static_cast<float*>(target) = static_cast<float>(box.i);
            } else if (box.kind == Box::Kind::Float) {
                *static_cast<float*>(target) = box.f;
            } else {
                return false;
            }
            return true;
        case TypeKind::Double:
            if (isInt) {
                *static_cast<double*>(target) = box.i;
            } else if (box.kind == Box::Kind::Float) {
                *static_cast<double*>(target) = box.f;
            } else {
                return false;
            }
            return true;
        case TypeKind::String:
            if (box.kind != Box::Kind::String) return false;
            *static_cast<std::string*>(target) = std::move(box.s);
            return true;
        case TypeKind::Enum:
            if (isInt) {
                type.Enum()->Set(target, box.i);
            } else if (box.kind == Box::Kind::Enum) {
                // Text has already turned the name into its number.
                type.Enum()->Set(target, box.e);
            } else {
                return false;
            }
            return true;
        case TypeKind::List:
        case TypeKind::Map:
            // Types are compared by address, so the list or map must have been read for this very
            // TypeInfo, not for a similar one.
            if (box.kind != Box::Kind::Built || &box.built->Type() != &type) return false;
            type.Move(target, box.built->Get());
            return true;
        case TypeKind::Struct:
            // Only the exact class fits, since the value is copied into storage of the struct's
            // own type.
            if (box.kind != Box::Kind::Object || box.object.Class() != type.Class()) return false;
            type.Copy(target, box.object.Get());
            return true;
        // The pointer's own operations decide whether the object fits; a refusal is reported like
        // any other bad cast.
        case TypeKind::Pointer: return box.kind == Box::Kind::Object && type.Pointer()->assign(target, box.object);
        case TypeKind::Optional: return false;  // handled above
    }
    return false;
}

// Reads an optional sign and then digits only: "-12" gives -12, while "-", "1a" and the empty text
// give nothing. Twenty characters leave room for a sign and 19 digits.
std::optional<std::int64_t> ParseEnumNumber(std::string_view s) {
    if (s.empty() || s.size() > 20) return std::nullopt;
    std::size_t at = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (at == s.size()) return std::nullopt;
    std::int64_t v = 0;
    for (; at < s.size(); ++at) {
        if (s[at] < '0' || s[at] > '9') return std::nullopt;
        // Keeps v * 10 + 9 within int64. Before another digit v may be at most 922337203685477579;
        // beyond that the text is refused.
        if (v > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
        v = v * 10 + (s[at] - '0');
    }
    return s[0] == '-' ? -v : v;
}

// Bookkeeping an object and a dictionary entry cost beyond their fields (allocation headers,
// the shared owner's count block, the dictionary's index slot).
constexpr std::size_t kObjectOverhead = 48;
constexpr std::size_t kEntryOverhead = 16;

// Builds values from a payload whose type table and pool have already been taken off. The input,
// the options and the budget are held by reference and must outlive it.
class Reader {
public:
    Reader(PayloadReader& in, std::vector<TypeRecord> types, std::vector<std::string> pool, const ReadOptions& options,
           BuildBudget& budget)
        : in_(in),
          types_(std::move(types)),
          pool_(std::move(pool)),
          options_(options),
          cache_(types_.size()),
          budget_(budget) {}

    // Does nothing when the caller gave no sink.
    void Log(std::string_view message) const {
        if (options_.onError) options_.onError(message);
    }

    // Reads one value; `expected` null means the value is read and thrown away.
    Box Read(const TypeInfo* expected, std::size_t depth) {
        // Depth is counted as in Writer::Count, with the root at 0 and one more for each member or
        // element. Optionals are peeled off without a level, as the image holds no mark for them.
        if (depth > options_.limits.maxDepth) throw DeserializationError("BinarySerializer: data nested too deeply");
        while (expected && expected->Kind() == TypeKind::Optional) expected = expected->Element();
        Box box;
        const std::uint8_t code = in_.Byte();
        // Class codes run from 0 up to the table's size and are tested first, so a fixed code is
        // recognised only when it lies at or above that size.
        if (code < types_.size()) {
            ReadClassObject(code, box, depth);
            return box;
        }
        switch (code) {
            case kIntCode: {
                const std::int32_t v = in_.Int32();
                if (expected && expected->Kind() == TypeKind::Bool) {
                    box.kind = Box::Kind::Bool;
                    // Only positive numbers are true: 2 reads as true, 0 and -1 as false.
                    box.b = v > 0;
                } else {
                    box.kind = Box::Kind::Int;
                    box.i = v;
                }
                return box;
            }
            case kFloatCode: {
                const float f = in_.Float32();
                // A float read for an Int32 is cut to an integer here. The other integer kinds get
                // no such conversion, so for them Assign refuses the Float box.
                if (expected && expected->Kind() == TypeKind::Int32) {
                    box.kind = Box::Kind::Int;
                    box.i = TruncateToInt(f);
                } else {
                    box.kind = Box::Kind::Float;
                    box.f = f;
                }
                return box;
            }
            case kStringCode: {
                std::string text = in_.String();
                budget_.Charge(text.size());
                Text(std::move(text), expected, box);
                return box;
            }
            case kPooledStringCode: {
                // A pool index of a byte or two copies a text of any length: charged by length.
                const std::string& pooled = pool_[in_.PoolIndex(pool_.size())];
                budget_.Charge(pooled.size());
                // Text takes its argument by value, so the pool keeps its own text for later
                // indexes.
                Text(pooled, expected, box);
                return box;
            }
            case kListCode: ReadList(expected, box, depth); return box;
            case kDictionaryCode: ReadMap(expected, box, depth); return box;
            default:  // NullCode, ReservedCode and codes without a type record
                // No further bytes are read for these. The box stays None, which Assign turns into
                // the type's default.
                return box;
        }
    }

private:
    // What has been worked out for one entry of the type table, so that many objects of a class
    // cost one class lookup and one matching of names.
    struct RecordCache {
        // Tells "not looked up yet" from "looked up and not found", as `registered` is null in
        // both cases.
        bool looked = false;
        const ClassInfo* registered = nullptr;
        // The record's members mapped to the fields of each class made for it (a resolver
        // may make different classes); null: read and drop.
        std::vector<std::pair<const ClassInfo*, std::unique_ptr<std::vector<const FieldInfo*>>>> mappings;

        // Gives one entry for each member name of the record, in image order. If the record lists
        // a, x, b and the class has no x, the result is a, null, b.
        const std::vector<const FieldInfo*>& FieldsFor(const ClassInfo& cls, const TypeRecord& record) {
            for (const auto& [c, fields] : mappings) {
                if (c == &cls) return *fields;
            }
            // Held by pointer so that the vector stays in place when `mappings` grows:
            // ReadClassObject is still looping over it while nested objects of the same record may
            // add a mapping.
            auto fields = std::make_unique<std::vector<const FieldInfo*>>();
            for (const std::string& name : record.memberNames) {
                const FieldInfo* field = cls.FindField(name);
                // Null for unknown and for read-only members. The slot must stay, because the
                // value is in the image and has to be read past.
                fields->push_back(field && !field->IsReadOnly() ? field : nullptr);
            }
            mappings.emplace_back(&cls, std::move(fields));
            return *mappings.back().second;
        }
    };

    void Text(std::string text, const TypeInfo* expected, Box& box) {
        if (expected && expected->Kind() == TypeKind::Enum) {
            const EnumInfo& info = *expected->Enum();
            auto value = info.FindValue(text);
            // Names win over numbers; the number form is what EnumText writes for a value without
            // a name.
            if (!value) value = ParseEnumNumber(text);
            if (!value) {
                // Unlike a value of the wrong kind, which is logged and passed over, an unknown
                // enum name ends the whole read.
                throw DeserializationError("BinarySerializer: no value named \"" + text + "\" in " +
                                           std::string(info.Name()));
            }
            box.kind = Box::Kind::Enum;
            box.e = *value;
            return;
        }
        box.kind = Box::Kind::String;
        box.s = std::move(text);
    }

    // What an object of the class costs in memory: its fields and the allocation around it.
    std::size_t ObjectCost(const ClassInfo& cls) {
        // Summed once for each class and then kept. Two fields of 4 and 32 bytes give 48 + 4 + 32
        // = 84.
        auto [at, inserted] = costs_.try_emplace(&cls, kObjectOverhead);
        if (inserted) {
            for (const FieldInfo& field : cls.Fields()) at->second += field.Type().Size();
        }
        return at->second;
    }

    // Values carry no length in bytes, so passing over them means reading them in full. Objects
    // inside are still made and charged to the budget, then dropped.
    void Skip(std::size_t count, std::size_t depth) {
        for (std::size_t k = 0; k < count; ++k) Read(nullptr, depth + 1);
    }

    // Tries the registered class first and asks the resolver only when there is none. An empty
    // result tells ReadClassObject to skip the members.
    ObjectPtr MakeObject(const TypeRecord& record, RecordCache& cache) {
        if (!cache.looked) {
            cache.registered = FindClass(record.typeName);
            cache.looked = true;
        }
        if (cache.registered) {
            ObjectPtr made;
            try {
                // A failing constructor costs this one object, not the read: it is logged and the
                // object counts as missing. The resolver is not asked in this case.
                made = cache.registered->Create();
            } catch (const std::exception&) {
                made = ObjectPtr();
            }
            if (!made) Log("type not found: " + record.typeName);
            return made;
        }
        if (options_.typeResolver) {
            ObjectPtr made;
            try {
                // Asked again for each object, as it may give different classes for one name.
                made = options_.typeResolver(record.typeName);
            } catch (const DeserializationError&) {
                // Passed on as it is; other standard exceptions are wrapped below, so that the
                // catch in DeserializeValue sees them too.
                throw;
            } catch (const std::exception& e) {
                throw DeserializationError("BinarySerializer: type resolver failed for " + record.typeName + ": " +
                                           e.what());
            }
            // An object without class information is no use here, since its fields could not be
            // found.
            return made && made.Class() ? made : ObjectPtr();
        }
        Log("type not found: " + record.typeName);
        return {};
    }

    // Fills the box with a finished object, or leaves it None when none could be made; the target
    // then gets its default.
    void ReadClassObject(std::uint8_t code, Box& box, std::size_t depth) {
        const TypeRecord& record = types_[code];
        RecordCache& cache = cache_[code];
        ObjectPtr object = MakeObject(record, cache);
        if (!object) {
            // The member values follow in the image even without an object, and the next value
            // starts only after them.
            Skip(record.memberNames.size(), depth);
            return;
        }
        // The charge follows the making because only the object tells its class, which a resolver
        // is free to choose.
        budget_.Charge(ObjectCost(*object.Class()));
        const std::vector<const FieldInfo*>& fields = cache.FieldsFor(*object.Class(), record);
        for (const FieldInfo* field : fields) {
            if (!field) {
                // Read and dropped, to reach the next member.
                Read(nullptr, depth + 1);
                continue;
            }
            Box value = Read(&field->Type(), depth + 1);
            bool ok = false;
            if (field->IsProperty()) {
                TempValue temp(field->Type());
                field->Load(object.Get(), temp.Get());
                ok = Assign(value, temp.Get(), field->Type());
                // The setter runs only for a value that fits.
                if (ok) field->Store(object.Get(), temp.Get());
            } else {
                ok = Assign(value, field->Address(object.Get()), field->Type());
            }
            // A misfit does not stop the object: 300 for a uint8 field is logged, the field keeps
            // what the new object had, and the next member is read. A null is different, as it
            // resets the field to the type's default.
            if (!ok) {
                Log("Invalid cast: " + std::string(BoxTypeName(value)) + " to " +
                    std::string(field->Type().ShortName()) + " in " + std::string(field->Name()));
            }
        }
        box.kind = Box::Kind::Object;
        box.object = std::move(object);
    }

    void ReadList(const TypeInfo* expected, Box& box, std::size_t depth) {
        const std::int32_t n = in_.Count();
        if (!expected || expected->Kind() != TypeKind::List) {
            Log("Array deserialisation failed: " + std::string(expected ? expected->ShortName() : "") +
                " is not an array nor list");
            // A negative count has no elements behind it, so there is nothing to pass over.
            if (n > 0) Skip(static_cast<std::size_t>(n), depth);
            return;
        }
        const TypeInfo& element = *expected->Element();
        if (n < 0) {
            Log("Unable to instantiate array of type " + std::string(element.FullName()));
            return;
        }
        // Charged before the memory is reserved, so a large count meets the budget first: 1000
        // elements of 32 bytes cost 32000.
        budget_.Charge(static_cast<std::size_t>(n) * element.Size());
        auto list = std::make_unique<TempValue>(*expected);
        const ListOps& ops = *expected->List();
        ops.reserve(list->Get(), static_cast<std::size_t>(n));
        for (std::int32_t k = 0; k < n; ++k) {
            Box value = Read(&element, depth + 1);
            // The slot is appended after its value has been read and is used at once, since the
            // next append may move the elements.
            void* slot = ops.append(list->Get());
            if (!Assign(value, slot, element)) {
                // The slot stays, holding the default, so later elements keep their index: 1, "x",
                // 3 read into a list of ints gives three elements, with the default in the middle.
                element.Reset(slot);
                Log("Invalid cast: " + std::string(BoxTypeName(value)) + " to " + std::string(element.ShortName()) +
                    " in list");
            }
        }
        box.kind = Box::Kind::Built;
        box.built = std::move(list);
    }

    void ReadMap(const TypeInfo* expected, Box& box, std::size_t depth) {
        const std::int32_t n = in_.Count(2);
        if (!expected || expected->Kind() != TypeKind::Map) {
            Log("Dictionary deserialisation failed: " + std::string(expected ? expected->ShortName() : "") +
                " is not a dictionary");
            // Each entry is two values, a key and a value.
            if (n > 0) Skip(2 * static_cast<std::size_t>(n), depth);
            return;
        }
        const TypeInfo& keyType = *expected->Key();
        const TypeInfo& valueType = *expected->Value();
        const MapOps& ops = *expected->Map();
        // An entry with a key of 32 bytes and a value of 4 costs 32 + 4 + 16 = 52.
        budget_.Charge(static_cast<std::size_t>(n) * (keyType.Size() + valueType.Size() + kEntryOverhead));
        auto map = std::make_unique<TempValue>(*expected);
        for (std::int32_t k = 0; k < n; ++k) {
            // Key and value are both read before either is judged; otherwise a bad key would leave
            // its value to be taken for the next key.
            Box key = Read(&keyType, depth + 1);
            Box value = Read(&valueType, depth + 1);
            TempValue keyValue(keyType);
            TempValue valueValue(valueType);
            // A null value drops the entry for bools, numbers, characters and enums. For a string,
            // list, map, struct, pointer or optional it is kept as the default.
            const bool valueFits = !(value.kind == Box::Kind::None && IsScalarKind(valueType.Kind())) &&
                                   Assign(value, valueValue.Get(), valueType);
            // A null key drops the entry, and so does a refusal by insert. The remaining entries
            // are still read.
            const bool ok = key.kind != Box::Kind::None && valueFits && Assign(key, keyValue.Get(), keyType) &&
                            ops.insert(map->Get(), keyValue.Get(), valueValue.Get());
            if (!ok) {
                Log("Invalid cast: " + std::string(BoxTypeName(value)) + " to " + std::string(keyType.ShortName()) +
                    " in dictionary");
            }
        }
        box.kind = Box::Kind::Built;
        box.built = std::move(map);
    }

    PayloadReader& in_;
    std::vector<TypeRecord> types_;
    std::vector<std::string> pool_;
    const ReadOptions& options_;
    // Indexed by class code. The constructor sizes it from types_, so it must stay declared after
    // it.
    std::vector<RecordCache> cache_;
    BuildBudget& budget_;
    std::unordered_map<const ClassInfo*, std::size_t> costs_;
};

}  // namespace

// Walks `root` twice, so it must not change meanwhile. Too many classes give nullopt; an
// unsupported type or too deep a graph comes out as a SerializationError.
std::optional<std::vector<std::uint8_t>> BinarySerializer::SerializeValue(const void* root, const TypeInfo& type,
                                                                          const WriteOptions& options) {
    Writer writer(options);
    writer.Count(root, type, 0);
    return writer.Finish(root, &type);
}

std::optional<std::vector<std::uint8_t>> BinarySerializer::SerializeNull(const WriteOptions& options) {
    Writer writer(options);
    // Without a Count the type table and the pool are empty, and only the null code follows them.
    return writer.Finish(nullptr, nullptr);
}

// Failures of reading come back as a failed Result, and `out` is then left as it was.
Result<void> BinarySerializer::DeserializeValue(const std::span<const std::uint8_t>* bytes, const ReadOptions& options,
                                                const TypeInfo& type, void* out) {
    if (!bytes) return Fail("no bytes");
    std::string reason;
    // The sink keeps the message in `reason`, which the early returns below hand back when a step
    // gives no result.
    const ErrorSink sink = KeepingReason(reason, options.onError);
    try {
        auto payload = UnpackImage(*bytes, options.limits, sink);
        if (!payload) return Fail(reason);
        PayloadReader in(payload->Bytes());
        auto types = in.TypeTable(kMaxTypes, sink);
        if (!types) return Fail(reason);
        auto pool = in.StringPool();
        // The budget is set up with the size of the packed input, not of the unpacked payload.
        BuildBudget budget(options.limits, bytes->size());
        Reader reader(in, std::move(*types), std::move(pool), options, budget);
        Box root = reader.Read(&type, 0);
        // A root that is null or could not be made is a failure, even when `type` is a pointer or
        // an optional that could hold nothing.
        if (root.kind == Box::Kind::None) return Fail("no root");
        TempValue value(type);
        if (!Assign(root, value.Get(), type)) {
            std::string message =
                "Invalid cast: " + std::string(BoxTypeName(root)) + " to " + std::string(type.ShortName());
            reader.Log(message);
            return Fail(std::move(message));
        }
        // The only write to `out`, made once nothing more can be refused.
        type.Move(out, value.Get());
        return {};
    } catch (const DeserializationError& e) {
        return Fail(e.what());
    }
}

Result<StoredValue> BinarySerializer::DeserializeUntyped(std::span<const std::uint8_t> bytes,
                                                         const ReadOptions& options) {
    // There is no target type to steer the reading here, so Reader and Box take no part.
    return ReadStoredValue(bytes, options.limits, options.onError);
}

}  // namespace Taleweave::Common
