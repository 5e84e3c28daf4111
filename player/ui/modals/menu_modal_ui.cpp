/*
 * Turns each request for a menu or loading modal into one entry on the host's stack. The Show
 * methods translate or pick the texts, then give OpenWithCallback the caller's callback, the panel
 * from the matching handle and the entry's remaining arguments. The two bonus calls share one path
 * and one panel, and differ only in their localization keys. ShowAd is the exception: it can
 * answer without opening anything, and it ties the picture's lifetime to the callback it passes
 * on.
 */
#include "player/ui/modals/menu_modal_ui.h"

#include "player/ui/i18n_string.h"
#include "player/ui/modals/composite_format.h"

namespace Taleweave::Player::UI {

using Platform::ReferenceMap;

// A copied host must point at its own copied panels, so a new panel handle has to be added here
// too; left out, the copy would keep referring to the original's panel.
void MenuModalUI::RemapReferences(const ReferenceMap& map) {
    ModalUI::RemapReferences(map);
    map.Remap(_list);
    map.Remap(_input);
    map.Remap(_prizeRuby);
    map.Remap(_notEnoughRuby);
    map.Remap(_notEnoughTicket);
    map.Remap(_review);
    map.Remap(_confirm);
    map.Remap(_ad);
}

void MenuModalUI::ShowList(const std::string& message, std::vector<std::string> options, TextAnswer onResult,
                           std::optional<std::string> selected) {
    // The bare true lets the reader leave the list without choosing; LoadingModalUI passes false
    // here.
    OpenWithCallback<ModalListEntry>(std::move(onResult), _list.Get(), message, std::move(options), true,
                                     std::move(selected));
}

void MenuModalUI::ShowNameInput(const std::string& message, const std::string& value, int maxLength, bool allowClose,
                                TextAnswer onResult) {
    OpenWithCallback<ModalInputEntry>(std::move(onResult), _input.Get(), message, value, maxLength, allowClose);
}

void MenuModalUI::ShowConfirm(const std::string& caption, const std::string& text, std::function<void(bool)> onResult) {
    OpenWithCallback<ModalConfirmEntry>(std::move(onResult), _confirm.Get(), caption, text);
}

std::string MenuModalUI::BonusText(int rubies, const char* singularKey, const char* pluralKey) {
    // This text is not run through FormatComposite, so a "{0}" in it would show literally.
    if (rubies == 1) return I18NString::Translate(singularKey);
    // Zero also lands here: 0 rubies fills "{0}" with 0, and 5 rubies with 5.
    return FormatComposite(I18NString::Translate(pluralKey), {FormatArgument(static_cast<std::int64_t>(rubies))});
}

void MenuModalUI::ShowBonus(int rubies, const char* captionKey, const char* singularKey, const char* pluralKey,
                            std::function<void()> onOK) {
    OpenWithCallback<ModalPrizeEntry>(std::move(onOK), _prizeRuby.Get(), I18NString::Translate(captionKey),
                                      BonusText(rubies, singularKey, pluralKey));
}

void MenuModalUI::ShowLoginBonus(int rubies, std::function<void()> onOK) {
    ShowBonus(rubies, "LOGIN_BONUS_TITLE", "LOGIN_BONUS_RUBY_MESSAGE", "LOGIN_BONUS_RUBIES_MESSAGE", std::move(onOK));
}

void MenuModalUI::ShowEpisodeBonus(int rubies, std::function<void()> onOK) {
    ShowBonus(rubies, "CHAPTER_COMPLETE_BONUS_TITLE", "CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE",
              "CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", std::move(onOK));
}

void MenuModalUI::ShowNotEnoughRuby(const std::optional<std::string>& message, std::function<void(bool)> onResult) {
    OpenWithCallback<ModalNotEnoughRubyEntry>(std::move(onResult),
                                              static_cast<ModalNotEnoughRuby*>(_notEnoughRuby.Get()),
                                              message ? *message : I18NString::Translate("MS_NOT_ENOUGH_RUBY"));
}

void MenuModalUI::ShowNotEnoughTicket(const std::optional<std::string>& message, std::function<void(bool)> onResult) {
    // The ticket panel is handled as a ModalNotEnoughRuby, so one entry type serves both
    // shortages; only the panel and the default text differ.
    OpenWithCallback<ModalNotEnoughRubyEntry>(std::move(onResult),
                                              static_cast<ModalNotEnoughRuby*>(_notEnoughTicket.Get()),
                                              message ? *message : I18NString::Translate("GET_TICKET_NOW"));
}

void MenuModalUI::ShowReview(std::function<void(int)> onOK) {
    OpenWithCallback<ModalReviewEntry>(std::move(onOK), _review.Get());
}

namespace {
// Destroys the advertisement's picture when the modal's answer data goes: after the answer
// has been handed on, or when the modal leaves the stack without one (CloseAll).
struct PictureRelease {
    std::shared_ptr<Platform::Texture> texture;
    explicit PictureRelease(std::shared_ptr<Platform::Texture> t) : texture(std::move(t)) {}
    PictureRelease(const PictureRelease&) = delete;
    PictureRelease& operator=(const PictureRelease&) = delete;
    ~PictureRelease() {
        // Destroy acts on the picture itself, whoever else still holds the pointer, so a caller
        // must not go on using it after the modal. The check covers a picture destroyed elsewhere
        // while the modal was up.
        if (texture && !texture->IsDestroyed()) texture->Destroy();
    }
};
}  // namespace

void MenuModalUI::ShowAd(std::shared_ptr<Platform::Texture> texture, std::function<void(bool)> onResult) {
    if (!texture || texture->IsDestroyed()) {
        // This answer comes before ShowAd returns, so the caller's state must be ready by then.
        if (onResult) onResult(false);
        return;
    }
    // Shared because std::function needs a copyable callable and PictureRelease is not: all copies
    // of the callback hold one release, and the last to go destroys the picture. The pointer is
    // copied here, since the entry below still needs it.
    auto release = std::make_shared<PictureRelease>(texture);
    std::function<void(bool)> answered = [onResult = std::move(onResult), release](bool ok) {
        // The wrapper is never empty, even when the caller's callback is, so the test for an empty
        // one has to be made here.
        if (onResult) onResult(ok);
    };
    OpenWithCallback<ModalAdEntry>(std::move(answered), _ad.Get(), std::move(texture));
}

void LoadingModalUI::RemapReferences(const ReferenceMap& map) {
    ModalUI::RemapReferences(map);
    map.Remap(_list);
}

void LoadingModalUI::ShowList(const std::string& message, std::vector<std::string> options, TextAnswer onResult) {
    OpenWithCallback<ModalListEntry>(std::move(onResult), _list.Get(), message, std::move(options), false,
                                     std::nullopt);
}

}  // namespace Taleweave::Player::UI
