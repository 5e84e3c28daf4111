#pragma once
// I18NString: the localization of every text the reader sees. An instance is a key naming one
// text ("BUTTON_OK"); the running story's table (InterfaceServices::texts) maps keys to the
// texts of the reader's language, completed by the app's own texts for the keys it named itself;
// its registry holds the text controls whose text in the scene is a key, set again whenever the
// table is replaced. A text missing from both shows as its key.
// Registrations of controls that were destroyed are dropped at the next refresh. Main thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "platform/core/handle.h"

namespace Taleweave::Platform::UI {
class Text;
}

namespace Taleweave::Player::UI {

class I18NString {
public:
    // A table as the app flow hands it over: key to text (a text may be missing).
    using Table = Common::OrderedMap<std::string, std::optional<std::string>>;

    I18NString() = default;
    explicit I18NString(std::optional<std::string> key) : key_(std::move(key)) {}

    // The text of the key in the current language: empty for a missing key, the key itself
    // when no table is installed or the table has no text for it.
    static std::string Translate(const I18NString& s);
    static std::string Translate(std::string_view key) { return Translate(I18NString(std::string(key))); }
    // The control's current text becomes its key; it shows the key's text now and after every
    // SetI18N. A missing or destroyed control does nothing.
    static void Register(Platform::UI::Text* control);
    // Installs a copy of the table ("\" followed by "n" becomes a line feed) and sets every
    // registered control again, in order of registration.
    static void SetI18N(const Table& table);
    static void SetI18N(const std::map<std::string, std::string>& table);
    // Whether the current table holds the key, or the app has a text of its own for it (false
    // before any table or own texts).
    static bool HasKey(std::string_view key);
    // The app's own texts in the reader's language, for the keys the app named itself: each
    // stands in where the table lacks its key or gives it no text (a server's table wins).
    // Replaces the last ones ("\" followed by "n" becomes a line feed) and sets every
    // registered control again. Keys the server is to send have none: missing, they show as
    // the key.
    static void SetOwnTexts(const std::map<std::string, std::string>& texts);
    // The key of a text that counts something: `key` followed by kOneSuffix for a count of one
    // where the table has that text (a language whose words change for a single thing gives
    // it: "1 ticket" beside "{0} tickets"), else `key`.
    static constexpr std::string_view kOneSuffix = "_ONE";
    static std::string CountedKey(std::string_view key, std::int64_t count);

    // The registrations kept (tests).
    static std::size_t RegisteredCount();

private:
    std::optional<std::string> key_;
};

// One story's language table and registered controls (InterfaceServices::texts).
struct I18NTexts {
    struct Registered {
        Platform::Handle<Platform::UI::Text> control;
        I18NString i18n;
    };
    // None until the first SetI18N.
    std::optional<std::map<std::string, std::optional<std::string>, std::less<>>> table;
    // The app's own texts (SetOwnTexts).
    std::map<std::string, std::string, std::less<>> own;
    std::vector<Registered> registered;
};

}  // namespace Taleweave::Player::UI
