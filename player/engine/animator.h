#pragma once
// Animator: the timeline of one prepared batch of story commands: one-shot events and lerps
// keyed by command id, in sections, advanced once per frame. Time inside is counted in ticks
// of 0.001 s (seconds x 999.99994f, truncated toward zero, in single precision).
//
// Callbacks may re-enter: an event may Jump, Clear or schedule on the Animator that runs it.
// A pass keeps the section it plays alive and visits the entries that section held when the
// pass began; entries added during a pass are first visited by the next pass. A Clear from a
// callback ends the running pass or jump at once: nothing more of the cleared timeline runs
// and the cleared state is kept. Hold an Animator by std::shared_ptr when its own callbacks may
// drop the last other reference to it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/engine/commands/easing.h"

namespace Taleweave::Player {

class Animator : public std::enable_shared_from_this<Animator> {
public:
    using Callback = std::function<void(float)>;
    // Answers the condition of a conditional event when it fires (the engine makes its
    // timelines with one; a timeline made without one skips conditional events).
    using ConditionEvaluator = std::function<bool(const std::string& condition)>;
    // Asked before a jump that was asked for while another ran is made, with its command id
    // and how many such jumps the first jump has made after it already (0 for the first);
    // false drops it, and the jumping ends there.
    using QueuedJumpCheck = std::function<bool(const std::string& commandID, std::size_t made)>;

    // Seconds to ticks: seconds x 999.99994f in float, truncated toward zero; NaN gives 0 and
    // values beyond the 32-bit range give its nearest limit.
    static std::int32_t SecondsToTicks(float seconds);
    static float TicksToSeconds(std::int32_t ticks) { return static_cast<float>(ticks) * 0.001f; }

    // One entry: fires once when a pass's window (from, to] holds its start.
    class Event {
    public:
        Event(std::optional<std::string> id, std::int32_t startTime, Callback callback)
            : id(std::move(id)), startTime(startTime), callback(std::move(callback)) {}
        virtual ~Event() = default;
        Event(const Event&) = delete;
        Event& operator=(const Event&) = delete;

        // Runs the entry for the window (fromTick, toTick]; a throwing or missing callback is
        // ignored.
        virtual void Tick(std::int32_t fromTick, std::int32_t toTick);
        virtual bool IsLerp() const { return false; }

        const std::optional<std::string> id;  // the scheduling command's id; none for no id
        const std::int32_t startTime;         // ticks
        const Callback callback;
    };

    // A value running from 0 to 1 between startTime and endTime.
    class Lerp final : public Event {
    public:
        Lerp(std::optional<std::string> id, std::int32_t startTime, std::int32_t endTime, float progressPerTick,
             std::int32_t order, Callback callback)
            : Event(std::move(id), startTime, std::move(callback)),
              endTime(endTime),
              progressPerTick(progressPerTick),
              order(order) {}
        void Tick(std::int32_t fromTick, std::int32_t toTick) override;
        bool IsLerp() const override { return true; }

        const std::int32_t endTime;   // ticks
        const float progressPerTick;  // 0.001 / duration in seconds
        const std::int32_t order;     // 1 or more: applied once more at the end of a pass
    };

    struct Section {
        std::vector<std::unique_ptr<Event>> events;  // by startTime; ties in scheduling order
        std::int32_t startTime = 0;                  // ticks
        std::int32_t endTime = 0;                    // ticks; only grows
    };

    explicit Animator(ConditionEvaluator conditions = nullptr);
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // Back to the initial state: one empty section, position 0, no span, initial pass pending.
    void Clear();

    // Schedules a one-shot event in the last section. One timed before the start of the first
    // section is dropped; one timed before the start of a later section fires at that start.
    void AddEvent(std::optional<std::string> id, float startTime, Callback onEvent);
    // The same; a non-empty condition is evaluated (by the timeline's evaluator) when the event
    // fires, and a false answer, or no evaluator, skips the call.
    void AddEvent(std::optional<std::string> id, std::string_view condition, float startTime, Callback onEvent);
    // Schedules a lerp in the last section; one shorter than a tick becomes an event that
    // calls onLerp(1).
    void AddLerp(std::optional<std::string> id, float startTime, float duration, Callback onLerp,
                 std::int32_t order = 0);
    // The same with onLerp receiving the eased progress.
    void AddLerp(std::optional<std::string> id, float startTime, float duration, Easing easing, Callback onLerp,
                 std::int32_t order = 0);
    // Opens a new section starting at the last section's end.
    void BeginSection();

    // Advances the current section by one frame.
    void Tick(float deltaTime);
    // Moves to the first entry with this id (none: the start of the timeline); replays what
    // lies before it. A jump asked for while one runs is queued; the last request wins.
    void Jump(std::optional<std::string_view> commandID, bool isPlaying);
    // Installs the check of queued jumps (none: every one is made).
    void SetQueuedJumpCheck(QueuedJumpCheck check) { queuedJumpCheck_ = std::move(check); }
    // True when an entry of any section has exactly this id (none matches none).
    bool HasEvent(std::optional<std::string_view> id) const;
    // Bounds the position to [startTime, endTime] seconds, then seeks to the current position.
    void SetSpan(float startTime, float endTime, bool loop);
    // Plays the current section straight to its end; true when the position grew.
    bool Skip();

    float RemainingTime() const;
    float EndTime() const { return TicksToSeconds(EndTick()); }

    // Read-only state, for the engine and tests.
    std::int32_t Position() const { return position_; }
    std::size_t SectionIndex() const { return sectionIndex_; }
    std::size_t SectionCount() const { return sections_.size(); }
    const Section& SectionAt(std::size_t index) const { return *sections_.at(index); }
    bool InitialPass() const { return initialPass_; }

private:
    struct PassScratch {
        std::vector<Event*> entries;
        std::vector<Lerp*> lateLerps;
    };

    std::int32_t EndTick() const;
    std::int32_t Clamp(std::int64_t tick) const;
    void Insert(Section& section, std::unique_ptr<Event> entry);
    // A pass over the current section; false when the Animator was cleared during it.
    bool Advance(std::int32_t fromTick, std::int32_t toTick);
    void Seek(float time);
    void JumpImpl(std::optional<std::string> commandID, bool isPlaying);
    // One jump of JumpImpl; false when it ends the jumping (no entry has the id, or the
    // Animator was cleared during it).
    bool JumpOnce(const std::optional<std::string>& commandID, bool isPlaying);
    // Ticks the entries of `section` at list positions [0, count) for the window; false when
    // the Animator was cleared during it.
    bool TouchEntries(const std::shared_ptr<Section>& section, std::size_t count, std::int32_t fromTick,
                      std::int32_t toTick);
    PassScratch& AcquireScratch();

    // Shared with the conditional events, which may outlive the timeline.
    std::shared_ptr<const ConditionEvaluator> conditions_;
    std::vector<std::shared_ptr<Section>> sections_;
    std::size_t sectionIndex_ = 0;
    std::int32_t position_ = 0;
    std::int32_t spanStart_ = 0;
    std::int32_t spanLength_ = -1;
    bool loop_ = false;
    bool initialPass_ = true;
    bool jumping_ = false;
    std::optional<std::string> pendingJump_;
    QueuedJumpCheck queuedJumpCheck_;
    // Raised by Clear, so that a pass or jump running underneath notices it.
    std::uint64_t generation_ = 0;
    // One scratch area per nesting level of passes, reused so that a pass allocates nothing.
    std::vector<std::unique_ptr<PassScratch>> scratch_;
    std::size_t scratchDepth_ = 0;
};

}  // namespace Taleweave::Player
