/*
 * Converts between a packed object image and a generic value tree. Reading unpacks the image,
 * takes the type table and the string pool, then builds the tree by recursive descent while
 * charging a budget for what it builds. Writing walks the tree twice: the first pass collects type
 * records and text counts, the second emits values that refer to them. Both directions depend on
 * the same layout: type table, pool, root value.
 */
#include "common/stored_value.h"

#include <bit>
#include <unordered_map>

namespace Taleweave::Common {

using namespace ObjectImage;

// Linear search in stored order, so the first of several equal names wins. The pointer refers into
// `members` and is invalid once that vector reallocates or the object is gone.
const StoredValue* StoredObject::Find(std::string_view member) const {
    for (const auto& [name, value] : members) {
        if (name == member) return &value;
    }
    return nullptr;
}

bool StoredObject::operator==(const StoredObject& other) const {
    return typeName == other.typeName && members == other.members;
}

bool StoredValue::operator==(const StoredValue& other) const {
    if (const float* a = AsFloat()) {
        const float* b = other.AsFloat();
        return b && std::bit_cast<std::uint32_t>(*a) == std::bit_cast<std::uint32_t>(*b);
    }
    // The variant compares the kind first, so integer 1 differs from float 1. For lists,
    // dictionaries and objects it comes back to this operator for the nested values, so floats
    // inside them are compared by bits too.
    return value_ == other.value_;
}

namespace {

// Identity of a scalar dictionary key; objects, lists and maps are keys by identity and
// never repeat. Floats compare as numbers do (0 equals -0), and NaN equals NaN.
std::optional<std::string> ScalarKey(const StoredValue& key) {
    // The leading letter keeps kinds apart: an integer and a text made of the same four bytes get
    // different identities.
    if (const auto* i = key.AsInt()) {
        return 'i' + std::string(reinterpret_cast<const char*>(i), sizeof *i);
    }
    if (const auto* f = key.AsFloat()) {
        float v = *f;
        // -0 equals 0 in this test, so the assignment replaces its sign bit and both zeros share
        // one identity.
        if (v == 0.0f) v = 0.0f;
        std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
        // NaN has many bit patterns; folding them into one makes a later NaN key count as a repeat
        // of the first.
        if (v != v) bits = 0x7FC00000u;
        return 'f' + std::string(reinterpret_cast<const char*>(&bits), sizeof bits);
    }
    if (const auto* s = key.AsString()) return "s" + *s;
    return std::nullopt;
}

// Bookkeeping an allocation or a dictionary entry costs beyond its values.
constexpr std::size_t kEntryOverhead = 16;

// Builds one value per Read call, recursing for nested ones. The payload has to be positioned just
// behind the type table and the pool, because each call consumes exactly the next value. The input
// and the budget are borrowed and must outlive the reader.
class UntypedReader {
public:
    UntypedReader(PayloadReader& in, std::vector<TypeRecord> types, std::vector<std::string> pool, std::size_t maxDepth,
                  BuildBudget& budget)
        : in_(in),
          types_(std::move(types)),
          pool_(std::move(pool)),
          maxDepth_(maxDepth),
          budget_(budget),
          objectCosts_(types_.size(), 0) {}

    StoredValue Read(std::size_t depth) {
        // The root has depth 0, so a limit of 2 admits three levels. The check comes before a byte
        // is consumed and bounds the recursion on the call stack.
        if (depth > maxDepth_) throw DeserializationError("BinarySerializer: data nested too deeply");
        const std::uint8_t code = in_.Byte();
        // Codes below the table size are indexes into the type table, so they are tested before
        // the marker codes in the switch.
        if (code < types_.size()) {
            const TypeRecord& record = types_[code];
            // Charged before the members are reserved, so an object beyond the budget ends the
            // read without that allocation.
            budget_.Charge(ObjectCost(code));
            StoredObject object;
            object.typeName = record.typeName;
            object.members.reserve(record.memberNames.size());
            // The payload holds only the member values; their names come from the record, matched
            // by position.
            for (const std::string& member : record.memberNames) {
                object.members.emplace_back(member, Read(depth + 1));
            }
            return object;
        }
        switch (code) {
            case kIntCode: return in_.Int32();
            case kFloatCode: return in_.Float32();
            case kStringCode: {
                std::string text = in_.String();
                budget_.Charge(text.size());
                return text;
            }
            case kPooledStringCode: {
                // A pool index of a byte or two copies a text of any length: charged by length.
                const std::string& pooled = pool_[in_.PoolIndex(pool_.size())];
                budget_.Charge(pooled.size());
                return pooled;
            }
            case kListCode: {
                const std::int32_t n = in_.Count();
                // A count of zero or less skips the charge, the reservation and the loop, and
                // gives an empty list.
                if (n > 0) budget_.Charge(static_cast<std::size_t>(n) * sizeof(StoredValue));
                StoredValue::List list;
                if (n > 0) list.reserve(static_cast<std::size_t>(n));
                for (std::int32_t i = 0; i < n; ++i) list.push_back(Read(depth + 1));
                return list;
            }
            case kDictionaryCode: {
                const std::int32_t n = in_.Count(2);
                if (n > 0) budget_.Charge(static_cast<std::size_t>(n) * (2 * sizeof(StoredValue) + kEntryOverhead));
                StoredValue::Dictionary map;
                std::unordered_map<std::string, std::size_t> seen;
                for (std::int32_t i = 0; i < n; ++i) {
                    // Key and value are read in separate statements because the order in which
                    // function arguments are evaluated is not fixed, while the payload stores the
                    // key first.
                    StoredValue key = Read(depth + 1);
                    StoredValue value = Read(depth + 1);
                    if (auto id = ScalarKey(key)) {
                        // map.size() is the place this pair will take if its key is new. With
                        // pairs (1,a), (2,b), (1,c), the third finds place 0 and overwrites its
                        // value, leaving (1,c), (2,b).
                        auto [it, inserted] = seen.try_emplace(std::move(*id), map.size());
                        if (!inserted) {
                            map[it->second].second = std::move(value);
                            continue;
                        }
                    }
                    map.emplace_back(std::move(key), std::move(value));
                }
                return map;
            }
            default:  // NullCode, ReservedCode and codes without a type record
                return {};
        }
    }

private:
    // An object of the record: its value, a copy of the type name and of every member name,
    // and a member slot each.
    std::size_t ObjectCost(std::uint8_t code) {
        std::size_t& cost = objectCosts_[code];
        // Zero marks a cost not yet computed; a real one includes kEntryOverhead and cannot be
        // zero. Caching spares a walk over the member names for every further object of the type.
        if (cost == 0) {
            const TypeRecord& record = types_[code];
            cost = sizeof(StoredValue) + kEntryOverhead + record.typeName.size();
            for (const std::string& name : record.memberNames) {
                cost += sizeof(std::pair<std::string, StoredValue>) + name.size();
            }
        }
        return cost;
    }

    PayloadReader& in_;
    std::vector<TypeRecord> types_;
    std::vector<std::string> pool_;
    std::size_t maxDepth_;
    BuildBudget& budget_;
    // Has to stay declared after types_: members are initialized in declaration order, and the
    // constructor sizes this vector from types_.
    std::vector<std::size_t> objectCosts_;
};

// Used in a fixed order: Count over the whole tree, then Finish once with the same tree. Finish
// turns the counts into pool references, so neither call can be repeated on one writer.
class UntypedWriter {
public:
    explicit UntypedWriter(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    void Count(const StoredValue& value, std::size_t depth) {
        if (depth > maxDepth_) throw SerializationError("BinarySerializer: graph nested too deeply");
        if (const auto* s = value.AsString()) {
            auto [it, inserted] = counts_.try_emplace(*s, 0);
            // The pointer refers to the key inside the map. Rehashing an unordered_map does not
            // move its elements, so it stays valid while more texts are added.
            if (inserted) order_.push_back(&it->first);
            ++it->second;
        } else if (const auto* list = value.AsList()) {
            for (const auto& v : *list) Count(v, depth + 1);
        } else if (const auto* map = value.AsDictionary()) {
            for (const auto& [k, v] : *map) {
                Count(k, depth + 1);
                Count(v, depth + 1);
            }
        } else if (const auto* object = value.AsObject()) {
            // An object is registered before its members are visited, so an outer type gets a
            // lower code than types first met inside it.
            Register(*object);
            for (const auto& member : object->members) Count(member.second, depth + 1);
        }
    }

    std::optional<std::vector<std::uint8_t>> Finish(const StoredValue& root, Compression compression) {
        if (types_.size() > static_cast<std::size_t>(kMaxTypes)) return std::nullopt;
        for (const std::string* text : order_) {
            auto& n = counts_[*text];
            if (n >= 2) {
                // Pool index 0 is stored as -1 and index 1 as -2, so a pooled text is negative and
                // cannot be mistaken for the 0 of an inline one. The size is taken before
                // push_back because it is the index the text is about to get.
                n = -static_cast<std::int64_t>(pool_.size()) - 1;  // becomes its index
                pool_.push_back(*text);
            } else {
                n = 0;
            }
        }
        // ReadStoredValue takes the table, the pool and the root in this order, so the two have to
        // change together.
        out_.TypeTable(types_);
        out_.StringPool(pool_);
        Write(root);
        return PackImage(out_.Bytes(), compression);
    }

private:
    void Register(const StoredObject& object) {
        auto it = codes_.find(object.typeName);
        if (it == codes_.end()) {
            if (object.members.size() > kMaxMembers) {
                throw SerializationError("BinarySerializer: more than 255 members in " + object.typeName);
            }
            TypeRecord record;
            // The cast could wrap in a tree with very many types, but Finish gives up above
            // kMaxTypes before a code is written.
            record.typeCode = static_cast<std::uint8_t>(types_.size());
            record.typeName = object.typeName;
            for (const auto& member : object.members) record.memberNames.push_back(member.first);
            codes_.emplace(object.typeName, types_.size());
            types_.push_back(std::move(record));
            return;
        }
        const TypeRecord& record = types_[it->second];
        // Names are written once per type, so an object with another member list would be read
        // back with its values under the wrong names.
        bool same = record.memberNames.size() == object.members.size();
        for (std::size_t i = 0; same && i < object.members.size(); ++i) {
            same = record.memberNames[i] == object.members[i].first;
        }
        if (!same) {
            throw SerializationError("BinarySerializer: objects of type " + object.typeName +
                                     " list different members");
        }
    }

    // Relies on Count having visited this same tree: each text then has an entry in counts_ and
    // each type name one in codes_. The depth was checked there as well, so it is not checked
    // again.
    void Write(const StoredValue& value) {
        std::visit(
            [this](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) {
                    out_.Byte(kNullCode);
                } else if constexpr (std::is_same_v<V, std::int32_t>) {
                    out_.Byte(kIntCode);
                    out_.Int32(v);
                } else if constexpr (std::is_same_v<V, float>) {
                    out_.Byte(kFloatCode);
                    out_.Float32(v);
                } else if constexpr (std::is_same_v<V, std::string>) {
                    const std::int64_t n = counts_[v];
                    if (n < 0) {
                        out_.Byte(kPooledStringCode);
                        // Undoes the encoding from Finish: -2 becomes index 1. The pool size goes
                        // along here just as it does when the reader takes an index.
                        out_.PoolIndex(static_cast<std::uint32_t>(-n - 1), pool_.size());
                    } else {
                        out_.Byte(kStringCode);
                        out_.String(v);
                    }
                } else if constexpr (std::is_same_v<V, StoredValue::List>) {
                    out_.Byte(kListCode);
                    out_.Int32(static_cast<std::int32_t>(v.size()));
                    for (const auto& e : v) Write(e);
                } else if constexpr (std::is_same_v<V, StoredValue::Dictionary>) {
                    out_.Byte(kDictionaryCode);
                    out_.Int32(static_cast<std::int32_t>(v.size()));
                    for (const auto& [k, e] : v) {
                        Write(k);
                        Write(e);
                    }
                } else {
                    out_.Byte(types_[codes_.at(v.typeName)].typeCode);
                    for (const auto& member : v.members) Write(member.second);
                }
            },
            value.storage());
    }

    std::size_t maxDepth_;
    std::vector<TypeRecord> types_;
    std::unordered_map<std::string, std::size_t> codes_;
    // Occurrences of each text during counting; after Finish, -(pool index + 1) for pooled.
    std::unordered_map<std::string, std::int64_t> counts_;
    std::vector<const std::string*> order_;
    std::vector<std::string> pool_;
    PayloadWriter out_;
};

}  // namespace

Result<StoredValue> ReadStoredValue(std::span<const std::uint8_t> image, const ReadLimits& limits,
                                    const ErrorSink& onError) {
    std::string reason;
    // Keeps the message of a failed unpacking in `reason`, so that it can be returned as well as
    // passed to `onError`.
    const ErrorSink sink = KeepingReason(reason, onError);
    try {
        auto payload = UnpackImage(image, limits, sink);
        if (!payload) return Fail(reason);
        PayloadReader in(payload->Bytes());
        auto types = in.TypeTable(-1, sink);
        auto pool = in.StringPool();
        BuildBudget budget(limits, image.size());
        UntypedReader reader(in, std::move(*types), std::move(pool), limits.maxDepth, budget);
        return reader.Read(0);
    } catch (const DeserializationError& e) {
        return Fail(e.what());
    }
}

std::optional<std::vector<std::uint8_t>> WriteStoredValue(const StoredValue& root, Compression compression,
                                                          std::size_t maxDepth) {
    UntypedWriter writer(maxDepth);
    // Counting has to be complete before anything is emitted, because the type table and the pool
    // precede the values. A SerializationError from this pass goes on to the caller.
    writer.Count(root, 0);
    return writer.Finish(root, compression);
}

}  // namespace Taleweave::Common
