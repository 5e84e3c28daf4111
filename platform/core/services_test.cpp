/*
 * Checks the services behind a World (GUIDs, random numbers, clocks, folders, logging, the frame
 * dispatcher) and then a World that has them injected. Fixed seeds, a hand-moved clock and a sink
 * that keeps its entries make outcomes repeatable, so the tests can compare exact values. The
 * dispatcher tests follow a callback from Post to the World::Tick that runs it. Process state is
 * put back afterwards: EnvGuard restores variables, and temporary roots are removed at the end of
 * their tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "platform/core/world.h"

namespace Taleweave::Platform {
namespace {
namespace fs = std::filesystem;

TEST(Guid, TextFormIsVersion4LowerCaseHex) {
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    SystemGuidSource system;
    SeededGuidSource seeded(7);
    std::set<std::string> seen;
    for (GuidSource* source : {static_cast<GuidSource*>(&system), static_cast<GuidSource*>(&seeded)}) {
        for (int i = 0; i < 200; ++i) {
            const Guid g = source->NewGuid();
            const std::string text = g.ToString();
            ASSERT_EQ(text.size(), 36u);
            ASSERT_TRUE(std::regex_match(text, form)) << text;
            EXPECT_EQ(Guid::Parse(text), g);
            EXPECT_EQ(g.ToCompactString(), std::regex_replace(text, std::regex("-"), ""));
            seen.insert(text);
        }
    }
    EXPECT_EQ(seen.size(), 400u);
    SeededGuidSource a(42), b(42);
    EXPECT_EQ(a.NewGuidText(), b.NewGuidText());
}

TEST(Guid, ParseRefusesOtherForms) {
    // Upper-case digits are taken, and neither version nor variant is checked: the third group
    // starts with c, the fourth with 0.
    EXPECT_TRUE(Guid::Parse("01234567-89AB-cdef-0123-456789abcdef").has_value());
    // In turn: empty, no hyphens, a digit short, an underscore for the last hyphen, a g among the
    // digits, a digit too many.
    for (const char* bad : {"", "0123456789abcdef0123456789abcdef", "01234567-89ab-cdef-0123-456789abcde",
                            "01234567-89ab-cdef-0123_456789abcdef", "0123456g-89ab-cdef-0123-456789abcdef",
                            "01234567-89ab-cdef-0123-456789abcdef0"}) {
        EXPECT_FALSE(Guid::Parse(bad).has_value()) << bad;
    }
}

TEST(Random, SeededIsRepeatableAndStaysInRange) {
    SeededRandom a(123), b(123);
    int lowSeen = 0, highSeen = 0;
    for (int i = 0; i < 5000; ++i) {
        const float v = a.Value();
        ASSERT_EQ(v, b.Value());
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        // The upper bound is left out for integers, so (-2, 3) gives -2 to 2; RangeInclusive below
        // can give both its ends.
        const int r = a.Range(-2, 3);
        ASSERT_EQ(r, b.Range(-2, 3));
        ASSERT_GE(r, -2);
        ASSERT_LE(r, 2);
        const int inc = a.RangeInclusive(1, 4);
        // The result is dropped; the call keeps b in step with a, or the next round would compare
        // different draws.
        b.RangeInclusive(1, 4);
        lowSeen += inc == 1;
        highSeen += inc == 4;
        const float f = a.Range(-1.5f, 1.5f);
        b.Range(-1.5f, 1.5f);
        ASSERT_GE(f, -1.5f);
        ASSERT_LE(f, 1.5f);
    }
    // Four equally likely values in 5000 draws come to about 1250 each, so 1000 leaves room, and
    // the fixed seed keeps the result the same on every run.
    EXPECT_GT(lowSeen, 1000);
    EXPECT_GT(highSeen, 1000);
    EXPECT_EQ(a.Range(5, 5), 5);  // empty range
    EXPECT_EQ(a.RangeInclusive(3, 1), 3);
    // Working out max + 1 here would overflow an int. Only the lower end needs a check, as no
    // int32 is above INT32_MAX.
    const int top = a.RangeInclusive(INT32_MAX - 1, INT32_MAX);
    EXPECT_GE(top, INT32_MAX - 1);
}

TEST(Clock, ManualClockMovesBothClocks) {
    // Milliseconds go in: 1'000'500 reads as 1000 whole seconds, and 1.25 s more makes 1'001'750.
    // The monotonic clock counts from 0 instead.
    ManualClock clock(1'000'500);
    EXPECT_EQ(clock.UtcNowSeconds(), 1000);
    clock.Advance(1.25);
    EXPECT_EQ(clock.UtcNowMs(), 1'001'750);
    EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), 1.25);
    clock.Advance(-5.0);  // never back
    EXPECT_DOUBLE_EQ(clock.MonotonicSeconds(), 1.25);
    SystemClock real;
    EXPECT_GT(real.UtcNowSeconds(), 1'600'000'000);
}

// Sets environment variables for a scope and puts the former state back; a null value unsets one.
// Names are kept as pointers, so they must outlive the guard, as literals do. The environment
// belongs to the whole process, so no other thread may be using it meanwhile.
class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (auto [name, value] : vars) {
            const char* old = std::getenv(name);
            // The old value is copied before setenv runs, since that may invalidate what getenv
            // returned. had tells an unset variable from one set to an empty text.
            saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
            if (value != nullptr) setenv(name, value, 1);
            else unsetenv(name);
        }
    }
    ~EnvGuard() {
        for (const auto& s : saved_) {
            if (s.had) setenv(s.name, s.value.c_str(), 1);
            else unsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST(AppPaths, FromEnvironment) {
    {
        // TW_HOME is unset here, since it would override the rest. The relative cache path is
        // ignored and the config one is missing, so both fall back to folders under HOME; the
        // temporary folder gets the user id in its name.
        EnvGuard env({{"TW_HOME", nullptr},
                      {"HOME", "/home/reader"},
                      {"XDG_DATA_HOME", "/xdg/data"},
                      {"XDG_CACHE_HOME", "relative/ignored"},
                      {"XDG_CONFIG_HOME", nullptr},
                      {"TMPDIR", "/scratch"}});
        const AppPaths p = AppPaths::FromEnvironment();
        EXPECT_EQ(p.persistentData, "/xdg/data/taleweave");
        EXPECT_EQ(p.cache, "/home/reader/.cache/taleweave");
        EXPECT_EQ(p.config, "/home/reader/.config/taleweave");
        EXPECT_EQ(p.settingsFile, "/home/reader/.config/taleweave/settings.json");
        EXPECT_EQ(p.temporary, "/scratch/taleweave-" + std::to_string(getuid()));
    }
    {
        // TW_HOME wins over XDG_DATA_HOME and holds the folders directly, without the taleweave
        // part or the user id.
        EnvGuard env({{"TW_HOME", "/tw"}, {"XDG_DATA_HOME", "/xdg/data"}});
        const AppPaths p = AppPaths::FromEnvironment();
        EXPECT_EQ(p.persistentData, "/tw/data");
        EXPECT_EQ(p.cache, "/tw/cache");
        EXPECT_EQ(p.temporary, "/tw/tmp");
        EXPECT_EQ(p.settingsFile, "/tw/config/settings.json");
    }
}

TEST(AppPaths, EnsureCreatedMakesAPrivateTemporaryFolder) {
    std::string pattern = (fs::path(::testing::TempDir()) / "tw-paths-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    auto sink = std::make_shared<CaptureSink>();
    Logger log(sink);
    const AppPaths p = AppPaths::UnderRoot(root);
    ASSERT_TRUE(p.EnsureCreated(log));
    for (const auto& dir : {p.persistentData, p.cache, p.config, p.temporary}) EXPECT_TRUE(fs::is_directory(dir));
    struct stat st {};
    ASSERT_EQ(stat(p.temporary.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A symbolic link planted in place of the temporary folder is refused.
    const AppPaths q = AppPaths::UnderRoot(root / "other");
    fs::create_directories(root / "other");
    // The link leads to root, a real folder, so a check that followed links would accept it.
    fs::create_directory_symlink(root, q.temporary);
    EXPECT_FALSE(q.EnsureCreated(log));
    EXPECT_EQ(sink->Count(LogLevel::Error, "temporary folder"), 1u);
    // remove_all deletes the link itself and does not follow it back into root.
    fs::remove_all(root);
}

TEST(Log, LevelsSinksAndMinimum) {
    auto sink = std::make_shared<CaptureSink>();
    Logger log(sink);
    log.Debug("d");
    log.Info("i");
    log.SetMinLevel(LogLevel::Warning);
    log.Info("dropped");
    log.Warning("w");
    log.Error("e");
    const auto entries = sink->Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].level, LogLevel::Debug);
    EXPECT_EQ(entries[3].level, LogLevel::Error);
    EXPECT_EQ(entries[3].text, "e");
    EXPECT_EQ(sink->Count("dropped"), 0u);
    EXPECT_EQ(LogLevelName(LogLevel::Warning), "warning");
}

class Counter : public Cloneable<Counter> {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

TEST(Dispatcher, PostsFromAnotherThreadRunOnTheNextFrame) {
    World world(std::make_shared<CaptureSink>());
    std::atomic<int> ran{0};
    std::thread::id ranOn;
    std::thread worker([&] {
        world.DispatcherPtr()->Post([&] {
            ranOn = std::this_thread::get_id();
            ++ran;
            // Posting from a callback waits for the next frame.
            world.Dispatcher().Post([&] { ran += 10; });
        });
    });
    worker.join();
    EXPECT_EQ(ran, 0);  // nothing runs on the worker
    world.Tick(0.016f);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    world.Tick(0.016f);
    EXPECT_EQ(ran, 11);
}

TEST(Dispatcher, RunsBeforeStartAndUpdateAndSurvivesShutdown) {
    auto sink = std::make_shared<CaptureSink>();
    std::shared_ptr<MainThreadDispatcher> kept;
    {
        World world(sink);
        Counter& counter = world.CreateObject("c").AddComponent<Counter>();
        int seenUpdates = -1;
        world.Dispatcher().Post([&] { seenUpdates = counter.updates; });
        // The exception has to end at the dispatcher: it is logged once, and the same Tick still
        // goes on to Update.
        world.Dispatcher().Post([] { throw std::runtime_error("posted boom"); });
        world.Tick(0.016f);
        EXPECT_EQ(seenUpdates, 0);
        EXPECT_EQ(counter.updates, 1);
        EXPECT_EQ(sink->Count(LogLevel::Error, "posted boom"), 1u);
        kept = world.DispatcherPtr();
    }
    // The world is gone; a late worker's post is dropped harmlessly.
    EXPECT_TRUE(kept->IsShutDown());
    EXPECT_FALSE(kept->Post([] { FAIL(); }));
    EXPECT_EQ(kept->Pending(), 0u);
}

TEST(WorldServices, InjectedAndDefaults) {
    std::string pattern = (fs::path(::testing::TempDir()) / "tw-world-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    auto clock = std::make_shared<ManualClock>(5000);
    {
        World world(WorldOptions{std::make_shared<CaptureSink>(), clock, std::make_shared<SeededRandom>(3),
                                 std::make_shared<SeededGuidSource>(3), AppPaths::UnderRoot(root)});
        EXPECT_EQ(World::Current(), &world);
        EXPECT_EQ(world.Clock().UtcNowSeconds(), 5);
        clock->Advance(2.0);
        EXPECT_DOUBLE_EQ(world.RealtimeSinceStartup(), 2.0);
        // Equal only if these are the first draws from the injected sources: each is compared with
        // the first draw of a fresh one of the same seed.
        EXPECT_EQ(world.Guids().NewGuidText(), SeededGuidSource(3).NewGuidText());
        EXPECT_EQ(world.Random().NextUInt32(), SeededRandom(3).NextUInt32());
        world.Settings().SetInt("jackpot.mute", 1);
        EXPECT_TRUE(world.Settings().Save());
        EXPECT_EQ(world.Settings().File(), root / "config" / "settings.json");

        // The values the app sets for the host to read.
        world.SetVSyncCount(-1);
        world.SetTargetFrameRate(30);
        EXPECT_EQ(world.VSyncCount(), -1);
        EXPECT_EQ(world.TargetFrameRate(), 30);
        EXPECT_FALSE(world.QuitRequested());
        world.RequestQuit();
        EXPECT_TRUE(world.QuitRequested());

        InputSnapshot input;
        input.keysDown = {Key::kEscape, Key::Letter('A')};
        input.buttons[0] = {true, true, false, 10.0f, 20.0f};
        world.SetInput(input);
        EXPECT_TRUE(world.Input().KeyDown(Key::kBack));
        EXPECT_TRUE(world.Input().KeyDown('a'));
        EXPECT_FALSE(world.Input().KeyHeld(Key::kSpace));
        EXPECT_TRUE(world.Input().buttons[0].down);
    }
    EXPECT_EQ(World::Current(), nullptr);
    // The empty braces leave the clock, random and GUID sources unset, for the world's defaults.
    // The same root lets it read what the first one saved.
    World second(WorldOptions{std::make_shared<CaptureSink>(), {}, {}, {}, AppPaths::UnderRoot(root)});
    EXPECT_EQ(second.Settings().GetInt("jackpot.mute"), 1);
    fs::remove_all(root);
}

}  // namespace
}  // namespace Taleweave::Platform
