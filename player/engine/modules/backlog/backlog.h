#pragma once
// Backlog: the record of the dialogue lines shown so far in the episode, which the reader can
// scroll back through. An engine module that turns every Text command of a batch into one line
// ("speaker: text", or the text alone) when the timeline reaches it. Lines of finished batches
// are committed and stored per language and episode in the user-data archive; the lines of the
// batch being played stay pending until the next batch is prepared.
//
// The app flow owns the episode's Backlog: it registers it with the engine (replace true,
// order 0), loads it under the episode's key (BacklogStorageKey), saves it at progress points
// and clears it when progress is reset. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/user_data_archive.h"
#include "player/engine/engine.h"

namespace Taleweave::Player {

namespace Commands::UI {
class Text;
}

class Backlog final : public Engine::IModule {
public:
    // Width of the Japanese lines; wrapping applies only while it is above 0.
    static constexpr std::int32_t kWrapCharsPerLine = 18;

    // Stored in `archive` (none: kept in memory only).
    explicit Backlog(Common::UserDataArchive archive = {});
    ~Backlog() override;
    Backlog(const Backlog&) = delete;
    Backlog& operator=(const Backlog&) = delete;

    // Set by the owner right after creation: lines are stored as plain text in Japanese lines.
    bool japaneseWrap = false;

    // Forgets the committed lines and reads those stored under `key` (pending lines stay).
    void Load(std::string key);
    // Stores the committed lines under the key given to Load; a failure keeps them in memory.
    void Save();
    void Clear();
    // The committed lines followed by the pending ones.
    std::string GetText() const;

    // Engine::IModule
    void SetEnabled(bool enabled) override;
    void PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) override;
    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) override;
    void BeginBatch(Animator& animator, const Engine::CommandList& commands, IResourceSource& resources) override;
    void UpdateModule(Animator& animator, float deltaTime) override;

private:
    // What Apply picks by the command's class.
    void ScheduleText(const std::shared_ptr<Commands::UI::Text>& text, Animator& animator);
    void Record(const Commands::UI::Text& text);

    std::string committed_;
    std::string pending_;
    std::optional<std::string> lastText_;
    std::string storageKey_;
    Common::UserDataArchive archive_;
    // Timeline events outlive the module when it is replaced; they check this first.
    std::shared_ptr<Backlog*> self_;
};

}  // namespace Taleweave::Player
