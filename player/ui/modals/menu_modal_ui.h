#pragma once
// The modal hosts of the menu and of the loading screen. Every operation opens one modal on
// the host's stack; the reader's answer closes it first and then reaches the caller's
// callback, once (an empty callback is skipped). CloseAll answers nobody.
//
//   MenuModalUI          answer on OK / other button / back key
//   ShowList             the selected option or none / none / none
//   ShowNameInput        the text (possibly empty) / none / none, both only with allowClose
//   ShowConfirm          true / false / false
//   ShowLoginBonus,      the call / - / the call
//   ShowEpisodeBonus
//   ShowNotEnoughRuby,   true / - / false
//   ShowNotEnoughTicket
//   ShowReview           stars lit / 0 / 0
//   ShowAd               true / false / false; the picture is released once the modal has
//                        left the stack, after the answer (or by CloseAll, without one)
//   LoadingModalUI::ShowList: as the menu's, but it can only be left by choosing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/texture.h"
#include "player/ui/modals/modal_ui.h"
#include "player/ui/modals/modal_views.h"
#include "player/ui/modals/modal_widgets.h"

namespace Taleweave::Player::UI {

class MenuModalUI final : public Platform::Cloneable<MenuModalUI, ModalUI> {
public:
    // `selected`: the option the list opens on (none, or not an option: where it was last).
    void ShowList(const std::string& message, std::vector<std::string> options, TextAnswer onResult,
                  std::optional<std::string> selected = std::nullopt);
    void ShowNameInput(const std::string& message, const std::string& value, int maxLength, bool allowClose,
                       TextAnswer onResult);
    void ShowConfirm(const std::string& caption, const std::string& text, std::function<void(bool)> onResult);
    void ShowLoginBonus(int rubies, std::function<void()> onOK);
    void ShowEpisodeBonus(int rubies, std::function<void()> onOK);
    // No message: the texts of "MS_NOT_ENOUGH_RUBY" / "GET_TICKET_NOW"; a message given, even
    // an empty one, is shown as it is.
    void ShowNotEnoughRuby(const std::optional<std::string>& message, std::function<void(bool)> onResult);
    void ShowNotEnoughTicket(const std::optional<std::string>& message, std::function<void(bool)> onResult);
    void ShowReview(std::function<void(int)> onOK);
    // A missing or destroyed picture answers false at once and opens nothing.
    void ShowAd(std::shared_ptr<Platform::Texture> texture, std::function<void(bool)> onResult);

    // The caption and text of a bonus modal: the singular text for exactly one ruby, else the
    // plural one with the count for "{0}".
    static std::string BonusText(int rubies, const char* singularKey, const char* pluralKey);

    Platform::Handle<ModalList> _list;
    Platform::Handle<ModalInput> _input;
    Platform::Handle<ModalPrize> _prizeRuby;
    Platform::Handle<ModalNotEnoughRuby> _notEnoughRuby;
    Platform::Handle<ModalNotEnoughTicket> _notEnoughTicket;
    Platform::Handle<ModalReview> _review;
    Platform::Handle<ModalConfirm> _confirm;
    Platform::Handle<ModalAd> _ad;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;

private:
    void ShowBonus(int rubies, const char* captionKey, const char* singularKey, const char* pluralKey,
                   std::function<void()> onOK);
};

class LoadingModalUI final : public Platform::Cloneable<LoadingModalUI, ModalUI> {
public:
    void ShowList(const std::string& message, std::vector<std::string> options, TextAnswer onResult);

    Platform::Handle<ModalList> _list;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
};

}  // namespace Taleweave::Player::UI
