// The translations of the flow's UI adapters: ad placements, badge counts, balances, the
// language table and the settings the menu edits for the flow.

#include <gtest/gtest.h>

#include "app/ui/flow_adapters.h"
#include "platform/core/world.h"
#include "platform/ui/ui_builder.h"
#include "player/ui/i18n_string.h"
#include "player/ui/menus/menu_builders.h"

namespace Taleweave::App::UI {
namespace {

namespace PUI = Player::UI;

TEST(FlowAdaptersTest, PlacementsBadgesAndBalances) {
    const std::pair<const char*, PUI::AdPlacement> placements[] = {
        {"launch", PUI::AdPlacement::Launch}, {"start", PUI::AdPlacement::PlayStart},
        {"menu", PUI::AdPlacement::Menu},     {"back", PUI::AdPlacement::Back},
        {"slot", PUI::AdPlacement::Slot},     {"", PUI::AdPlacement::Other},
        {"Launch", PUI::AdPlacement::Other},  {"video", PUI::AdPlacement::Other},
    };
    for (const auto& [word, at] : placements) EXPECT_EQ(PlacementOf(word), at) << word;

    const std::pair<const char*, int32_t> badges[] = {
        {"", 0}, {"0", 0}, {"3", 3}, {"-2", 0}, {"new", 1}, {"4x", 1}, {"99999999999", INT32_MAX},
    };
    for (const auto& [badge, count] : badges) EXPECT_EQ(BadgeCount(badge), count) << badge;

    UserStatus status;
    status.points = 7;
    status.tickets = 2;
    status.rubies = 40;
    status.freeTicketTimeStamp = 1'800'000'100;
    status.videoBonusTimeStamp = 1'800'000'200;
    PUI::UserStatus menu = MenuStatusOf(status);
    EXPECT_EQ(menu.userId, std::nullopt);
    EXPECT_EQ(menu.points, 7);
    EXPECT_EQ(menu.tickets, 2);
    EXPECT_EQ(menu.rubies, 40);
    EXPECT_EQ(menu.freeTicketTime, 1'800'000'100);
    EXPECT_EQ(menu.videoAdTime, 1'800'000'200);
    status.userId = "reader-9";
    EXPECT_EQ(MenuStatusOf(status).userId, "reader-9");
}

TEST(FlowAdaptersTest, LanguageTableRefreshesRegisteredTexts) {
    PUI::I18NString::ResetForTesting();
    Platform::World world;
    auto& canvas = Platform::UI::Build::MakeCanvas(world, "Canvas");
    auto& label = Platform::UI::Build::Label(canvas.GetObject(), "Label", "BUTTON_OK");
    PUI::I18NString::Register(&label);

    LanguageTable table;
    EXPECT_FALSE(table.Has("BUTTON_OK"));
    EXPECT_EQ(table.Get("BUTTON_OK"), "BUTTON_OK");
    table.SetI18N(TextMap{{"BUTTON_OK", "OK"}, {"TWO_LINES", "one\\ntwo"}});
    EXPECT_TRUE(table.Has("BUTTON_OK"));
    EXPECT_FALSE(table.Has("MISSING"));
    EXPECT_EQ(table.Get("MISSING"), "MISSING");
    EXPECT_EQ(table.Get("TWO_LINES"), "one\ntwo");
    EXPECT_EQ(label.GetText(), "OK");
    table.SetI18N(TextMap{{"BUTTON_OK", "D'accord"}});
    EXPECT_EQ(label.GetText(), "D'accord");
    EXPECT_FALSE(table.Has("TWO_LINES"));
    PUI::I18NString::ResetForTesting();
}

TEST(FlowAdaptersTest, MenuSettingsEditsReachTheFlowsSettings) {
    Platform::World world;
    PUI::MenuUI& menu = PUI::Build::BuildMenu(world);
    PUI::MenuController controller(PUI::MenuServices{});
    MenuPresenter presenter(controller, menu);
    int changes = 0;
    std::vector<std::optional<std::string>> languages;
    MenuCallbacks callbacks;
    callbacks.onSettingsChanged = [&] { ++changes; };
    callbacks.onLanguageChanged = [&](std::optional<std::string> language) { languages.push_back(language); };
    presenter.SetCallbacks(callbacks);

    LocalUserSettings settings;
    settings.language = "English";
    settings.mainVolume = 0.8f;
    settings.typingEffect = true;
    presenter.SetSettings(settings, {"English", "Deutsch"});
    ASSERT_TRUE(controller.LocalSettings);
    EXPECT_EQ(controller.LocalSettings->language, "English");
    EXPECT_FLOAT_EQ(controller.LocalSettings->mainVolume, 0.8f);
    EXPECT_EQ(controller.Languages, (std::vector<std::string>{"English", "Deutsch"}));

    // What the settings screen does with a slider and the review prompt's state.
    controller.LocalSettings->mainVolume = 0.25f;
    controller.LocalSettings->typingEffect = false;
    controller.LocalSettings->lastAskedForReviewTime = 1234;
    controller.LocalSettings->language = "Deutsch";
    controller.OnSettingsChanged(*controller.LocalSettings);
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(settings.mainVolume, 0.25f);
    EXPECT_FALSE(settings.typingEffect);
    EXPECT_EQ(settings.lastAskedForReviewTime, 1234);
    EXPECT_EQ(settings.language, "English");  // a language changes through its own callback

    controller.OnLanguageSelected(std::string("Deutsch"));
    ASSERT_EQ(languages.size(), 1u);
    EXPECT_EQ(languages[0], "Deutsch");

    // New callbacks replace the old ones.
    int later = 0;
    MenuCallbacks next;
    next.onSettingsChanged = [&] { ++later; };
    presenter.SetCallbacks(next);
    controller.OnSettingsChanged(*controller.LocalSettings);
    controller.OnLanguageSelected(std::string("English"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(languages.size(), 1u);
}

}  // namespace
}  // namespace Taleweave::App::UI
