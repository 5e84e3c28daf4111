/*
 * Plays transition commands through a SceneTransitions module on an Animator that each test ticks
 * by hand. Apply puts the events on the timeline, Tick runs them, and the tests then read which
 * overlay objects are active and what progress their materials hold. The fixture makes the module
 * with a mask loader and wraps its shader finder to record the names asked for. The resource
 * source used here finds nothing, so each Mask that is applied ends up on the Blend overlay.
 */
#include "player/engine/modules/transitions/scene_transitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/scene_transition.h"
#include "player/engine/modules/testing/story_world.h"
#include "player/engine/modules/transitions/transition_shaders.h"
#include "player/engine/story_context.h"
#include "player/engine/testing/every_command.h"

namespace Taleweave::Player::Testing {
namespace {

namespace ST = Commands::SceneTransition;

// Linear is the default easing, so the progress a test expects is simply the elapsed part of
// `time`.
template <class T>
std::shared_ptr<T> Transition(std::string id, float start, float time, Easing easing = Easing::Linear) {
    auto c = Cmd<T>(std::move(id), start);
    c->time = time;
    c->easing = easing;
    return c;
}

std::shared_ptr<ST::Shader> NamedShader(std::string id, float start, float time, std::string name) {
    auto c = Transition<ST::Shader>(std::move(id), start, time);
    c->name = std::move(name);
    return c;
}

std::shared_ptr<ST::Mask> MaskCmd(std::string id, float start, float time, std::string texture, float soft = 0.1f) {
    auto c = Transition<ST::Mask>(std::move(id), start, time);
    c->maskTexture = std::move(texture);
    c->soft = soft;
    return c;
}

// A batch whose resources hold nothing.
class NoResources final : public IResourceSource {
protected:
    // A null loader for every path means Apply finds no mask texture, which sends a Mask down the
    // blend route.
    AssetLoader* FetchLoader(const std::vector<std::string>&) override { return nullptr; }
};

// Records the keys requested.
class RecordingPreloader final : public IResourcePreloader {
public:
    std::vector<std::string> keys;

protected:
    // Keeps keys in request order, duplicates included. The factory is dropped, so no loader is
    // ever built through this preloader.
    void RequestLoader(const std::vector<std::string>& paths, LoaderFactory) override {
        keys.push_back(JoinKey(paths));
    }
    void SetLoaderRetention(std::type_index, std::int32_t) override {}
};

// Exists to satisfy the static_assert of MaskRequestThrough, which accepts only loaders of
// Texture2D. It completes at once and yields no texture.
class MaskLoader final : public TypedAssetLoader<Platform::Texture2D> {
public:
    void Load(const std::vector<std::string>&, std::function<void()> onComplete) override { onComplete(); }
    void Release() override {}
};

class SceneTransitionsTest : public StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        // With no scene the snapshots are black; these tests look at the timeline and the
        // overlays, not at pixels.
        transitions_ = &SceneTransitions::Create(*world_, nullptr, nullptr, 30,
                                                 SceneTransitions::MaskRequestThrough<MaskLoader>());
        // Records the name before passing it on to the registry, so lookups_ holds one entry for
        // each real search and none for a name served from the module's cache.
        transitions_->SetShaderFinder([this](std::string_view name) {
            lookups_.emplace_back(name);
            return Platform::Shader::Find(name);
        });
    }

    // The property id is asked of the overlay and not fixed here, since it depends on the shader:
    // library shaders call theirs "progress".
    static float Progress(const SceneTransitionOverlay* overlay) {
        return overlay->GetMaterial()->GetFloat(overlay->ProgressPropertyID());
    }
    static bool Shown(const SceneTransitionOverlay* overlay) { return overlay->GetObject().ActiveSelf(); }
    // The order Fade, Mask, Blend, Shader carries over to ShownOverlays, and tests that expect
    // several names at once rely on it.
    std::vector<SceneTransitionOverlay*> Overlays() const {
        return {transitions_->FadeTransition(), transitions_->MaskTransition(), transitions_->BlendTransition(),
                transitions_->ShaderTransition()};
    }
    // The overlays shown, by name.
    std::vector<std::string> ShownOverlays() const {
        std::vector<std::string> out;
        for (auto* overlay : Overlays()) {
            if (Shown(overlay)) out.push_back(overlay->GetObject().Name());
        }
        return out;
    }

    SceneTransitions* transitions_ = nullptr;
    std::vector<std::string> lookups_;
    NoResources none_;
};

TEST_F(SceneTransitionsTest, EveryTransitionIsAStartEventALerpUnderItsIdAndAnEndEvent) {
    struct Case {
        const char* what;
        std::shared_ptr<Command> command;
        const char* overlay;  // shown while it plays
        const char* shader;   // of the shader overlay, when it is the one
    };
    // Every command has the id "t", starts at 0.5 s and lasts 1 s, so one set of timeline checks
    // and ticks serves all the rows. The rows differ only in the overlay, and where it matters the
    // shader, that they must reach.
    const std::vector<Case> cases = {
        {"fade", Transition<ST::Fade>("t", 0.5f, 1.0f), "Fade", nullptr},
        {"blend", Transition<ST::Blend>("t", 0.5f, 1.0f), "Blend", nullptr},
        {"mask without its texture", MaskCmd("t", 0.5f, 1.0f, "masks/wipe"), "Blend", nullptr},
        {"page curl", Transition<ST::PageCurl>("t", 0.5f, 1.0f), "Shader", "GL-Transitions/InvertedPageCurl"},
        {"water drop", Transition<ST::WaterDrop>("t", 0.5f, 1.0f), "Shader", "GL-Transitions/WaterDrop"},
        {"zoom", Transition<ST::Zoom>("t", 0.5f, 1.0f), "Shader", "GL-Transitions/SimpleZoom"},
        {"named shader", NamedShader("t", 0.5f, 1.0f, "GL-Transitions/Directional"), "Shader",
         "GL-Transitions/Directional"},
        {"unknown shader", NamedShader("t", 0.5f, 1.0f, "Custom/Nothing"), "Blend", nullptr},
    };
    const std::int32_t start = Animator::SecondsToTicks(0.5f);
    const std::int32_t end = Animator::SecondsToTicks(1.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The module is shared by all the cases but each gets its own timeline starting at zero;
        // BeginBatch clears what the previous case left.
        auto animator = std::make_shared<Animator>();
        transitions_->BeginBatch(*animator, {}, none_);
        ASSERT_TRUE(transitions_->Apply(*animator, c.command, none_));
        // Held by reference so that the last check of the loop sees the section as it is after
        // playing, with nothing added or removed.
        const auto& events = animator->SectionAt(0).events;
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0]->id, std::nullopt);
        EXPECT_EQ(events[0]->startTime, start);
        EXPECT_FALSE(events[0]->IsLerp());
        // Only the lerp carries the command's id; the start and end events around it have none.
        EXPECT_EQ(events[1]->id, "t");
        ASSERT_TRUE(events[1]->IsLerp());
        EXPECT_EQ(events[1]->startTime, start);
        // The cast is valid only because the IsLerp assertion above has passed. The end is the
        // start tick plus the duration in ticks, the two converted separately.
        EXPECT_EQ(static_cast<const Animator::Lerp&>(*events[1]).endTime, start + Animator::SecondsToTicks(1.0f));
        EXPECT_EQ(events[2]->id, std::nullopt);
        EXPECT_EQ(events[2]->startTime, end);

        animator->Tick(0.25f);
        EXPECT_TRUE(ShownOverlays().empty());
        animator->Tick(0.5f);  // 0.75 s: a quarter of the way
        ASSERT_EQ(ShownOverlays(), std::vector<std::string>{c.overlay});
        // Create makes the module's object the parent of the overlays, so the expected one can be
        // found there by its name.
        SceneTransitionOverlay* shown =
            transitions_->GetObject().FindChild(c.overlay)->GetComponent<SceneTransitionOverlay>();
        EXPECT_NEAR(Progress(shown), 0.25f, 0.002f);
        if (c.shader != nullptr) {
            EXPECT_EQ(shown->GetShader()->Name(), c.shader);
            EXPECT_EQ(shown->ProgressPropertyID(), Platform::ShaderPropertyId("progress"));
        }
        // Now at 1.25 s: (1.25 - 0.5) / 1.0 gives 0.75.
        animator->Tick(0.5f);
        EXPECT_NEAR(Progress(shown), 0.75f, 0.002f);
        // At 1.75 s the end at 1.5 s has been passed. Progress must stop at 1 rather than run on
        // to 1.25, and the material keeps that value after the overlay is hidden.
        animator->Tick(0.5f);  // past the end
        EXPECT_TRUE(ShownOverlays().empty());
        EXPECT_FLOAT_EQ(Progress(shown), 1.0f);
        EXPECT_EQ(events.size(), 3u);
    }
}

TEST_F(SceneTransitionsTest, TimeZeroShowsAndHidesInOneStepWithProgressOne) {
    {
        const float time = 0.0f;
        auto animator = std::make_shared<Animator>();
        transitions_->BeginBatch(*animator, {}, none_);
        ASSERT_TRUE(transitions_->Apply(*animator, Transition<ST::Fade>("t", 0.2f, time), none_));
        const auto& events = animator->SectionAt(0).events;
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[1]->id, "t");
        EXPECT_FALSE(events[1]->IsLerp());  // a single step
        // Start, step and end share one tick, so only their order in the section makes the overlay
        // show first and hide last.
        for (const auto& e : events) EXPECT_EQ(e->startTime, Animator::SecondsToTicks(0.2f));

        // Watch the overlay through the frame: it is shown by the start and hidden by the end.
        std::vector<bool> seen;
        // Added after Apply at the same time as the transition, so it runs behind the transition's
        // three events. Had the end event not run yet, it would record true.
        animator->AddEvent(std::nullopt, 0.2f, [&](float) { seen.push_back(Shown(transitions_->FadeTransition())); });
        animator->Tick(0.1f);
        EXPECT_TRUE(seen.empty());
        // Goes from 0.1 s to 0.3 s, crossing 0.2 s within a single tick.
        animator->Tick(0.2f);
        EXPECT_EQ(seen, std::vector<bool>{false});  // after the end event, in the same frame
        EXPECT_FLOAT_EQ(Progress(transitions_->FadeTransition()), 1.0f);
    }
}

TEST_F(SceneTransitionsTest, EasingShapesTheProgressAndFadeSetsItsColour) {
    auto animator = std::make_shared<Animator>();
    auto fade = Transition<ST::Fade>("t", 0.0f, 1.0f, Easing::EaseInQuad);
    // Only red is set; the expected colour also pins the defaults of the other channels, green and
    // blue 0 and alpha 1.
    fade->r = 1.0f;
    ASSERT_TRUE(transitions_->Apply(*animator, fade, none_));
    animator->Tick(0.0f);
    animator->Tick(0.5f);
    const SceneTransitionOverlay* overlay = transitions_->FadeTransition();
    EXPECT_TRUE(Shown(overlay));
    // Halfway through, EaseInQuad gives 0.5 * 0.5 = 0.25, where a linear easing would give 0.5.
    EXPECT_NEAR(Progress(overlay), 0.25f, 0.002f);
    EXPECT_EQ(overlay->GetMaterial()->GetVector("_Color"), (Platform::Vector4{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(overlay->GetShader()->Name(), kFadeTransitionShader);
}

TEST_F(SceneTransitionsTest, AMissingMaskPlaysABlendDecidedWhenApplied) {
    auto animator = std::make_shared<Animator>();
    ASSERT_TRUE(transitions_->Apply(*animator, MaskCmd("m", 0.0f, 1.0f, "masks/none"), none_));
    // Counted before the first tick: a fallback chosen only at the start event would have to add
    // events while playing, and the later counts would differ.
    const std::size_t scheduled = animator->SectionAt(0).events.size();
    animator->Tick(0.0f);
    animator->Tick(0.5f);
    EXPECT_EQ(ShownOverlays(), std::vector<std::string>{"Blend"});
    EXPECT_NEAR(Progress(transitions_->BlendTransition()), 0.5f, 0.002f);
    EXPECT_EQ(animator->SectionAt(0).events.size(), scheduled);  // nothing added while playing
    // 0.5 + 0.6 = 1.1 s, just past the end of the one-second transition.
    animator->Tick(0.6f);
    EXPECT_TRUE(ShownOverlays().empty());
    EXPECT_EQ(animator->SectionAt(0).events.size(), scheduled);
    // The blend runs under the Mask's own id, so the command can still be found on the timeline by
    // it.
    EXPECT_TRUE(animator->HasEvent("m"));
}

TEST_F(SceneTransitionsTest, AMissingShaderIsLookedUpAndReportedOnce) {
    auto animator = std::make_shared<Animator>();
    ASSERT_TRUE(transitions_->Apply(*animator, NamedShader("a", 0.0f, 0.5f, "Custom/Missing"), none_));
    ASSERT_TRUE(transitions_->Apply(*animator, NamedShader("b", 1.0f, 0.5f, "Custom/Missing"), none_));
    ASSERT_TRUE(transitions_->Apply(*animator, Transition<ST::Zoom>("c", 2.0f, 0.5f), none_));
    ASSERT_TRUE(transitions_->Apply(*animator, Transition<ST::Zoom>("d", 3.0f, 0.5f), none_));
    // Checked before any tick, so the searches happen in Apply. Four commands use two names, and a
    // miss is remembered just as a hit is.
    EXPECT_EQ(lookups_, (std::vector<std::string>{"Custom/Missing", "GL-Transitions/SimpleZoom"}));
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "\"Custom/Missing\""), 1u);

    // Both misses play as blends.
    std::vector<std::string> during;
    // Each probe falls inside one transition: "a" plays from 0 to 0.5 s, "b" from 1 to 1.5 s and
    // "c" from 2 to 2.5 s. "d" starts at 3 s and is not probed.
    for (float at : {0.25f, 1.25f, 2.25f}) {
        animator->AddEvent(std::nullopt, at, [&](float) {
            const auto shown = ShownOverlays();
            during.push_back(shown.empty() ? "" : shown.front());
        });
    }
    animator->Tick(0.0f);
    // One long tick must still run the events in order of time, or the probes would not see each
    // overlay while it is up.
    animator->Tick(3.0f);
    EXPECT_EQ(during, (std::vector<std::string>{"Blend", "Blend", "Shader"}));
}

TEST_F(SceneTransitionsTest, OtherCommandsAreNotTaken) {
    auto animator = std::make_shared<Animator>();
    EXPECT_FALSE(transitions_->Apply(*animator, nullptr, none_));
    EXPECT_FALSE(transitions_->Apply(*animator, Cmd<Commands::Jump>("j", 0.0f), none_));
    // A refusal must leave no trace on the timeline, for a null command as well as for one of
    // another class.
    EXPECT_EQ(animator->SectionAt(0).events.size(), 0u);
}

TEST_F(SceneTransitionsTest, MasksAreRequestedThroughTheLoaderTheModuleWasMadeWith) {
    const Engine::CommandList commands = {MaskCmd("a", 0.0f, 1.0f, "masks/wipe"), Transition<ST::Fade>("f", 0.0f, 1.0f),
                                          MaskCmd("b", 1.0f, 1.0f, "masks/star")};
    RecordingPreloader preloader;
    transitions_->PrepareResources(commands, preloader);
    // The Fade between the two Masks asks for nothing, and the keys keep the order of the
    // commands.
    EXPECT_EQ(preloader.keys, (std::vector<std::string>{"masks/wipe", "masks/star"}));
    EXPECT_EQ(log_->Count("loader of masks"), 0u);

    // Made without one, it requests nothing (every Mask plays as a blend) and says so once.
    SceneTransitions& bare = SceneTransitions::Create(*world_, nullptr, nullptr, 30);
    RecordingPreloader none;
    bare.PrepareResources(commands, none);
    // The second call must not repeat the notice, which names "a" because it is the first Mask in
    // the list.
    bare.PrepareResources(commands, none);
    EXPECT_TRUE(none.keys.empty());
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "SceneTransitions: the module was made without a loader of masks, so the Mask \"a\" and "
                          "those after it play as blends"),
              1u);
    // The count above matches the whole sentence at warning level; this one matches the phrase
    // alone, so a reworded second notice would be caught too.
    EXPECT_EQ(log_->Count("loader of masks"), 1u);
}

TEST_F(SceneTransitionsTest, ANewBatchHidesEveryOverlayAndTheEngineRegistersTheModule) {
    auto animator = std::make_shared<Animator>();
    ASSERT_TRUE(transitions_->Apply(*animator, Transition<ST::Fade>("f", 0.0f, 2.0f), none_));
    ASSERT_TRUE(transitions_->Apply(*animator, Transition<ST::PageCurl>("p", 0.0f, 2.0f), none_));
    animator->Tick(0.0f);
    animator->Tick(0.5f);
    EXPECT_EQ(ShownOverlays(), (std::vector<std::string>{"Fade", "Shader"}));
    // Both transitions would run until 2 s, yet the new batch hides their overlays at once,
    // without a tick.
    transitions_->BeginBatch(*animator, {}, none_);
    EXPECT_TRUE(ShownOverlays().empty());

    const auto modules = Engine::Modules();
    // The list holds interface pointers, so the module is converted to its IModule base before
    // comparing.
    EXPECT_NE(std::find(modules.begin(), modules.end(), static_cast<Engine::IModule*>(transitions_)), modules.end());
    EXPECT_EQ(modules.back(), static_cast<Engine::IModule*>(transitions_));
}

// For every command class: whether the module takes it, what it puts on the timeline, what
// preparing it asks for, and the overlay (with its shader) shown halfway through.
TEST_F(SceneTransitionsTest, EachCommandClassReachesItsHandler) {
    // One set of fields serves every command class: `maskTexture` shows up in the Mask row of the
    // results and `name` in the Shader row.
    const Common::JsonImage fields = {{"id", "c"},
                                      {"startTime", 0.5},
                                      {"time", 1.0},
                                      {"r", 1.0},
                                      {"maskTexture", "masks/wipe"},
                                      {"name", "GL-Transitions/Directional"}};
    auto run = [this](const std::shared_ptr<Command>& command) {
        RecordingPreloader preloader;
        transitions_->PrepareResources({command}, preloader);
        auto animator = std::make_shared<Animator>();
        transitions_->BeginBatch(*animator, {}, none_);
        // A command the module refuses gives "-"; one it takes gives its schedule, followed by the
        // requested keys and the overlays shown.
        std::string digest =
            transitions_->Apply(*animator, command, none_) ? "taken" + ScheduleOf(*animator, "c") : "-";
        for (const auto& key : preloader.keys) digest += " asks " + key;
        animator->Tick(0.0f);
        // At 1.0 s a transition that started at 0.5 s and lasts 1 s is halfway, so its overlay
        // must be up.
        animator->Tick(1.0f);
        for (const auto& name : ShownOverlays()) {
            const auto* overlay = transitions_->GetObject().FindChild(name)->GetComponent<SceneTransitionOverlay>();
            digest += " | " + name + " " + overlay->GetShader()->Name();
        }
        return digest;
    };
    // "e L0 e" is the start event, the lerp and the end event. The Mask row asks for its texture
    // and still ends on Blend, because the resources passed to Apply hold nothing.
    const std::map<std::string, std::string> expected = {
        {"Blend", "taken e L0 e | Blend Taleweave/Transitions/Blend"},
        {"Fade", "taken e L0 e | Fade Taleweave/Transitions/Fade"},
        {"Mask", "taken e L0 e asks masks/wipe | Blend Taleweave/Transitions/Blend"},
        {"PageCurl", "taken e L0 e | Shader GL-Transitions/InvertedPageCurl"},
        {"Shader", "taken e L0 e | Shader GL-Transitions/Directional"},
        {"WaterDrop", "taken e L0 e | Shader GL-Transitions/WaterDrop"},
        {"Zoom", "taken e L0 e | Shader GL-Transitions/SimpleZoom"}};
    EXPECT_EQ(WhatEachCommandClassDoes(fields, run), expected);
}

}  // namespace
}  // namespace Taleweave::Player::Testing
