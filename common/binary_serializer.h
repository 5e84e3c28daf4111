#pragma once
// BinarySerializer: writes an object graph of reflected records as a stored object image
// and reads it back by stored type and member names, so that readers whose types gained or
// lost members still read older images. The untyped reader gives the image as a tree.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/object_image.h"
#include "common/reflect/reflect.h"
#include "common/result.h"
#include "common/stored_value.h"

namespace Taleweave::Common {

struct WriteOptions {
    // Store enumeration values by name instead of by number.
    bool enumsAsStrings = false;
    Compression compression = Compression::ZlibCompression;
    // Nesting of values beyond this ends the call (a graph that refers back to itself).
    std::size_t maxDepth = 256;
};

struct ReadOptions {
    // Asked only for stored type names the registry lacks; gives a new object to fill, or
    // nothing to skip the stored object without a message.
    std::function<ObjectPtr(std::string_view storedTypeName)> typeResolver;
    // Receives the problems the reader steps over.
    std::function<void(std::string_view message)> onError;
    ObjectImage::ReadLimits limits;
};

class BinarySerializer {
public:
    static constexpr auto kMagic = ObjectImage::kMagic;
    static constexpr std::uint8_t kFormatVersion = ObjectImage::kFormatVersion;

    // The image of `root`: any supported value, a std::shared_ptr (null stores an absent
    // root) or a std::optional. None for more than 127 class types or an unknown compression;
    // throws SerializationError for a value of an unsupported number type (64-bit integers,
    // unsigned 32-bit integers, doubles), an object of an unregistered subclass, a class with
    // more than 255 members, or nesting deeper than options.maxDepth.
    template <class T>
    static std::optional<std::vector<std::uint8_t>> Serialize(const T& root, const WriteOptions& options = {}) {
        return SerializeValue(&root, TypeOf<T>(), options);
    }
    // The image of an absent root.
    static std::optional<std::vector<std::uint8_t>> SerializeNull(const WriteOptions& options = {});
    static std::optional<std::vector<std::uint8_t>> SerializeValue(const void* root, const TypeInfo& type,
                                                                   const WriteOptions& options);

    // The typed reader. For a reflected class T the value is a std::shared_ptr<T> (the
    // stored root may be a subclass, never null), otherwise a T. Fails with the reason for
    // absent bytes, an unusable header, an absent root, a root that is not a T, data cut
    // short, an enumeration name that matches nothing, a pool index outside the pool, nesting
    // beyond the limit or a failing type resolver (DeserializationError inside). Problems it
    // can step over go to options.onError. Running out of memory still throws (std::bad_alloc).
    template <class T>
    static auto Deserialize(std::span<const std::uint8_t> bytes, const ReadOptions& options = {}) {
        if constexpr (ReflectedClass<T>) {
            std::shared_ptr<T> value;
            Result<void> read = DeserializeValue(&bytes, options, TypeOf<std::shared_ptr<T>>(), &value);
            if (read && !value) read = Fail("no root");
            return read ? Result<std::shared_ptr<T>>(std::move(value)) : Result<std::shared_ptr<T>>(Fail(read.error()));
        } else {
            T value{};
            Result<void> read = DeserializeValue(&bytes, options, TypeOf<T>(), &value);
            return read ? Result<T>(std::move(value)) : Result<T>(Fail(read.error()));
        }
    }
    template <class T>
    static auto Deserialize(const std::vector<std::uint8_t>& bytes, const ReadOptions& options = {}) {
        return Deserialize<T>(std::span<const std::uint8_t>(bytes), options);
    }
    // Absent bytes (none) fail with "no bytes", without a message to options.onError.
    template <class T>
    static auto Deserialize(const std::optional<std::vector<std::uint8_t>>& bytes, const ReadOptions& options = {}) {
        if (!bytes) return decltype(Deserialize<T>(std::span<const std::uint8_t>(), options))(Fail("no bytes"));
        return Deserialize<T>(std::span<const std::uint8_t>(*bytes), options);
    }

    // Reads the root into `out`, a live value of `type`; fails (and `out` unchanged) when
    // there is no root to give. `bytes` null means absent bytes.
    static Result<void> DeserializeValue(const std::span<const std::uint8_t>* bytes, const ReadOptions& options,
                                         const TypeInfo& type, void* out);

    // The untyped reader: the root as a tree (a null StoredValue for an absent root); fails
    // with the reason for an unusable header or data that ends the read. No limit on the
    // number of types.
    static Result<StoredValue> DeserializeUntyped(std::span<const std::uint8_t> bytes, const ReadOptions& options = {});
};

}  // namespace Taleweave::Common
