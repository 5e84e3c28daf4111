/*
 * Gives engine tests a world with an engine, a general module and a fake module whose calls are
 * written to a journal. The fake module turns a few command types into animator events, which
 * write a line when they run and may call back into the engine's static operations. Loads and
 * releases go to a separate static journal; a TestLoader completes at once, or when the test
 * delivers it if `deferred` is set. SetUp and TearDown reset that static state, which outlives
 * each fixture.
 */
#include "player/engine/testing/engine_fixture.h"

#include "platform/core/guid.h"
#include "platform/core/log.h"
#include "player/engine/story_context.h"

namespace Taleweave::Player::Testing {

int Journal::Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
}

// `from` is an index into the lines, so a test can note the size and later look only at what was
// added; an index past the end gives an empty result.
std::vector<std::string> Journal::Matching(const std::string& prefix, std::size_t from) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < lines.size(); ++i) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        if (lines[i].rfind(prefix, 0) == 0) out.push_back(lines[i]);
    }
    return out;
}

Journal& Loads() {
    static Journal journal;
    return journal;
}

bool TestLoader::deferred = false;

std::vector<std::function<void()>>& TestLoader::Pending() {
    static std::vector<std::function<void()>> pending;
    return pending;
}

void TestLoader::DeliverAll() {
    // Taken out of the list first because a completion may start further deferred loads. Those
    // append to Pending(), which would invalidate this loop's iterators, and instead wait for the
    // next DeliverAll.
    auto pending = std::move(Pending());
    Pending().clear();
    for (auto& complete : pending) complete();
}

void TestLoader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    key_ = IResourcePreloader::JoinKey(names);
    Loads().Add("load:" + key_);
    auto asset = std::make_shared<Asset>(Asset{key_});
    if (deferred) {
        // The completion holds no reference to the loader, which may be gone by then.
        std::weak_ptr<int> alive = alive_;
        // The raw pointer is used only while the weak token is alive, but completion is reported
        // either way, so a late one still reaches the callback.
        Pending().push_back([this, alive, asset, onComplete] {
            if (!alive.expired()) this->asset = asset;
            onComplete();
        });
        return;
    }
    this->asset = asset;
    onComplete();
}

void TestLoader::Release() {
    Loads().Add("release:" + key_);
    asset.reset();
}

void FakeModule::SetEnabled(bool enabled) {
    journal_->Add(name_ + ".enabled(" + (enabled ? "1" : "0") + ")");
    GetObject().SetActive(enabled);
}

void FakeModule::PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) {
    // Written before the throw below, so a test can see that the call was made even when it fails.
    journal_->Add(name_ + ".prepare(" + std::to_string(commands.size()) + ")");
    if (throwInPrepare) throw std::runtime_error("prepare failed");
    if (onPrepare) onPrepare();
    // 0 means that no retention is asked for, though the cache itself would read 0 as no limit; a
    // negative value is the way to keep everything.
    if (retention != 0) preloader.SetRetention<TestLoader>(retention);
    for (const auto& command : commands) {
        if (auto sfx = std::dynamic_pointer_cast<Commands::Audio::PlaySFX>(command)) {
            preloader.Request<TestLoader>({sfx->name});
        }
    }
}

// Schedules the command as an animator event and returns true, or returns false for kinds it does
// not handle. Nothing is journaled here: the lines appear when the events run.
bool FakeModule::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource&) {
    if (throwInApply) throw std::runtime_error("apply failed");
    if (!handlesCommands) return false;
    // A copy of the pointer, so the text and sound events capture the journal without the module.
    // The wait event captures the module too, since it stores the wait there.
    Journal* journal = journal_;
    if (auto text = std::dynamic_pointer_cast<Commands::UI::Text>(command)) {
        // Texts starting with "!" drive the engine from inside the pass: "!reset", "!jump:<id>".
        animator.AddEvent(text->id, text->startTime, [journal, text](float) {
            journal->Add("show:" + text->text);
            if (text->text == "!reset") Engine::Reset();
            // The prefix has 6 characters, so "!jump:s2" jumps to "s2". The text is journaled
            // first, so its line comes before any that the jump causes.
            if (text->text.rfind("!jump:", 0) == 0) Engine::Jump(text->text.substr(6), true, nullptr);
        });
        return true;
    }
    if (auto wait = std::dynamic_pointer_cast<Commands::UI::WaitInput>(command)) {
        animator.AddEvent(wait->id, wait->startTime, [this, journal, wait](float) {
            journal->Add("wait:" + wait->id);
            waiting = wait->nextID;
            // A flag of its own, because the wait's next id may itself be none and would then look
            // like no wait at all.
            waitingSet = true;
        });
        animator.BeginSection();
        return true;
    }
    if (auto sfx = std::dynamic_pointer_cast<Commands::Audio::PlaySFX>(command)) {
        animator.AddEvent(sfx->id, sfx->startTime, [journal, sfx](float) { journal->Add("play:" + sfx->name); });
        return true;
    }
    return false;
}

void FakeModule::BeginBatch(Animator&, const Engine::CommandList& commands, IResourceSource& resources) {
    journal_->Add(name_ + ".begin(" + std::to_string(commands.size()) + ")");
    if (throwInBeginBatch) throw std::runtime_error("begin failed");
    // Drops a wait left from an earlier batch; otherwise a tap in this one would jump to the old
    // id.
    waiting.reset();
    waitingSet = false;
    for (const auto& command : commands) {
        if (auto sfx = std::dynamic_pointer_cast<Commands::Audio::PlaySFX>(command)) {
            // An asset that was not loaded is skipped, so `fetched` holds only what the cache
            // delivered. It is not cleared here and grows over the batches.
            if (auto asset = resources.Get<Asset>({sfx->name})) fetched.push_back(asset->name);
        }
    }
}

void FakeModule::UpdateModule(Animator&, float deltaTime) {
    deltas.push_back(deltaTime);
    if (onUpdate) onUpdate();
}

void FakeModule::StopAll() { journal_->Add(name_ + ".stop"); }

void FakeModule::ApplySettings(const EngineSettings& settings) {
    journal_->Add(name_ + ".settings(" + std::to_string(settings.mainVolume) + ")");
}

void FakeModule::OnVariablesChanged(StoryVariables& variables) {
    journal_->Add(name_ + ".vars(" + std::to_string(variables.size()) + ")");
}

bool FakeModule::OnInput(std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) {
    journal_->Add(name_ + ".tap(" + std::to_string(x) + "," + std::to_string(y) + ")");
    // Checked before the wait, so a consumed tap leaves a pending wait as it is.
    if (consumeTaps) return true;
    if (!waitingSet) return false;
    // Cleared before the jump, so that a wait set by whatever the jump starts is not wiped
    // afterwards.
    waitingSet = false;
    Engine::Jump(waiting, true, nullptr);
    return true;
}

std::shared_ptr<Commands::UI::Text> Show(std::string id, float time, std::string text) {
    auto c = Cmd<Commands::UI::Text>(std::move(id), time);
    c->text = std::move(text);
    return c;
}
std::shared_ptr<Commands::UI::WaitInput> Wait(std::string id, float time, OptionalId next) {
    auto c = Cmd<Commands::UI::WaitInput>(std::move(id), time);
    c->nextID = std::move(next);
    return c;
}
std::shared_ptr<Commands::Jump> JumpCmd(std::string id, float time, OptionalId next) {
    auto c = Cmd<Commands::Jump>(std::move(id), time);
    c->nextID = std::move(next);
    return c;
}
std::shared_ptr<Commands::Expression> ExprCmd(std::string id, float time, std::string expression) {
    auto c = Cmd<Commands::Expression>(std::move(id), time);
    c->expression = std::move(expression);
    return c;
}
std::shared_ptr<Commands::Condition> CondCmd(std::string id, float time, std::string condition, OptionalId next,
                                             OptionalId otherwise) {
    auto c = Cmd<Commands::Condition>(std::move(id), time);
    c->condition = std::move(condition);
    c->nextID = std::move(next);
    c->elseID = std::move(otherwise);
    return c;
}
std::shared_ptr<Commands::Audio::PlaySFX> Sfx(std::string id, float time, std::string name) {
    auto c = Cmd<Commands::Audio::PlaySFX>(std::move(id), time);
    c->name = std::move(name);
    return c;
}

void EngineTest::SetUp() {
    RegisterCommandTypes();
    Loads().Clear();
    TestLoader::deferred = false;
    TestLoader::Pending().clear();
    Platform::WorldOptions options;
    logged_->Clear();
    options.logSink = logged_;
    // A fixed seed makes the world's GUIDs come out the same in each run.
    options.guids = std::make_shared<Platform::SeededGuidSource>(11);
    world_ = std::make_unique<Platform::World>(std::move(options));
    // overUi_ is read through the fixture at each call, so a test can change it between frames.
    StoryContext::Current().inputSurface = Engine::InputSurface{
        [] { return std::pair<std::int32_t, std::int32_t>(100, 100); }, [this] { return overUi_; }};
    engine_ = &world_->CreateObject("engine").AddComponent<Engine>();
    // The engine in use is the first one made while the story is current, so this fails if another
    // already holds the place. The static calls in FakeModule rely on it.
    ASSERT_EQ(Engine::Instance(), engine_);
    general_ = &world_->CreateObject("general").AddComponent<General>();
    moduleA_ = &world_->CreateObject("moduleA").AddComponent<ModuleA>("A", &journal_, 0);
}

void EngineTest::TearDown() {
    TestLoader::deferred = false;
    // Pending completions are dropped without being run, before the world they may refer to is
    // destroyed.
    TestLoader::Pending().clear();
    world_.reset();
}

// Empty when nothing was logged at error level, so comparing it with "" also prints the messages
// when a test fails.
std::string EngineTest::ErrorLines() const {
    std::string out;
    for (const auto& entry : logged_->Entries()) {
        if (entry.level == Platform::LogLevel::Error) out += entry.text + "\n";
    }
    return out;
}

void EngineTest::Frame(float seconds) {
    world_->SetInput({});
    world_->Tick(seconds);
}

void EngineTest::Tap(float x, float y, float seconds) {
    Platform::InputSnapshot input;
    input.buttons[0].down = true;
    input.buttons[0].x = x;
    input.buttons[0].y = y;
    input.pointerX = x;
    input.pointerY = y;
    input.pointerPresent = true;
    world_->SetInput(input);
    world_->Tick(seconds);
    // Only set here, so it is the next Tick that runs without the button down; two Taps in a row
    // have no such tick between them.
    world_->SetInput({});
}

}  // namespace Taleweave::Player::Testing
