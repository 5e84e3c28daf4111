#include "player/ui/modals/menu_modal_ui.h"

#include "player/ui/i18n_string.h"
#include "player/ui/modals/composite_format.h"

namespace Taleweave::Player::UI {

using Platform::ReferenceMap;

namespace {

template <class... Args>
struct CallerAnswer {
    std::function<void(Args...)> callback;
};

// Hands the answer on unchanged.
template <class... Args>
void Deliver(CallerAnswer<Args...>& r, Args... answer) {
    if (r.callback) r.callback(answer...);
}

// The advertisement's record owns the picture: released once the answer has been handed on,
// or when the modal leaves the stack without one.
struct AdAnswer {
    std::function<void(bool)> callback;
    std::shared_ptr<Platform::Texture> texture;
    AdAnswer(std::function<void(bool)> c, std::shared_ptr<Platform::Texture> t)
        : callback(std::move(c)), texture(std::move(t)) {}
    AdAnswer(const AdAnswer&) = delete;
    AdAnswer& operator=(const AdAnswer&) = delete;
    ~AdAnswer() {
        if (texture && !texture->IsDestroyed()) texture->Destroy();
    }
};

}  // namespace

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

void MenuModalUI::ShowList(const std::string& message, std::vector<std::string> options, TextAnswer onResult) {
    using Record = CallerAnswer<std::optional<std::string>>;
    ModalList* view = _list.Get();
    OpenAnswered<Record, std::optional<std::string>>(
        std::make_shared<Record>(Record{std::move(onResult)}),
        [&](std::shared_ptr<void> owned, TextAnswer answer) {
            return std::make_shared<Detail::OwningEntry<ModalListEntry>>(std::move(owned), view, message,
                                                                         std::move(options), true, std::move(answer));
        },
        &Deliver<std::optional<std::string>>);
}

void MenuModalUI::ShowNameInput(const std::string& message, const std::string& value, int maxLength, bool allowClose,
                                TextAnswer onResult) {
    using Record = CallerAnswer<std::optional<std::string>>;
    ModalInput* view = _input.Get();
    OpenAnswered<Record, std::optional<std::string>>(
        std::make_shared<Record>(Record{std::move(onResult)}),
        [&](std::shared_ptr<void> owned, TextAnswer answer) {
            return std::make_shared<Detail::OwningEntry<ModalInputEntry>>(std::move(owned), view, message, value,
                                                                          maxLength, allowClose, std::move(answer));
        },
        &Deliver<std::optional<std::string>>);
}

void MenuModalUI::ShowConfirm(const std::string& caption, const std::string& text, std::function<void(bool)> onResult) {
    using Record = CallerAnswer<bool>;
    ModalConfirm* view = _confirm.Get();
    OpenAnswered<Record, bool>(
        std::make_shared<Record>(Record{std::move(onResult)}),
        [&](std::shared_ptr<void> owned, std::function<void(bool)> answer) {
            return std::make_shared<Detail::OwningEntry<ModalConfirmEntry>>(std::move(owned), view, caption, text,
                                                                            std::move(answer));
        },
        &Deliver<bool>);
}

std::string MenuModalUI::BonusText(int rubies, const char* singularKey, const char* pluralKey) {
    if (rubies == 1) return I18NString::Translate(singularKey);
    return FormatComposite(I18NString::Translate(pluralKey), {FormatArgument(static_cast<std::int64_t>(rubies))});
}

void MenuModalUI::ShowBonus(int rubies, const char* captionKey, const char* singularKey, const char* pluralKey,
                            std::function<void()> onOK) {
    using Record = CallerAnswer<>;
    ModalPrize* view = _prizeRuby.Get();
    const std::string caption = I18NString::Translate(captionKey);
    const std::string text = BonusText(rubies, singularKey, pluralKey);
    OpenAnswered<Record>(
        std::make_shared<Record>(Record{std::move(onOK)}),
        [&](std::shared_ptr<void> owned, std::function<void()> answer) {
            return std::make_shared<Detail::OwningEntry<ModalPrizeEntry>>(std::move(owned), view, caption, text,
                                                                          std::move(answer));
        },
        &Deliver<>);
}

void MenuModalUI::ShowLoginBonus(int rubies, std::function<void()> onOK) {
    ShowBonus(rubies, "LOGIN_BONUS_TITLE", "LOGIN_BONUS_RUBY_MESSAGE", "LOGIN_BONUS_RUBIES_MESSAGE", std::move(onOK));
}

void MenuModalUI::ShowEpisodeBonus(int rubies, std::function<void()> onOK) {
    ShowBonus(rubies, "CHAPTER_COMPLETE_BONUS_TITLE", "CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE",
              "CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", std::move(onOK));
}

void MenuModalUI::ShowShortage(ModalNotEnoughRuby* view, const std::string& message, std::function<void(bool)> onResult) {
    using Record = CallerAnswer<bool>;
    OpenAnswered<Record, bool>(
        std::make_shared<Record>(Record{std::move(onResult)}),
        [&](std::shared_ptr<void> owned, std::function<void(bool)> answer) {
            return std::make_shared<Detail::OwningEntry<ModalNotEnoughRubyEntry>>(std::move(owned), view, message,
                                                                                  std::move(answer));
        },
        &Deliver<bool>);
}

void MenuModalUI::ShowNotEnoughRuby(const std::optional<std::string>& message, std::function<void(bool)> onResult) {
    ShowShortage(_notEnoughRuby.Get(), message ? *message : I18NString::Translate("MS_NOT_ENOUGH_RUBY"),
                 std::move(onResult));
}

void MenuModalUI::ShowNotEnoughTicket(const std::optional<std::string>& message, std::function<void(bool)> onResult) {
    ShowShortage(_notEnoughTicket.Get(), message ? *message : I18NString::Translate("GET_TICKET_NOW"),
                 std::move(onResult));
}

void MenuModalUI::ShowReview(std::function<void(int)> onOK) {
    using Record = CallerAnswer<int>;
    ModalReview* view = _review.Get();
    OpenAnswered<Record, int>(
        std::make_shared<Record>(Record{std::move(onOK)}),
        [&](std::shared_ptr<void> owned, std::function<void(int)> answer) {
            return std::make_shared<Detail::OwningEntry<ModalReviewEntry>>(std::move(owned), view, std::move(answer));
        },
        &Deliver<int>);
}

void MenuModalUI::ShowAd(std::shared_ptr<Platform::Texture> texture, std::function<void(bool)> onResult) {
    if (!texture || texture->IsDestroyed()) {
        if (onResult) onResult(false);
        return;
    }
    ModalAd* view = _ad.Get();
    auto record = std::make_shared<AdAnswer>(std::move(onResult), texture);
    OpenAnswered<AdAnswer, bool>(
        std::move(record),
        [&](std::shared_ptr<void> owned, std::function<void(bool)> answer) {
            return std::make_shared<Detail::OwningEntry<ModalAdEntry>>(std::move(owned), view, texture,
                                                                       std::move(answer));
        },
        [](AdAnswer& r, bool ok) {
            if (r.callback) r.callback(ok);
            if (r.texture && !r.texture->IsDestroyed()) r.texture->Destroy();
            r.callback = nullptr;
        });
}

void LoadingModalUI::RemapReferences(const ReferenceMap& map) {
    ModalUI::RemapReferences(map);
    map.Remap(_list);
}

void LoadingModalUI::ShowList(const std::string& message, std::vector<std::string> options, TextAnswer onResult) {
    using Record = CallerAnswer<std::optional<std::string>>;
    ModalList* view = _list.Get();
    OpenAnswered<Record, std::optional<std::string>>(
        std::make_shared<Record>(Record{std::move(onResult)}),
        [&](std::shared_ptr<void> owned, TextAnswer answer) {
            return std::make_shared<Detail::OwningEntry<ModalListEntry>>(std::move(owned), view, message,
                                                                         std::move(options), false, std::move(answer));
        },
        &Deliver<std::optional<std::string>>);
}

}  // namespace Taleweave::Player::UI
