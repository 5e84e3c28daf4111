/*
 * Looks up the reader's text for a key and keeps registered text controls in step with it. Lookups
 * go through the I18NTexts of the current InterfaceServices: the installed table first, then the
 * app's own texts, then the key itself. Installing either source builds a full copy with line
 * feeds expanded, moves it into place and only then refreshes the controls, so they are set from
 * the new state.
 */
#include "player/ui/i18n_string.h"

#include "platform/ui/graphic.h"
#include "player/ui/interface_services.h"

namespace Taleweave::Player::UI {

namespace {

using LocalizedText = I18NTexts::Registered;

// The running story's table and registered controls, which the static operations act on.
I18NTexts& StoryTexts() { return InterfaceServices::Current().texts; }

// Scans once from the left. Two backslashes and an n give one backslash and a line feed, and a
// backslash at the very end is kept.
std::string ExpandNewLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void Refresh() {
    std::vector<LocalizedText>& registered = StoryTexts().registered;
    // A destroyed control's entry goes; the others are set in order of registration.
    std::erase_if(registered, [](const LocalizedText& entry) { return !entry.control; });
    for (const LocalizedText& entry : registered) {
        if (Platform::UI::Text* text = entry.control.Get()) text->SetText(I18NString::Translate(entry.i18n));
    }
}

}  // namespace

std::string I18NString::Translate(const I18NString& s) {
    if (!s.key_) return {};
    const I18NTexts& state = StoryTexts();
    if (state.table) {
        const auto found = state.table->find(*s.key_);
        // An entry without a text falls through to the own texts, while an empty text counts as
        // one and is returned.
        if (found != state.table->end() && found->second) return *found->second;
    }
    if (const auto own = state.own.find(*s.key_); own != state.own.end()) return own->second;
    return *s.key_;
}

void I18NString::Register(Platform::UI::Text* control) {
    if (control == nullptr) return;
    // The key has to be read before the next statement overwrites the control's text. Registering
    // a translated control again would take its translation as the key.
    LocalizedText entry{Platform::Handle<Platform::UI::Text>(control), I18NString(control->GetText())};
    control->SetText(Translate(entry.i18n));
    StoryTexts().registered.push_back(std::move(entry));
}

void I18NString::SetI18N(const Table& table) {
    std::map<std::string, std::optional<std::string>, std::less<>> copy;
    for (const auto& [key, text] : table) {
        copy.insert_or_assign(key, text ? std::optional<std::string>(ExpandNewLines(*text)) : std::nullopt);
    }
    StoryTexts().table = std::move(copy);
    Refresh();
}

void I18NString::SetI18N(const std::map<std::string, std::string>& table) {
    Table ordered;
    for (const auto& [key, text] : table) ordered[key] = text;
    SetI18N(ordered);
}

bool I18NString::HasKey(std::string_view key) {
    const I18NTexts& state = StoryTexts();
    // A key listed in the table without a text counts as held, even though Translate may still
    // show the key.
    return (state.table && state.table->find(key) != state.table->end()) || state.own.contains(key);
}

void I18NString::SetOwnTexts(const std::map<std::string, std::string>& texts) {
    std::map<std::string, std::string, std::less<>> copy;
    for (const auto& [key, text] : texts) copy.emplace(key, ExpandNewLines(text));
    StoryTexts().own = std::move(copy);
    Refresh();
}

std::string I18NString::CountedKey(std::string_view key, std::int64_t count) {
    std::string one = std::string(key) + std::string(kOneSuffix);
    // Counts such as 0 or -1 keep the plain key.
    if (count == 1 && HasKey(one)) return one;
    return std::string(key);
}

std::size_t I18NString::RegisteredCount() { return StoryTexts().registered.size(); }

}  // namespace Taleweave::Player::UI
