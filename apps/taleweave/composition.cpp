#include "apps/taleweave/composition.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "apps/taleweave/story_loaders.h"
#include "apps/taleweave/story_services.h"
#include "assets/default_source.h"
#include "assets/delivery/web_resource_provider.h"
#include "assets/texture_loader.h"
#include "platform/core/context.h"
#include "platform/net/http_download.h"
#include "player/engine/modules/content/content.h"

namespace Taleweave::App {

namespace {

// The size the current story's resources list gives the file at the address `url`, with a
// kilobyte to spare, as the drama's own downloads are bounded (none: the list names no size).
std::optional<std::uint64_t> ListedBodyBytes(const std::string& url) {
    if (const auto* web = dynamic_cast<const WebResourceProvider*>(Common::IResourceSource::Current().get())) {
        return web->ListedBodyBytes(url);
    }
    return std::nullopt;
}

}  // namespace

Player::Scene2DNodes::NativeVideoPlayer_Corvane::UrlFetcher VideoUrlFetcher(
    const std::shared_ptr<Platform::HttpClient>& http) {
    if (!http) return nullptr;
    // Straight into the player's file as the body arrives, so that no more of a film than a
    // piece of it is held, and stopped at the player's limit or, for a film the drama's
    // resources list names, at the size listed for it; a download's deadline ends one that
    // trickles.
    return [client = std::weak_ptr<Platform::HttpClient>(http)](
               const std::string& url, const std::string& file, std::uint64_t maxBytes,
               std::function<void(bool, const std::string&)> onFetched) {
        const std::shared_ptr<Platform::HttpClient> held = client.lock();
        if (!held) return onFetched(false, "no network client");
        std::uint64_t limit = maxBytes;
        if (const std::optional<std::uint64_t> listed = ListedBodyBytes(url)) limit = std::min(limit, *listed);
        Platform::HttpRequest request = Platform::HttpRequest::Get(url);
        request.maxResponseBytes = static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX));
        request.timeout = Platform::DownloadDeadline{}.For(limit);
        Platform::DownloadToFile(*held, std::move(request), file,
                                 [onFetched](Platform::HttpResponse response, bool complete) {
                                     std::string failure;
                                     if (!complete) {
                                         failure = response.ErrorMessage();
                                         if (failure.empty()) failure = "the body could not be kept";
                                     }
                                     onFetched(complete, failure);
                                 });
    };
}

ModuleServices Compose(const CompositionParts& parts) {
    StoryServices& story = StoryServices::Current();
    ModuleServices modules;
    modules.audio.streamedClipRequest = &Player::PreloadWith<StoryStreamedSoundLoader>;
    modules.audio.decodedClipRequest = &Player::PreloadWith<StorySoundLoader>;
    story.audioWebRequest = parts.http ? AudioClipLoader::HttpWebRequest(parts.http, &ListedBodyBytes) : nullptr;
    modules.audio.videoVolumeSink = parts.videoVolume;
    modules.qte.frameRequest = &Player::PreloadWith<TextureLoader>;
    modules.qte.screenSize = parts.screenSize;
    modules.maskRequest = Player::SceneTransitions::MaskRequestThrough<TextureLoader>();
    modules.nodeKinds.videoUrlFetcher = VideoUrlFetcher(parts.http);
    modules.nodeKinds.videoSound = parts.videoSound;
    story.inputSurface = {parts.screenSize, parts.isPointerOverUI};
    story.providerLookup = parts.providerLookup;
    Player::Content::SetView(parts.contentView);
    story.resourceSource = parts.resources;
    return modules;
}

namespace {

// Whether a service is there: an object, a function, a name.
template <class T>
bool Held(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return !value.empty();
    } else {
        return static_cast<bool>(value);
    }
}

template <class T>
inline constexpr bool kSharedObject = false;
template <class T>
inline constexpr bool kSharedObject<std::shared_ptr<T>> = true;

// Whether `services` (names with spaces between them) names `field`.
bool Names(std::string_view services, std::string_view field) {
    for (std::size_t at = 0; at <= services.size();) {
        const std::size_t end = std::min(services.find(' ', at), services.size());
        if (services.substr(at, end - at) == field) return true;
        at = end + 1;
    }
    return false;
}

// What the parts say of a service: whether a part makes it, whether such a part was given, and
// whether the service is the part given where both are shared objects of one kind.
struct FromParts {
    bool named = false;
    bool given = false;
    bool same = true;
};

template <class T>
FromParts OfParts(const CompositionParts& parts, const std::string& field, const T& value) {
    FromParts from;
    parts.VisitParts([&](const char* /*name*/, const auto& part, std::string_view services) {
        if (!Names(services, field)) return;
        from.named = true;
        if (!Held(part)) return;
        from.given = true;
        if constexpr (std::is_same_v<std::decay_t<decltype(part)>, T> && kSharedObject<T>) {
            if (Held(value) && value != part) from.same = false;
        }
    });
    return from;
}

// Visits the fields of a record or a module's setup (their names after `prefix`), noting
// those amiss in `amiss`; a field that lists fields of its own is visited field by field.
class WiringCheck {
public:
    WiringCheck(const CompositionParts& parts, std::vector<std::string>& amiss, std::string prefix)
        : parts_(parts), amiss_(amiss), prefix_(std::move(prefix)) {}

    template <class T, Platform::Wiring W>
    void operator()(const char* name, const T& value, Platform::WiringOf<W> /*wiring*/) {
        const std::string field = prefix_ + name;
        if constexpr (W == Platform::Wiring::State) {
            return;
        } else if constexpr (Platform::ListsFields<T>) {
            T::VisitFields(value, WiringCheck(parts_, amiss_, field + "."));
        } else {
            const bool optional = W == Platform::Wiring::Optional;
            const FromParts from = OfParts(parts_, field, value);
            const bool held = Held(value);
            if (optional && !from.named) {
                amiss_.push_back(field + " (may be none, but no part of the composition makes it)");
            } else if (!held && (!optional || from.given)) {
                amiss_.push_back(field);
            } else if (held && !from.same) {
                amiss_.push_back(field + " (not the one given)");
            } else if (held && optional && !from.given) {
                amiss_.push_back(field + " (left from an earlier composition)");
            }
        }
    }

private:
    const CompositionParts& parts_;
    std::vector<std::string>& amiss_;
    std::string prefix_;
};

}  // namespace

std::vector<std::string> MiswiredServices(const CompositionParts& parts, const ComposedStory& composed) {
    std::vector<std::string> amiss;
    StoryServices::VisitFields(composed.story, WiringCheck(parts, amiss, {}));
    ModuleServices::VisitFields(composed.modules, WiringCheck(parts, amiss, {}));
    return amiss;
}

}  // namespace Taleweave::App
