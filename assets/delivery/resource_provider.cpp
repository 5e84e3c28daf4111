#include "assets/delivery/resource_provider.h"

#include <algorithm>
#include <utility>

#include "common/utf8.h"

namespace Taleweave::App {

namespace {

const std::uint8_t kNoBytes = 0;

// The app's current source is common's one, shared with every reader below the player.
std::shared_ptr<Common::IResourceSource> DefaultProvider() { return Common::IResourceSource::Current(); }

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf16(const std::uint8_t* p, std::size_t n, bool bigEndian) {
    std::string out;
    std::size_t i = 0;
    auto unit = [&](std::size_t at) -> char32_t {
        return bigEndian ? static_cast<char32_t>((p[at] << 8) | p[at + 1]) : static_cast<char32_t>((p[at + 1] << 8) | p[at]);
    };
    for (; i + 1 < n; i += 2) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, u);
    }
    if (i < n) AppendUtf8(out, 0xFFFD);  // an odd byte left over
    return out;
}

std::string Utf32Le(const std::uint8_t* p, std::size_t n) {
    std::string out;
    std::size_t i = 0;
    for (; i + 3 < n; i += 4) {
        AppendUtf8(out, static_cast<char32_t>(p[i]) | (static_cast<char32_t>(p[i + 1]) << 8) |
                            (static_cast<char32_t>(p[i + 2]) << 16) | (static_cast<char32_t>(p[i + 3]) << 24));
    }
    if (i < n) AppendUtf8(out, 0xFFFD);
    return out;
}

std::string Utf8(const std::uint8_t* p, std::size_t n) {
    return Common::SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(p), n));
}

}  // namespace

void ResourceProvider::LoadDataImplementation(std::string_view name, BytesCallback onLoaded) {
    LoadDataImplementation(name, OwnedBytesCallback([onLoaded = std::move(onLoaded)](std::optional<Bytes> data) {
                               if (!data) {
                                   onLoaded(nullptr, 0, {});
                                   return;
                               }
                               onLoaded(data->empty() ? &kNoBytes : data->data(),
                                        static_cast<std::int32_t>(data->size()), {});
                           }));
}

// The defaults are the interface's own.
bool ResourceProvider::ListImplementation(std::string_view subPath, ListCallback onReady) {
    return Common::IResourceSource::List(subPath, std::move(onReady));
}

bool ResourceProvider::GetUrlImplementation(std::string_view name, std::string& url) {
    return Common::IResourceSource::GetUrl(name, url);
}

void ResourceProvider::LoadData(std::string_view name, BytesCallback onLoaded) {
    LoadDataImplementation(name, std::move(onLoaded));
}

bool ResourceProvider::List(std::string_view subPath, ListCallback onReady) {
    return ListImplementation(subPath, std::move(onReady));
}

bool ResourceProvider::GetUrl(std::string_view name, std::string& url) { return GetUrlImplementation(name, url); }

std::shared_ptr<Common::IResourceSource> Resources::Provider() { return DefaultProvider(); }

void Resources::SetProvider(std::shared_ptr<Source> provider) { Common::IResourceSource::SetCurrent(std::move(provider)); }

void Resources::LoadData(Source* source, std::string_view name, Source::BytesCallback onLoaded) {
    Common::IResourceSource::LoadData(source, name, std::move(onLoaded));
}

void Resources::LoadData(std::string_view name, Source::BytesCallback onLoaded) {
    const auto provider = DefaultProvider();  // kept alive for the call
    LoadData(provider.get(), name, std::move(onLoaded));
}

void Resources::LoadData(Source* source, std::string_view name, OwnedBytesCallback onLoaded) {
    LoadData(source, name,
             Source::BytesCallback([onLoaded = std::move(onLoaded)](const std::uint8_t* data, std::int32_t size,
                                                                    std::function<void()> release) {
                 if (!data) {
                     if (release) release();
                     onLoaded(std::nullopt);
                     return;
                 }
                 Bytes copy(data, data + (size > 0 ? size : 0));
                 if (release) release();
                 onLoaded(std::move(copy));
             }));
}

void Resources::LoadData(std::string_view name, OwnedBytesCallback onLoaded) {
    const auto provider = DefaultProvider();
    LoadData(provider.get(), name, std::move(onLoaded));
}

void Resources::LoadText(Source* source, std::string_view name, TextCallback onLoaded) {
    LoadData(source, name,
             Source::BytesCallback([onLoaded = std::move(onLoaded)](const std::uint8_t* data, std::int32_t size,
                                                                    std::function<void()> release) {
                 auto text = DecodeText(data, size);
                 if (release) release();
                 onLoaded(std::move(text));
             }));
}

void Resources::LoadText(std::string_view name, TextCallback onLoaded) {
    const auto provider = DefaultProvider();
    LoadText(provider.get(), name, std::move(onLoaded));
}

bool Resources::List(std::string_view subPath, Source::ListCallback onReady, bool prefixWithSubPath) {
    const auto provider = DefaultProvider();
    if (!provider) {
        onReady(std::nullopt);
        return false;
    }
    if (!prefixWithSubPath || subPath.empty()) return provider->List(subPath, std::move(onReady));
    return provider->List(subPath, [prefix = std::string(subPath), onReady = std::move(onReady)](
                                       std::optional<std::vector<std::string>> names) {
        if (names) {
            for (auto& name : *names) name = JoinPath(prefix, name);
        }
        onReady(std::move(names));
    });
}

bool Resources::GetUrl(std::string_view name, std::string& url) {
    const auto provider = DefaultProvider();
    if (!provider || name.empty()) {
        url.clear();
        return false;
    }
    return provider->GetUrl(name, url);
}

std::optional<std::string> Resources::DecodeText(const std::uint8_t* data, std::int32_t size) {
    if (!data) return std::nullopt;
    const std::size_t length = size > 0 ? static_cast<std::size_t>(size) : 0;
    std::size_t count = length;
    while (count > 0 && data[count - 1] == 0) --count;
    if (count == 0) return std::string();
    if (count >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return Utf8(data + 3, count - 3);
    if (count >= 2 && data[0] == 0xFE && data[1] == 0xFF) return Utf16(data + 2, count - 2, true);
    if (data[0] == 0xEF || data[0] == 0xFE || data[0] == 0xFF) {
        // A byte-order-mark test over what is left (the marks above need more bytes than there are).
        // Little-endian units lose their high zero bytes to the trim above; they are read back.
        auto whole = [&](std::size_t unit) { return std::min(length, (count + unit - 1) / unit * unit); };
        if (whole(4) >= 4 && data[0] == 0xFF && data[1] == 0xFE && data[2] == 0 && data[3] == 0) {
            return Utf32Le(data + 4, whole(4) - 4);
        }
        if (count >= 2 && data[0] == 0xFF && data[1] == 0xFE) return Utf16(data + 2, whole(2) - 2, false);
    }
    return Utf8(data, count);
}

std::string Resources::JoinPath(std::string_view base, std::string_view name) {
    if (base.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
    if (name.empty()) return std::string(base);
    std::string joined(base);
    if (joined.back() != '/') joined.push_back('/');
    joined.append(name);
    return joined;
}

}  // namespace Taleweave::App
