/*
 * Walks a copy of the list once, putting in a Text and swapping in a WaitInput for each line it
 * meets. Two indexes carry the state: the entry being looked at and the start of its beat. An
 * insertion shifts the entries behind it, so both are then set anew together.
 */
#include "player/engine/command_filter.h"

#include "player/engine/commands/flow.h"
#include "player/engine/commands/ui.h"

namespace Taleweave::Player {

std::optional<CommandFilter::CommandList> CommandFilter::Expand(const std::optional<CommandList>& commands,
                                                                const OptionalId& nextID) {
    if (!commands) return std::nullopt;
    return Expand(*commands, nextID);
}

CommandFilter::CommandList CommandFilter::Expand(const CommandList& commands, const OptionalId& nextID) {
    CommandList list = commands;
    std::size_t start = 0;  // where the current beat begins
    std::size_t i = 0;
    while (i < list.size()) {
        Command* c = list[i].get();
        // The fixed record only decides the branch taken here; the list keeps its own pointer.
        if (auto* legacy = dynamic_cast<LegacyCommand*>(c)) c = &legacy->LegacyFix();
        if (c == nullptr || dynamic_cast<BlockingCommand*>(c) != nullptr) {
            if (c != nullptr) start = i + 1;
            ++i;
            continue;
        }
        auto* line = dynamic_cast<Commands::Content*>(c);
        if (line == nullptr) {
            ++i;
            continue;
        }
        auto text = std::make_shared<Commands::UI::Text>();
        text->speaker = line->speaker;
        text->text = line->text;
        text->disableTyping = false;
        // Read before the insertion shifts the list: with X at 0 and the line at 2 in one beat,
        // the Text starts at 0.
        text->startTime = list[start] ? list[start]->startTime : 0.0f;

        auto wait = std::make_shared<Commands::UI::WaitInput>();
        wait->id = line->id;
        wait->startTime = line->startTime;

        list.insert(list.begin() + static_cast<std::ptrdiff_t>(start), std::move(text));
        // The line is now at i + 1; what followed it at i + 2.
        if (i + 2 < list.size()) {
            // A null follower gives no id, not the fallback.
            wait->nextID = list[i + 2] ? OptionalId(list[i + 2]->id) : std::nullopt;
        } else {
            wait->nextID = nextID;
        }
        list[i + 1] = std::move(wait);
        // The new wait ends the beat, so the next one begins right after it.
        start = i + 2;
        i += 2;
    }
    return list;
}

}  // namespace Taleweave::Player
