/*
 * Runs the registry against stub games that write each call they receive into one shared list, so
 * the test can check which games were reached and also in what order.
 */
#include "app/flow/minigames/minigame_registry.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace Taleweave::App {
namespace {

// Holds the event list by reference, so the list must outlive the stub. The callbacks given to
// StartGame are dropped, which is why the test can pass empty ones.
struct StubGame final : Minigame {
    StubGame(std::string n, std::vector<std::string>& log) : name(std::move(n)), events(log) {}
    std::string Name() const override { return name; }
    void StartGame(RequestResult, std::function<void()>, std::function<void()>) override {
        events.push_back(name + " start");
    }
    void SetAvailable(bool a) override { events.push_back(name + (a ? " available" : " unavailable")); }
    void SetPoints(std::int32_t p) override { events.push_back(name + " points " + std::to_string(p)); }
    std::string name;
    std::vector<std::string>& events;
};

TEST(MinigameRegistry, RegistersOncePerNameAndStartsWithTheLastPoints) {
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    MinigameRegistry registry(log);
    std::vector<std::string> events;
    EXPECT_TRUE(registry.Names().empty());
    // No game is registered yet, so nobody hears this value; it can reach "slot" below only
    // through the registry's stored points.
    registry.SetPoints(120);
    registry.Register(std::make_shared<StubGame>("slot", events));
    registry.Register(std::make_shared<StubGame>("dice", events));
    auto second = std::make_shared<StubGame>("slot", events);
    second->name = "slot";
    registry.Register(second);
    EXPECT_EQ(sink->Count(Platform::LogLevel::Error, "Error: minigame slot is already registered at Minigames"), 1u);
    EXPECT_EQ(registry.Names(), (std::vector<std::string>{"slot", "dice"}));

    registry.StartGame("", {}, {}, {});
    registry.StartGame("unknown", {}, {}, {});
    // Still empty after two successful registrations as well, which shows that registering sends a
    // game neither points nor availability.
    EXPECT_TRUE(events.empty());
    registry.StartGame("slot", {}, {}, {});
    EXPECT_EQ(events, (std::vector<std::string>{"slot start", "slot points 120"}));
    events.clear();
    registry.SetAvailable(false);
    registry.SetPoints(7);
    // One call goes through both games in registration order before the next call begins, hence
    // the grouping by call and not by game.
    EXPECT_EQ(events,
              (std::vector<std::string>{"slot unavailable", "dice unavailable", "slot points 7", "dice points 7"}));
    EXPECT_EQ(registry.LastPoints(), 7);
}

}  // namespace
}  // namespace Taleweave::App
