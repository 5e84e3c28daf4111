/*
 * Collects the story's shown text as a log that can be saved. Text commands become timed animator
 * events, and each event adds a line to the pending text. PrepareResources moves pending text into
 * the committed text, while BeginBatch throws away whatever is still pending.
 */
#include "player/engine/modules/backlog/backlog.h"

#include <utility>

#include "common/user_data_archive.h"
#include "platform/core/type_dispatch.h"
#include "player/engine/commands/ui.h"
#include "player/engine/modules/richtext/japanese_line_breaker.h"
#include "player/engine/modules/richtext/rich_text.h"

namespace Taleweave::Player {

// The shared pointer to this serves as a life token: scheduled events hold it weakly and do
// nothing once the backlog is gone.
Backlog::Backlog(Common::UserDataArchive archive)
    : archive_(std::move(archive)), self_(std::make_shared<Backlog*>(this)) {}

Backlog::~Backlog() = default;

void Backlog::Load(std::string key) {
    storageKey_ = std::move(key);
    committed_.clear();
    // With nothing stored the log starts empty.
    if (auto stored = archive_.LoadString(storageKey_); stored && !stored->empty()) {
        committed_ += *stored;
    }
}

// Pending lines are left out until the next PrepareResources commits them.
void Backlog::Save() { (void)archive_.SaveString(storageKey_, committed_); }

void Backlog::Clear() {
    committed_.clear();
    pending_.clear();
}

std::string Backlog::GetText() const { return committed_ + pending_; }

void Backlog::SetEnabled(bool /*enabled*/) {}

void Backlog::PrepareResources(const Engine::CommandList& /*commands*/, IResourcePreloader& /*preloader*/) {
    committed_ += pending_;
    pending_.clear();
}

bool Backlog::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& /*resources*/) {
    using Table = Platform::TypeDispatch<Backlog, const std::shared_ptr<Command>&, Animator&>;
    static const Table kTable{Table::On<Commands::UI::Text, &Backlog::ScheduleText>()};
    kTable(*this, command, animator);
    return false;  // the backlog never takes a command away from the other modules
}

void Backlog::ScheduleText(const std::shared_ptr<Commands::UI::Text>& text, Animator& animator) {
    std::weak_ptr<Backlog*> self = self_;
    // The event holds the command itself, so the text lives until the event runs.
    animator.AddEvent(std::nullopt, text->startTime, [self, text](float) {
        if (auto alive = self.lock()) (*alive)->Record(*text);
    });
}

void Backlog::BeginBatch(Animator& /*animator*/, const Engine::CommandList& /*commands*/,
                         IResourceSource& /*resources*/) {
    // A batch begun again without a commit in between does not log its lines twice.
    pending_.clear();
}

void Backlog::UpdateModule(Animator& /*animator*/, float /*deltaTime*/) {}

void Backlog::Record(const Commands::UI::Text& text) {
    // Compares the raw text, before variables are substituted and without the speaker.
    if (text.disableTyping && lastText_ && text.text == *lastText_) return;
    lastText_ = text.text;
    const std::string speaker = Engine::SubstituteVariables(text.speaker);
    std::string line = Engine::SubstituteVariables(text.text);
    // Speaker "Ann" and text "Hi" give "Ann: Hi".
    if (!speaker.empty()) line = speaker + ": " + line;
    if (japaneseWrap && kWrapCharsPerLine > 0) {
        // The speaker prefix counts towards the line width.
        line = UI::JapaneseLineBreaker::BreakLines(RichText(line).PlainText(), kWrapCharsPerLine);
    }
    pending_ += line;
    pending_ += '\n';
}

}  // namespace Taleweave::Player
