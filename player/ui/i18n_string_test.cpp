#include "player/ui/i18n_string.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_builder.h"
#include "player/engine/story_context.h"
#include "player/ui/interface_services.h"

namespace Taleweave::Player::UI {
namespace {

using Platform::UI::Text;

class I18NStringTest : public ::testing::Test {
protected:
    // First, so that each test runs in a story context of its own that outlives the world.
    InterfaceServices::Scope story_;
    Platform::World world_;
    Platform::UI::Canvas& canvas_ = Platform::UI::Build::MakeCanvas(world_, "Canvas");
};

TEST_F(I18NStringTest, TranslateAndHasKey) {
    EXPECT_EQ(I18NString::Translate("BUTTON_OK"), "BUTTON_OK");  // no table yet
    EXPECT_FALSE(I18NString::HasKey("BUTTON_OK"));
    {
        // A story without the interface's record was not wired for it: said, not defaulted.
        SceneServices::Scope scene;
        EXPECT_THROW(I18NString::Translate("BUTTON_OK"), std::logic_error);
    }
    I18NString::Table table;
    table["BUTTON_OK"] = "OK";
    table["NULL_TEXT"] = std::nullopt;
    table["EMPTY"] = "";
    table["TWO_LINES"] = "first\\nsecond \\\\n";
    table["HAS_LF"] = "a\nb";
    I18NString::SetI18N(table);
    table["BUTTON_OK"] = "changed later";  // the table was copied
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"BUTTON_OK", "OK"},
        {"button_ok", "button_ok"},
        {"NULL_TEXT", "NULL_TEXT"},
        {"EMPTY", ""},
        {"TWO_LINES", "first\nsecond \\\n"},
        {"HAS_LF", "a\nb"},
        {std::nullopt, ""},
        {"MISSING", "MISSING"},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(I18NString::Translate(I18NString(key)), text) << key.value_or("(none)");
    EXPECT_TRUE(I18NString::HasKey("NULL_TEXT"));
    EXPECT_FALSE(I18NString::HasKey("button_ok"));
}

TEST_F(I18NStringTest, RegisteredControlsFollowTheTableAndDestroyedOnesAreDropped) {
    Text& caption = Platform::UI::Build::Label(canvas_.GetObject(), "Caption", "TITLE");
    Text& gone = Platform::UI::Build::Label(canvas_.GetObject(), "Gone", "TITLE");
    Text& translated = Platform::UI::Build::Label(canvas_.GetObject(), "Plain", "Hello");
    I18NString::Register(&caption);
    I18NString::Register(&gone);
    I18NString::Register(&translated);
    I18NString::Register(nullptr);
    EXPECT_EQ(caption.GetText(), "TITLE");
    I18NString::SetI18N(std::map<std::string, std::string>{{"TITLE", "Tales"}});
    EXPECT_EQ(caption.GetText(), "Tales");
    EXPECT_EQ(translated.GetText(), "Hello");  // a text that is no key stays as it is
    world_.Destroy(&gone.GetObject());
    world_.Tick(0.0f);
    I18NString::SetI18N(std::map<std::string, std::string>{{"OTHER", "x"}});
    EXPECT_EQ(caption.GetText(), "TITLE");  // the new table lacks the key
    EXPECT_EQ(I18NString::RegisteredCount(), 2u);
}

// A server's table without the keys the app named itself: the app's own texts stand in for
// those (a counted form too, and a key the table gives no text), the server's texts win where
// it has them, and a key that has neither still shows as itself.
TEST_F(I18NStringTest, TheAppsOwnTextsStandInForKeysTheTableLacks) {
    Text& title = Platform::UI::Build::Label(canvas_.GetObject(), "Title", "SETTINGS_TITLE");
    Text& error = Platform::UI::Build::Label(canvas_.GetObject(), "Error", "NETWORK_DEFAULT_ERROR");
    I18NString::Register(&title);
    I18NString::Register(&error);
    I18NString::SetOwnTexts({{"SETTINGS_TITLE", "Settings"},
                             {"SHOP_RUBIES_FORMAT", "{0} rubies"},
                             {"SHOP_RUBIES_FORMAT_ONE", "1 ruby"},
                             {"MENU_SHOP", "Shop"},
                             {"REVIEW_MESSAGE", "Tell us\\nhow"}});
    EXPECT_EQ(title.GetText(), "Settings");  // before any table too
    I18NString::Table table;
    table["NETWORK_DEFAULT_ERROR"] = "Something went wrong.";
    table["MENU_SHOP"] = "Store";
    table["REVIEW_MESSAGE"] = std::nullopt;
    I18NString::SetI18N(table);
    const std::pair<const char*, const char*> cases[] = {
        {"SETTINGS_TITLE", "Settings"},
        {"MENU_SHOP", "Store"},
        {"REVIEW_MESSAGE", "Tell us\nhow"},
        {"NETWORK_DEFAULT_ERROR", "Something went wrong."},
        {"MS_NOT_ENOUGH_RUBY", "MS_NOT_ENOUGH_RUBY"},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(I18NString::Translate(key), text) << key;
    EXPECT_TRUE(I18NString::HasKey("SETTINGS_TITLE"));
    EXPECT_FALSE(I18NString::HasKey("MS_NOT_ENOUGH_RUBY"));
    EXPECT_EQ(I18NString::CountedKey("SHOP_RUBIES_FORMAT", 1), "SHOP_RUBIES_FORMAT_ONE");
    EXPECT_EQ(title.GetText(), "Settings");
    EXPECT_EQ(error.GetText(), "Something went wrong.");
    // Another language's own texts reach the registered controls at once.
    I18NString::SetOwnTexts({{"SETTINGS_TITLE", "設定"}});
    EXPECT_EQ(title.GetText(), "設定");
    EXPECT_EQ(I18NString::Translate("SHOP_RUBIES_FORMAT"), "SHOP_RUBIES_FORMAT");
}

}  // namespace
}  // namespace Taleweave::Player::UI
