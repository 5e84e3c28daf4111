#pragma once
// ResourceProvider: the base of the content providers (web, plain web, cached URL, zip), on
// common's IResourceSource so that the story engine and the loaders see one interface.
// Resources: the app-wide entry points that go through one replaceable default provider.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/resource_source.h"

namespace Taleweave::App {

using Bytes = std::vector<std::uint8_t>;
// Receives bytes that belong to it: exactly the resource's bytes, or none.
using OwnedBytesCallback = std::function<void(std::optional<Bytes> data)>;
using TextCallback = std::function<void(std::optional<std::string> text)>;

class ResourceProvider : public Common::IResourceSource {
public:
    using BytesCallback = Common::IResourceSource::BytesCallback;
    using ListCallback = Common::IResourceSource::ListCallback;

    // The whole resource as an array of its own, or none; exactly one call.
    virtual void LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) = 0;
    // A view of the resource that may be lent; the default hands over the owned form's bytes.
    virtual void LoadDataImplementation(std::string_view name, BytesCallback onLoaded);
    // The default lists nothing: none, and false.
    virtual bool ListImplementation(std::string_view subPath, ListCallback onReady);
    // The default gives an empty address, and false.
    virtual bool GetUrlImplementation(std::string_view name, std::string& url);

    // IResourceSource, through the operations above.
    void LoadData(std::string_view name, BytesCallback onLoaded) final;
    bool List(std::string_view subPath, ListCallback onReady) final;
    bool GetUrl(std::string_view name, std::string& url) final;
};

// The app-wide operations. Each calls its callback exactly once, before it returns or later on
// the main thread. Without a source, or for an empty name, loads answer none at once.
struct Resources {
    using Source = Common::IResourceSource;

    // The default provider (the story's Common::CommonServices::resourceSource); only the app
    // flow sets it.
    static std::shared_ptr<Source> Provider();

    // A view valid until its release action runs or the callback returns.
    static void LoadData(Source* source, std::string_view name, Source::BytesCallback onLoaded);
    static void LoadData(std::string_view name, Source::BytesCallback onLoaded);
    // A copy of exactly the resource's bytes; a lent buffer is released before the callback.
    static void LoadData(Source* source, std::string_view name, OwnedBytesCallback onLoaded);
    static void LoadData(std::string_view name, OwnedBytesCallback onLoaded);
    // The bytes decoded by DecodeText; a lent buffer is released before `onLoaded` runs.
    static void LoadText(Source* source, std::string_view name, TextCallback onLoaded);
    static void LoadText(std::string_view name, TextCallback onLoaded);

    // The default provider's listing; with `prefixWithSubPath` and a non-empty `subPath`, each
    // name becomes subPath joined with it as a path.
    static bool List(std::string_view subPath, Source::ListCallback onReady, bool prefixWithSubPath);
    // The default provider's direct address of `name`; empty and false without one.
    static bool GetUrl(std::string_view name, std::string& url);

    // Text of resource bytes: none for no data; trailing zero bytes dropped; UTF-8 after
    // EF BB BF, UTF-16 big-endian after FE FF, a byte-order-mark test when the first byte is
    // EF, FE or FF (UTF-8, UTF-16 LE/BE, UTF-32 LE), else UTF-8. Bad sequences become U+FFFD.
    static std::optional<std::string> DecodeText(const std::uint8_t* data, std::int32_t size);

    // Joins two paths with one "/" between them; a `name` starting with "/" stays as it is.
    static std::string JoinPath(std::string_view base, std::string_view name);
};

}  // namespace Taleweave::App
