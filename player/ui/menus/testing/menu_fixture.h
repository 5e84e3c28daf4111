/*
 * Gives each test a fresh world with a built menu whose modals, clock, clipboard, log and crash
 * reporter the test can read or drive. SetUp installs the font, texts and reporter before building
 * the menu, then runs one frame. Tests move time with Advance and read results from the shared
 * fakes.
 */
#pragma once
// A headless menu and loading layer with recording fakes, a manual clock, a fake clipboard and
// a capture log.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/core/clock.h"
#include "platform/core/world.h"
#include "platform/ui/font_chain.h"
#include "platform/ui/ui_test_driver.h"
#include "platform/ui/ui_world.h"
#include "player/engine/story_context.h"
#include "player/ui/crash_report_metadata.h"
#include "player/ui/i18n_string.h"
#include "player/ui/interface_services.h"
#include "player/ui/menus/menu_builders.h"
#include "player/ui/menus/testing/menu_fakes.h"

namespace Taleweave::Player::UI::Testing {

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::UI::UiWorld::Of(world_).defaultFont = Platform::UI::FakeFontMetric::Instance();
        // Counted texts come in pairs, a format with {0} and a _ONE form for a count of one.
        I18NString::SetI18N(std::map<std::string, std::string>{{"SHOP_RUBIES_FORMAT", "{0} rubies"},
                                                               {"SHOP_RUBIES_FORMAT_ONE", "1 ruby"},
                                                               {"SHOP_TICKETS_FORMAT", "{0} tickets"},
                                                               {"SHOP_TICKETS_FORMAT_ONE", "1 ticket"},
                                                               {"SHOP_TITLE", "Shop"},
                                                               {"POINT_GET_COMPLETE", "You got {0} points"},
                                                               {"POINT_GET_COMPLETE_ONE", "You got 1 point"},
                                                               {"SETTINGS_USER_ID", "UserID: {0}"},
                                                               {"NETWORK_DEFAULT_ERROR", "Network error"}});
        reporter_ = std::make_shared<MemoryCrashReporter>();
        // Set before the menu is built, so values reported during building are caught too.
        story_.Get().crashReporter = reporter_;
        menu_ = &Build::BuildMenu(world_, {clock_, clipboard_});
        menu_->_modal = modal_;
        driver_.Step();
    }
    // Moves the clock and runs frames of `seconds` each.
    void Advance(double seconds, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the frame, so code run in that frame already sees the new
            // time. Advance(0.5, 3) makes three frames and moves the clock 1.5 seconds in all.
            clock_->Advance(seconds);
            driver_.Step(1, static_cast<float>(seconds));
        }
    }
    std::string UiCode() const {
        auto it = reporter_->values.find("ui");
        return it == reporter_->values.end() ? "<none>" : it->second;
    }

    // First, so that each test runs in a story context of its own that outlives the world.
    InterfaceServices::Scope story_;
    std::shared_ptr<Platform::CaptureSink> log_ = std::make_shared<Platform::CaptureSink>();
    // Declaration order matters: the world takes the log and the driver takes the world, so each
    // is built after what it uses and destroyed before it.
    Platform::World world_{log_};
    Platform::UI::UiTestDriver driver_{world_, 360, 640};
    // The menus' clock and clipboard.
    std::shared_ptr<Platform::ManualClock> clock_ =
        std::make_shared<Platform::ManualClock>(int64_t{1'800'000'000} * 1000);
    std::shared_ptr<FakeClipboard> clipboard_ = std::make_shared<FakeClipboard>();
    std::shared_ptr<MemoryCrashReporter> reporter_;
    // Shared with the menu, so tests answer modals and read the history through this pointer.
    std::shared_ptr<FakeMenuModalHost> modal_ = std::make_shared<FakeMenuModalHost>();
    // Not owned; it is null until SetUp and points to the menu built in `world_`.
    MenuUI* menu_ = nullptr;
};

}  // namespace Taleweave::Player::UI::Testing
