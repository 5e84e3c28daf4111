/*
 * Runs a timeline of timed callbacks, split into sections, on an integer tick clock. Entries are
 * added to the last section and kept sorted by start time. Tick, Seek, SetSpan and Skip move the
 * position inside the current section through Advance, which calls the entries that fall in the
 * window passed over; Jump moves between sections and replays entries through TouchEntries.
 * Callbacks may call back into the animator, so passes work on a copied entry list, hold their
 * section alive, and stop when generation_ shows that Clear has run.
 */
#include "player/engine/animator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/log.h"

namespace Taleweave::Player {
namespace {

constexpr std::int64_t kMinTick = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxTick = std::numeric_limits<std::int32_t>::max();

// Sums of two ticks are formed in 64 bits and brought back through here, so a far-off time sticks
// at the limit instead of wrapping to a negative one.
std::int32_t Saturate(std::int64_t value) { return static_cast<std::int32_t>(std::clamp(value, kMinTick, kMaxTick)); }

// Runs one callback; whatever it throws, and a missing callback, is ignored.
void Invoke(const Animator::Callback& callback, float value) {
    // An empty callback is a normal case: a conditional event added without an evaluator is stored
    // with none.
    if (!callback) return;
    try {
        callback(value);
    } catch (...) {
        // A failing entry must not stop the pass.
        Platform::ProcessLog().Debug("Animator: a timeline callback failed (" + Platform::CurrentExceptionText() +
                                     "); the pass goes on with the next entry");
    }
}

// A jump's target for a log line: the command id quoted, or the start of the timeline.
std::string JumpTarget(const std::optional<std::string>& commandID) {
    return commandID ? "\"" + *commandID + "\"" : std::string("the start of the timeline");
}

float Clamp01(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

}  // namespace

std::int32_t Animator::SecondsToTicks(float seconds) {
    // The factor lies just below 1000 and the cast truncates, so whole seconds land one tick
    // short: 1.0 gives 999 and 0.5 gives 499.
    const float ticks = seconds * 999.99994f;
    if (std::isnan(ticks)) return 0;
    // The limits are tested before the cast because converting a float outside the int32 range is
    // undefined. Infinities end up at the limits as well.
    if (ticks >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (ticks <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(ticks);  // truncates toward zero
}

// The window excludes fromTick and includes toTick, so consecutive passes call an event once. A
// pass from -1 is what lets an event at tick 0 fire. The callback receives how late it is in
// seconds: an event at 500 in a pass from 490 to 516 gets 0.016.
void Animator::Event::Tick(std::int32_t fromTick, std::int32_t toTick) {
    if (fromTick < startTime && startTime <= toTick) {
        const std::int64_t late = static_cast<std::int64_t>(toTick) - startTime;
        Invoke(callback, static_cast<float>(late) * 0.001f);
    }
}

// Runs in each pass whose window touches the lerp, both ends included, with the progress at
// toTick. For a lerp from 100 to 300 with 0.005 per tick, a pass from 90 to 150 gives 0.25, and
// one from 290 to 320 computes 1.1 and is clamped to 1.
void Animator::Lerp::Tick(std::int32_t fromTick, std::int32_t toTick) {
    if (startTime <= toTick && endTime >= fromTick) {
        const std::int64_t elapsed = static_cast<std::int64_t>(toTick) - startTime;
        Invoke(callback, Clamp01(static_cast<float>(elapsed) * progressPerTick));
    }
}

// There is at least one section from here on, and Clear keeps it so; sections_.back() and
// sections_[0] rely on it. The evaluator is shared because each conditional event's callback holds
// a reference to it.
Animator::Animator(ConditionEvaluator conditions)
    : conditions_(conditions ? std::make_shared<const ConditionEvaluator>(std::move(conditions)) : nullptr) {
    sections_.push_back(std::make_shared<Section>());
}

Animator::~Animator() = default;

void Animator::Clear() {
    sections_.clear();
    sections_.push_back(std::make_shared<Section>());
    sectionIndex_ = 0;
    position_ = 0;
    spanStart_ = 0;
    spanLength_ = -1;
    loop_ = false;
    initialPass_ = true;
    jumping_ = false;
    pendingJump_.reset();
    // Tells a pass that is still running further up the call stack that its timeline is gone.
    // Advance and TouchEntries compare this number after each callback and return false without
    // writing any state.
    ++generation_;
}

// upper_bound places an entry after those with the same start time, so equal times run in the
// order they were added. Entries are held by pointer and don't move when the vector grows, which
// keeps the lists of a running pass valid; an entry added during that pass isn't part of it.
void Animator::Insert(Section& section, std::unique_ptr<Event> entry) {
    const std::int32_t t = entry->startTime;
    auto at = std::upper_bound(section.events.begin(), section.events.end(), t,
                               [](std::int32_t time, const std::unique_ptr<Event>& e) { return time < e->startTime; });
    section.events.insert(at, std::move(entry));
}

void Animator::AddEvent(std::optional<std::string> id, float startTime, Callback onEvent) {
    Section& last = *sections_.back();
    std::int32_t t = SecondsToTicks(startTime);
    if (t < last.startTime) {
        // Nothing lies before the timeline's start. A later section starts where the longest
        // entry before its break ends, so a command of the next beat timed while that entry
        // still ran is due as soon as its section is entered; dropping it would leave a wait
        // or a popup whose target no jump can find.
        if (sections_.size() == 1) return;
        // With a section starting at 2000, an event timed at tick 1500 is stored at 2000.
        t = last.startTime;
    }
    last.endTime = std::max(last.endTime, t);
    Insert(last, std::make_unique<Event>(std::move(id), t, std::move(onEvent)));
}

void Animator::AddEvent(std::optional<std::string> id, std::string_view condition, float startTime, Callback onEvent) {
    if (condition.empty()) {
        AddEvent(std::move(id), startTime, std::move(onEvent));
        return;
    }
    // The condition is evaluated each time the event fires, not when it is added. The event
    // without a callback can still be found by HasEvent and by a jump.
    if (!conditions_) return AddEvent(std::move(id), startTime, nullptr);  // never true: kept only for its id
    AddEvent(std::move(id), startTime,
             [evaluate = conditions_, condition = std::string(condition), onEvent = std::move(onEvent)](float late) {
                 if ((*evaluate)(condition)) onEvent(late);
             });
}

void Animator::AddLerp(std::optional<std::string> id, float startTime, float duration, Callback onLerp,
                       std::int32_t order) {
    const std::int32_t d = SecondsToTicks(duration);
    // A duration under one tick has no range to interpolate over, so it becomes an event. The
    // wrapper passes 1 in place of the lateness an event normally gets, and the order is dropped.
    if (d < 1) {
        AddEvent(std::move(id), startTime, [onLerp = std::move(onLerp)](float) { onLerp(1.0f); });
        return;
    }
    Section& last = *sections_.back();
    const std::int32_t t = SecondsToTicks(startTime);
    const std::int32_t end = Saturate(static_cast<std::int64_t>(t) + d);
    // The section lasts at least until the lerp ends, not just until it starts, and a section
    // begun later starts from that end.
    last.endTime = std::max(last.endTime, end);
    Insert(last, std::make_unique<Lerp>(std::move(id), t, end, 0.001f / duration, order, std::move(onLerp)));
}

void Animator::AddLerp(std::optional<std::string> id, float startTime, float duration, Easing easing, Callback onLerp,
                       std::int32_t order) {
    AddLerp(std::move(id), startTime, duration, WrapEasing(easing, std::move(onLerp)), order);
}

void Animator::BeginSection() {
    auto section = std::make_shared<Section>();
    // The start is fixed from the entries added so far. Later additions go to the new section, so
    // the previous one's end no longer changes through them.
    section->startTime = sections_.back()->endTime;
    sections_.push_back(std::move(section));
}

std::int32_t Animator::EndTick() const {
    // A span, once set, replaces the section's own end; a negative length means that there is
    // none. A start of 500 and a length of 300 end at 800.
    if (spanLength_ >= 0) return Saturate(static_cast<std::int64_t>(spanStart_) + spanLength_);
    return sections_[sectionIndex_]->endTime;
}

std::int32_t Animator::Clamp(std::int64_t tick) const {
    if (tick < spanStart_) return spanStart_;
    return static_cast<std::int32_t>(std::min<std::int64_t>(tick, EndTick()));
}

// A callback can start another pass inside the current one, so each nesting depth has its own
// lists, reused by later passes at that depth. They are held by pointer so that growing scratch_
// leaves the outer pass's reference valid. The caller must pair this with a ScratchLevel.
Animator::PassScratch& Animator::AcquireScratch() {
    if (scratchDepth_ == scratch_.size()) scratch_.push_back(std::make_unique<PassScratch>());
    return *scratch_[scratchDepth_++];
}

namespace {
// Keeps the scratch level taken for a pass until the pass returns, also on an exception.
class ScratchLevel {
public:
    explicit ScratchLevel(std::size_t& depth) : depth_(depth) {}
    ~ScratchLevel() { --depth_; }
    ScratchLevel(const ScratchLevel&) = delete;
    ScratchLevel& operator=(const ScratchLevel&) = delete;

private:
    std::size_t& depth_;
};
}  // namespace

// Runs the current section's entries over the window, then moves position_ to toTick. Returns
// false if a callback cleared the timeline; position_ then keeps what Clear and anything after it
// set.
bool Animator::Advance(std::int32_t fromTick, std::int32_t toTick) {
    const std::uint64_t generation = generation_;
    const std::shared_ptr<Section> section = sections_[sectionIndex_];  // alive for the whole pass
    PassScratch& scratch = AcquireScratch();
    ScratchLevel level(scratchDepth_);
    scratch.entries.clear();
    // Iterating over a copy lets callbacks add entries to this very section without invalidating
    // the loop.
    for (const auto& entry : section->events) scratch.entries.push_back(entry.get());
    scratch.lateLerps.clear();

    for (Event* entry : scratch.entries) {
        entry->Tick(fromTick, toTick);
        if (generation_ != generation) return false;
        if (entry->IsLerp()) {
            auto* lerp = static_cast<Lerp*>(entry);
            // Lerps of order 1 and up run in the main loop like the others and then a second time,
            // sorted by order, so the highest order has the last word on a value several lerps
            // write. With orders 2, 1, 2 the second round runs 1 and then the two 2s in list
            // order.
            if (lerp->order >= 1) scratch.lateLerps.push_back(lerp);
        }
    }
    if (!scratch.lateLerps.empty()) {
        // Insertion sort: stable (equal orders keep list order) and allocation-free.
        auto& late = scratch.lateLerps;
        for (std::size_t i = 1; i < late.size(); ++i) {
            Lerp* moving = late[i];
            std::size_t j = i;
            while (j > 0 && late[j - 1]->order > moving->order) {
                late[j] = late[j - 1];
                --j;
            }
            late[j] = moving;
        }
        for (Lerp* lerp : late) {
            // The window is the single tick toTick, so a lerp that ended earlier in this pass
            // isn't repeated.
            lerp->Tick(toTick, toTick);
            if (generation_ != generation) return false;
        }
        late.clear();
    }
    position_ = toTick;
    return true;
}

// Runs the first count entries of a given section over a window. Unlike Advance it leaves
// position_ alone and has no second round by order; JumpOnce sets the position itself.
bool Animator::TouchEntries(const std::shared_ptr<Section>& section, std::size_t count, std::int32_t fromTick,
                            std::int32_t toTick) {
    const std::uint64_t generation = generation_;
    PassScratch& scratch = AcquireScratch();
    ScratchLevel level(scratchDepth_);
    scratch.entries.clear();
    count = std::min(count, section->events.size());
    for (std::size_t i = 0; i < count; ++i) scratch.entries.push_back(section->events[i].get());
    for (Event* entry : scratch.entries) {
        entry->Tick(fromTick, toTick);
        if (generation_ != generation) return false;
    }
    return true;
}

void Animator::Tick(float deltaTime) {
    // A callback may release the last outside owner of the animator; this reference keeps it alive
    // until the method returns.
    const auto keepAlive = weak_from_this().lock();
    const std::int32_t delta = SecondsToTicks(deltaTime);
    const std::int64_t target = static_cast<std::int64_t>(position_) + delta;
    const std::int32_t e = EndTick();

    if (initialPass_) {
        // The first pass starts at -1 so that entries at tick 0 are included. The flag is dropped
        // only if the pass completed, because a Clear inside it has just set the flag for the new
        // timeline.
        if (Advance(-1, Clamp(target))) initialPass_ = false;
        return;
    }
    if (target <= e) {
        Advance(position_, Saturate(target));
        return;
    }
    if (loop_) {
        const std::int64_t length = static_cast<std::int64_t>(e) - spanStart_;
        // Wraps into the span and replays from -1, so entries up to the new position run again.
        // With a start of 1000, an end of 1500 and a target of 1620, the position becomes 1000 +
        // 620 % 500 = 1120. The length check also prevents a modulo by zero for an empty span.
        if (length >= 1) {
            Advance(-1, Saturate(spanStart_ + (target - spanStart_) % length));
        } else if (position_ != spanStart_) {
            Advance(-1, spanStart_);
        }
        return;
    }
    // Without looping the position rests at the end, and further ticks call nothing. Tick doesn't
    // enter the next section; that takes a jump.
    if (position_ >= e) return;
    Advance(position_, e);
}

void Animator::Jump(std::optional<std::string_view> commandID, bool isPlaying) {
    const auto keepAlive = weak_from_this().lock();
    std::optional<std::string> id;
    // The id is copied because the view may point into text that a callback destroys during the
    // jump.
    if (commandID) id.emplace(*commandID);
    JumpImpl(std::move(id), isPlaying);
}

void Animator::JumpImpl(std::optional<std::string> commandID, bool isPlaying) {
    if (jumping_) {
        // A callback of the running jump asked for another. One request is held at a time, so a
        // later one replaces an earlier one.
        pendingJump_ = std::move(commandID);
        return;
    }
    // The jumps asked for while one runs follow it one after another, each with this jump's
    // isPlaying, in a loop rather than nested, however many there are.
    for (std::size_t made = 0;; ++made) {
        jumping_ = true;
        pendingJump_.reset();
        try {
            // False means the id was not found or a callback cleared the timeline. In both cases
            // jumping_ has already been reset, and after a Clear the jump state may belong to a
            // newer timeline, so it is left untouched.
            if (!JumpOnce(commandID, isPlaying)) return;
        } catch (...) {
            jumping_ = false;  // a queued jump does not run
            Platform::ProcessLog().Warning("Animator: the jump to " + JumpTarget(commandID) + " failed (" +
                                           Platform::CurrentExceptionText() +
                                           "); the timeline stays where it got to, and no jump asked for meanwhile is "
                                           "made");
            return;
        }
        std::optional<std::string> pending = std::move(pendingJump_);
        // A moved-from optional still counts as holding a value, so it has to be emptied
        // explicitly.
        pendingJump_.reset();
        jumping_ = false;
        // A request for the id just jumped to is dropped; otherwise an entry that jumps to itself
        // would repeat without end.
        if (!pending || pending == commandID) return;
        try {
            // The check can end a chain, such as two entries that keep jumping to each other. It
            // receives the number of queued jumps already made: 0 for the first, 1 for the second.
            if (queuedJumpCheck_ && !queuedJumpCheck_(*pending, made)) return;
        } catch (...) {
            Platform::ProcessLog().Warning("Animator: the check of the jump to " + JumpTarget(pending) +
                                           ", asked for during another, failed (" + Platform::CurrentExceptionText() +
                                           "); it is not made");
            return;
        }
        commandID = std::move(pending);
    }
}

bool Animator::JumpOnce(const std::optional<std::string>& commandID, bool isPlaying) {
    if (!commandID) {
        sectionIndex_ = 0;
        const std::shared_ptr<Section> first = sections_[0];
        const std::size_t count = isPlaying ? first->events.size() : std::min<std::size_t>(1, first->events.size());
        return TouchEntries(first, count, -1, 0);  // cleared: the jump is over
    }
    bool found = false;
    std::size_t targetSection = 0;
    std::size_t targetEntry = 0;
    std::int32_t targetTime = 0;
    for (std::size_t i = 0; i < sections_.size() && !found; ++i) {
        const auto& events = sections_[i]->events;
        for (std::size_t k = 0; k < events.size(); ++k) {
            // If an id occurs more than once, the first match wins, by section and then by
            // position in its list.
            if (events[k]->id && *events[k]->id == *commandID) {
                found = true;
                targetSection = i;
                targetEntry = k;
                targetTime = events[k]->startTime;
                break;
            }
        }
    }
    if (!found) {
        jumping_ = false;
        return false;
    }
    // While playing, a jump within the current section changes nothing; the running clock reaches
    // the entry by itself.
    if (targetSection == sectionIndex_ && isPlaying) return true;
    std::size_t firstToTouch = 0;
    // Going forward, the rest of the current section is run to its end and the sections after it
    // are replayed. Otherwise the replay starts again from the first section, so the effects of
    // all entries before the target are rebuilt in order.
    if (sectionIndex_ < targetSection) {
        const std::int32_t e = EndTick();
        if (initialPass_) {
            if (!Advance(-1, e)) return false;
            initialPass_ = false;
        } else if (position_ < e) {
            if (!Advance(position_, e)) return false;
        }
        firstToTouch = sectionIndex_ + 1;
    } else {
        sectionIndex_ = 0;
    }
    for (std::size_t i = firstToTouch; i <= targetSection && i < sections_.size(); ++i) {
        const std::shared_ptr<Section> section = sections_[i];
        // When not playing, the target section is replayed up to and including the target entry,
        // which leaves out later entries with the same start time.
        const std::size_t count = (i == targetSection && !isPlaying) ? targetEntry + 1 : section->events.size();
        // Starting one tick early includes entries at the section's very start. For a section at
        // 2000 and a target at 2500 the window runs from 1999 to 2500, and an event at 2100 is
        // told that it is 0.4 seconds late.
        if (!TouchEntries(section, count, section->startTime - 1, targetTime)) return false;
    }
    position_ = targetTime;
    sectionIndex_ = std::min(targetSection, sections_.size() - 1);
    return true;
}

// Passing no id asks whether there is an entry without one.
bool Animator::HasEvent(std::optional<std::string_view> id) const {
    for (const auto& section : sections_) {
        for (const auto& entry : section->events) {
            if (!entry->id.has_value() && !id.has_value()) return true;
            if (entry->id && id && *entry->id == *id) return true;
        }
    }
    return false;
}

void Animator::Seek(float time) {
    const std::int32_t p = Clamp(SecondsToTicks(time));
    // Set before the pass so that callbacks already see the new position. The pass starts at -1,
    // so events up to p fire again even if they have run before, and entries starting after p are
    // not called.
    position_ = p;
    Advance(-1, p);
}

void Animator::SetSpan(float startTime, float endTime, bool loop) {
    const auto keepAlive = weak_from_this().lock();
    spanStart_ = SecondsToTicks(startTime);
    // An end before the start gives an empty span; a negative length would mean no span at all.
    spanLength_ = std::max<std::int32_t>(0, SecondsToTicks(endTime - startTime));
    loop_ = loop;
    // Brings the current position inside the new span and runs the entries up to it.
    Seek(TicksToSeconds(position_));
}

bool Animator::Skip() {
    const auto keepAlive = weak_from_this().lock();
    const std::int32_t e = EndTick();
    const std::int32_t old = position_;
    if (initialPass_) {
        if (Advance(-1, e)) initialPass_ = false;
    } else if (e != old) {
        Advance(old, e);
    }
    // True only if the position moved forward, so skipping again at the end returns false.
    return old < position_;
}

float Animator::RemainingTime() const {
    const std::int32_t position = position_ < 1 ? 0 : position_;
    return std::fabs(TicksToSeconds(EndTick()) - TicksToSeconds(position));
}

}  // namespace Taleweave::Player
