// ServerClient: the house-ad banners of the login answer and the links the menu opens.

#include <string>
#include <utility>

#include "app/flow/server/server_client.h"

namespace Taleweave::App {

namespace {

// A link text builder over a base address: each Add appends "&name=value" with the value
// escaped for a query, and nothing when the value is none.
class QueryBuilder {
public:
    explicit QueryBuilder(std::string base) : text_(std::move(base)) {}

    QueryBuilder& Add(std::string_view name, const std::optional<std::string>& value) {
        if (!value) return *this;
        text_ += '&';
        text_ += name;
        text_ += '=';
        AppendEscaped(*value);
        return *this;
    }
    const std::string& Text() const { return text_; }

private:
    // Unreserved characters stay, every other byte becomes %XX (upper-case hex).
    void AppendEscaped(std::string_view value) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Unsigned, so that bytes above 0x7F shift to an index from 0 to 15 and not to a negative
        // one.
        for (unsigned char c : value) {
            bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                              c == '_' || c == '.' || c == '~';
            if (unreserved) {
                text_ += static_cast<char>(c);
            } else {
                text_ += '%';
                // High half first, then the low half: a space, 0x20, becomes "%20" and '&', 0x26,
                // becomes "%26".
                text_ += kHex[c >> 4];
                text_ += kHex[c & 0x0F];
            }
        }
    }

    std::string text_;
};

// An empty setting means a page that is not configured, which the links show as none.
std::optional<std::string> LinkOf(const std::string& configured) {
    if (configured.empty()) return std::nullopt;
    return configured;
}

}  // namespace

// The match is exact, so "Menu" is Other. GetAdBanners drops Other from a banner's placements.
ServerClient::AdPlacement ServerClient::ConvertPlacement(std::string_view word) {
    if (word == "launch") return AdPlacement::Launch;
    if (word == "start") return AdPlacement::Start;
    if (word == "menu") return AdPlacement::Menu;
    if (word == "back") return AdPlacement::Back;
    if (word == "slot") return AdPlacement::Slot;
    return AdPlacement::Other;
}

void ServerClient::KeepBanners(const Records::Nullable<Records::AdBannerList>& banners) {
    // Cleared first, so an answer without banners also removes the earlier ones. None means no
    // list was sent; a list with no usable entries is kept as an empty one.
    banners_.reset();
    if (!banners || !banners->dramas) return;
    banners_.emplace();
    for (const auto& entry : *banners->dramas) {
        if (entry) banners_->push_back(*entry);
    }
}

// Calls back before it returns. None and an empty list stay apart: the second means that there
// were banners but none was left to show.
void ServerClient::GetAdBanners(std::function<void(std::optional<std::vector<AdBanner>>)> onSuccess) const {
    if (!onSuccess) return;
    if (!banners_) {
        onSuccess(std::nullopt);
        return;
    }
    std::vector<AdBanner> out;
    for (const auto& entry : *banners_) {
        if (entry.package_name.value_or("") == packageName_) continue;  // the app never advertises itself
        AdBanner banner;
        banner.url = entry.url.value_or("");
        banner.image = entry.image.value_or("");
        banner.packageName = entry.package_name.value_or("");
        banner.weight = entry.weight;
        // No word list leaves the placements none. A list keeps its known words in order, so
        // "menu", "foo", "slot" gives Menu and Slot, and one with unknown words alone gives an
        // empty list.
        if (entry.at) {
            banner.placements.emplace();
            for (const auto& word : *entry.at) {
                AdPlacement placement = word ? ConvertPlacement(*word) : AdPlacement::Other;
                if (placement != AdPlacement::Other) banner.placements->push_back(placement);
            }
        }
        out.push_back(std::move(banner));
    }
    onSuccess(std::move(out));
}

void ServerClient::GetSocialUrls(std::function<void(SocialLinks)> onSuccess) const {
    if (!onSuccess) return;
    SocialLinks links;
    // Null when no language is chosen or the lookup finds none; both uses below test it.
    const Records::LanguageInfo* language = language_ ? FindLanguage(*language_) : nullptr;

    if (i18n_) {
        // The hero gender picks the base address. Without the texts or without this key the drama
        // list link stays none, while the other links are still filled.
        auto base = i18n_->data.find(heroGender_ == 2 ? "APP_LIST_MALE_URL" : "APP_LIST_FEMALE_URL");
        if (base != i18n_->data.end()) {
            // Left none without a language, so that Add leaves the "lang" pair out.
            std::optional<std::string> languageId;
            if (language) languageId = std::to_string(language->id);
            links.dramaListUrl = QueryBuilder(base->second)
                                     .Add("appname", packageName_)
                                     .Add("userid", userId_)
                                     .Add("lang", languageId)
                                     .Text();
        }
    }

    const bool gender2 = heroGender_ == 2;
    const SocialPageSet& set = gender2 ? socialPages_.heroGender2 : socialPages_.otherGender;
    links.facebookUrl = LinkOf(set.facebookUrl);
    links.facebookAppUrl = LinkOf(set.facebookAppUrl);
    links.instagramUrl = LinkOf(set.instagramUrl);
    links.twitterUrl = LinkOf(set.twitterUrl);
    // For other genders these two stay none even when their set has them configured.
    if (gender2) {
        links.instagramAppUrl = LinkOf(set.instagramAppUrl);
        links.twitterAppUrl = LinkOf(set.twitterAppUrl);
    }

    // Readers of this language get the VK page as their community; for others vkUrl stays none and
    // Facebook takes that place.
    if (language && language->id == kVkLanguageId) {
        links.vkUrl = LinkOf(socialPages_.vkCommunityUrl);
        links.communityUrl = links.vkUrl;
    } else {
        links.communityUrl = links.facebookUrl;
    }

    if (!socialPages_.storeSite.empty()) {
        links.storeUrl = socialPages_.storeSite + "/store/apps/details?id=" + packageName_;
    }
    onSuccess(std::move(links));
}

}  // namespace Taleweave::App
