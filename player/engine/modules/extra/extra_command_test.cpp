/*
 * Tests the host-defined command module with two small command classes, one it is registered for
 * and one it must turn away. Callbacks append to local vectors to show what ran, while the
 * engine's module list shows which modules are registered. Some tests play a chapter; others call
 * Apply directly to see its answer and the timeline it leaves.
 */
#include "player/engine/modules/extra/extra_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "player/engine/commands/flow.h"
#include "player/engine/modules/testing/story_world.h"

namespace Taleweave::Player::Testing {
namespace {

class Marker final : public Command {
public:
    int value = 0;
};
// Differs from Marker in class only, which is all the module goes by.
class Other final : public Command {};

// The modules registered here are kept in the fixture's own story context.
class ExtraCommandTest : public StoryWorld {
protected:
    std::shared_ptr<Marker> Mark(std::string id, float time, int value) {
        auto m = Cmd<Marker>(std::move(id), time);
        m->value = value;
        return m;
    }
    // The engine lists its modules by their interface, so the cast picks out those made for
    // Marker. A result of 2 would mean that a replaced module was still listed.
    int ModulesOfMarker() {
        const auto modules = Engine::Modules();
        return static_cast<int>(std::count_if(modules.begin(), modules.end(), [](Engine::IModule* m) {
            return dynamic_cast<ExtraCommand<Marker>*>(m) != nullptr;
        }));
    }
};

TEST_F(ExtraCommandTest, RunsOncePerBatchUnlessTheCommandHasNoId) {
    std::vector<int> loaded;
    std::vector<int> executed;
    RegisterExtraCommand<Marker>([&](Marker& m) { loaded.push_back(m.value); },
                                 [&](Marker& m) { executed.push_back(m.value); });
    // The jump at time 0 leads to the marker "a" of the same state, and the timeline is then
    // expected in its second section, which is the one looped below.
    auto jump = Cmd<Commands::Jump>("j", 0.0f);
    jump->nextID = "a";
    Play(MakeChapter("ch", {State("s1", {jump, Mark("a", 0.1f, 1), Mark("", 0.2f, 2), Cmd<Other>("o", 0.0f)})}));
    // Both markers are loaded while the batch is prepared, before either has run. The jump and the
    // Other command do not reach the callback.
    EXPECT_EQ(loaded, (std::vector<int>{1, 2}));
    Frames(3);
    ASSERT_EQ(engine_->CurrentAnimator()->SectionIndex(), 1u);
    // The second section loops: the timeline passes both markers again every 0.5 s.
    engine_->CurrentAnimator()->SetSpan(0.0f, 0.5f, true);
    // 1.6 s covers three passes of 0.5 s. The marker with an id runs in the first pass only, while
    // the one without runs in each, so at least 3 times.
    RunFor(1.6f);
    EXPECT_EQ(std::count(executed.begin(), executed.end(), 1), 1);
    EXPECT_GE(std::count(executed.begin(), executed.end(), 2), 3);

    // A new batch of the state: the marker with an id runs again.
    executed.clear();
    // BeginBatch empties the set of ids that have run, and 0.3 s is enough to pass the marker at
    // 0.1 s.
    Engine::Jump("s1", true, nullptr);
    RunFor(0.3f);
    EXPECT_EQ(std::count(executed.begin(), executed.end(), 1), 1);
}

TEST_F(ExtraCommandTest, RegisteringAgainReplacesTheModuleAndItsCallbacks) {
    std::vector<std::string> heard;
    RegisterExtraCommand<Marker>(nullptr, [&](Marker&) { heard.push_back("first"); });
    RegisterExtraCommand<Marker>(nullptr, [&](Marker&) { heard.push_back("second"); });
    EXPECT_EQ(ModulesOfMarker(), 1);
    Play(MakeChapter("ch", {State("s1", {Mark("a", 0.0f, 1)})}));
    Frames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"second"}));
}

TEST_F(ExtraCommandTest, WithoutOnExecuteCommandsAreTakenAndNothingIsScheduled) {
    RegisterExtraCommand<Marker>(nullptr, nullptr);
    auto* module = FindExtraCommand<Marker>();
    ASSERT_NE(module, nullptr);
    Animator animator;
    ResourceCache cache;
    EXPECT_TRUE(module->Apply(animator, Mark("a", 0.0f, 1), cache));
    // The command counts as taken although the timeline holds no event for it.
    EXPECT_FALSE(animator.HasEvent("a"));
    EXPECT_FALSE(module->Apply(animator, Cmd<Other>("o", 0.0f), cache));
}

TEST_F(ExtraCommandTest, ReplacedWhileTheEngineIsDisabled) {
    RegisterExtraCommand<Marker>(nullptr, nullptr);
    ASSERT_EQ(ModulesOfMarker(), 1);
    Engine::SetEnabled(false);
    RegisterExtraCommand<Marker>(nullptr, [](Marker&) {});
    // The old module is gone; the new one is not registered while the engine is disabled.
    EXPECT_EQ(ModulesOfMarker(), 0);
    Engine::SetEnabled(true);
    // This replaces a module that is kept in the story context but is not in the engine's list, so
    // the unregistering finds nothing to remove and the count still ends at 1.
    RegisterExtraCommand<Marker>(nullptr, nullptr);
    EXPECT_EQ(ModulesOfMarker(), 1);
}

}  // namespace
}  // namespace Taleweave::Player::Testing
