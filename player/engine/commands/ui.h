#pragma once
// The commands of the text box, answers and popups, carried out by the text-and-choice
// module.

#include <memory>
#include <optional>
#include <string>

#include "common/protected_value.h"
#include "player/engine/commands/command.h"

namespace Taleweave::Player::Commands::UI {

// Shows a line in the text box.
class Text final : public Command {
public:
    std::string speaker;
    std::string text;
    bool disableTyping = false;
};

// Hides the text box.
class HideText final : public Command {};

// Waits for the reader's tap, then goes to nextID.
class WaitInput final : public BlockingCommand {
public:
    OptionalId nextID;
};

// An answer offered to the reader (shown when its condition holds). Its text and purchase id
// are kept in protected holders; setting one puts a new holder in place, so a copy of the
// command never sees the other's later changes.
class Choice : public BlockingCommand {
public:
    std::string condition;
    OptionalId nextID;

    // Reading one that was never set gives none.
    std::optional<std::string> Text() const { return Read(text_); }
    void SetText(std::optional<std::string> value) { text_ = Common::MakeProtected(std::move(value)); }
    std::optional<std::string> PurchaseId() const { return Read(purchaseID_); }
    void SetPurchaseID(std::optional<std::string> value) { purchaseID_ = Common::MakeProtected(std::move(value)); }

private:
    static std::optional<std::string> Read(const std::shared_ptr<Common::ProtectedString>& held) {
        return held ? held->Get() : std::nullopt;
    }

    std::shared_ptr<Common::ProtectedString> text_;
    std::shared_ptr<Common::ProtectedString> purchaseID_;
};

// An answer that is bought.
class PremiumChoice final : public Choice {};

class Popup final : public BlockingCommand {
public:
    std::string title;
    std::string text;
};

class PopupYesNo final : public BlockingCommand {
public:
    std::string title;
    std::string text;
    OptionalId nextYesID;
    OptionalId nextNoID;
};

class ChapterEnd final : public BlockingCommand {};

class JumpToChapter final : public BlockingCommand {
public:
    std::string chapterId;
};

class EpisodeEnd final : public BlockingCommand {};

void Describe(Common::ClassBuilder<Text>& b);
void Describe(Common::ClassBuilder<HideText>& b);
void Describe(Common::ClassBuilder<WaitInput>& b);
void Describe(Common::ClassBuilder<Choice>& b);
void Describe(Common::ClassBuilder<PremiumChoice>& b);
void Describe(Common::ClassBuilder<Popup>& b);
void Describe(Common::ClassBuilder<PopupYesNo>& b);
void Describe(Common::ClassBuilder<ChapterEnd>& b);
void Describe(Common::ClassBuilder<JumpToChapter>& b);
void Describe(Common::ClassBuilder<EpisodeEnd>& b);

}  // namespace Taleweave::Player::Commands::UI
