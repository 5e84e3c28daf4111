// The menu and loading layers end to end, headless on GL with the real fonts: a fake app flow
// drives the menu controller, the reader clicks by path, and the screens are compared with
// their expected pictures. TW_UPDATE_EXPECTED=1 writes the expected pictures anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/host/png_file.h"
#include "platform/render/testing/render_test_support.h"
#include "platform/ui/font_chain.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_test_driver.h"
#include "player/engine/story_context.h"
#include "player/ui/i18n_string.h"
#include "player/ui/interface_services.h"
#include "player/ui/menus/dynamic_image.h"
#include "player/ui/menus/menu_builders.h"
#include "player/ui/menus/menu_controller.h"
#include "player/ui/menus/rounded_corners.h"
#include "player/ui/menus/testing/menu_fakes.h"

namespace Taleweave::Player::UI {
namespace {

using Platform::PixelImage;

// The portrait size of the menu test's driver and render target. The expected pictures are
// compared at this size, so changing it means writing them anew.
constexpr int kWidth = 360;
constexpr int kHeight = 640;

// What the app flow does with the menu, recorded: it sets the controller up as the app does
// and keeps every settings save and purchase asked for.
class FakeAppFlow {
public:
    // The callbacks set here capture this, so the object has to stay where it was made for as long
    // as the controller may call them.
    explicit FakeAppFlow(MenuServices services) : controller(std::move(services)) {
        controller.LocalSettings = std::make_shared<LocalUserSettings>();
        controller.Languages = {"English", "日本語"};
        // Stores a copy of the settings at the moment of the save, so later changes to
        // LocalSettings do not alter the record.
        controller.OnSettingsChanged = [this](LocalUserSettings& s) { saves.push_back(s); };
        UserStatus status;
        status.userId = "reader-42";
        status.rubies = 25;
        status.tickets = 3;
        status.points = 120;
        // Both times are set relative to the controller's clock, so the time left does not depend
        // on the day of the run. 3725 seconds are 1 hour, 2 minutes and 5 seconds, which
        // FormatCountdown writes as "01:02:05".
        status.freeTicketTime = controller.UnixNow() + 3725;
        status.videoAdTime = controller.UnixNow() + 60;
        controller.UpdateUserStatus(status, nullptr);
        std::vector<ProductInfo> products;
        const auto add = [&](ShopTab tab, CurrencyKind kind, std::string price, int amount, bool hot) {
            // The tile's action captures its own copy of price, because it runs on a click, long
            // after this lambda's parameter is gone.
            products.push_back({tab, kind, price, amount, hot, [this, price] { purchases.push_back(price); }});
        };
        add(ShopTab::Rubies, CurrencyKind::Ruby, "$0.99", 10, false);
        // The second ruby product is the hot deal; the menu test finds it again as tiles[1].
        add(ShopTab::Rubies, CurrencyKind::Ruby, "$4.99", 60, true);
        add(ShopTab::Rubies, CurrencyKind::Ruby, "$9.99", 130, false);
        add(ShopTab::Tickets, CurrencyKind::Ticket, "$1.99", 5, false);
        add(ShopTab::Exchange, CurrencyKind::Ticket, "10 ruby", 1, false);
        controller.SetShopProducts(products, nullptr);
        SocialUrls urls;
        // The other addresses stay empty, which stands for "no link".
        urls.facebookUrl = "https://social.example/page";
        controller.SetSocialUrls(urls);
    }

    MenuController controller;
    std::vector<LocalUserSettings> saves;
    std::vector<std::string> purchases;
};

class MenusE2ETest : public Platform::Testing::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        auto chain = Platform::UI::FontChain::Default();
        // A fatal failure in SetUp keeps the test body from running, so missing fonts show up as
        // this message and not as a row of wrong pictures.
        ASSERT_TRUE(chain) << "the UI fonts are missing";
        // A small text table in place of the server's. SHOP_RUBIES_FORMAT with 60 for its "{0}"
        // gives the "60 rubies" that the menu test looks for.
        I18NString::SetI18N(std::map<std::string, std::string>{
            {"MENU_TITLE", "Menu"},
            {"MENU_RESTART", "Restart"},
            {"MENU_SHOP", "Shop"},
            {"MENU_PROFILE", "Profile"},
            {"MENU_SETTINGS", "Settings"},
            {"MENU_MORE_STORIES", "More stories"},
            {"MENU_FACEBOOK", "Facebook"},
            {"SHOP_HOT_DEAL", "Best offer"},
            {"SHOP_TITLE", "Shop"},
            {"SHOP_TAB_RUBIES", "Rubies"},
            {"SHOP_TAB_TICKETS", "Tickets"},
            {"SHOP_TAB_EXCHANGE", "Trade"},
            {"SHOP_RUBIES_FORMAT", "{0} rubies"},
            {"SHOP_TICKETS_FORMAT", "{0} tickets"},
            {"SHOP_EARN_POINTS", "Earn points"},
            {"SETTINGS_GAME_TITLE", "Settings"},
            {"SETTINGS_VOLUME", "Volume"},
            {"SETTINGS_TEXT_BACKGROUND", "Text box"},
            {"SETTINGS_AUTO_SPEED", "Auto speed"},
            {"SETTINGS_TEXT_ANIMATION", "Text animation"},
            {"LOADING", "Loading"},
        });
        // The clock moves only by hand, so countdowns look the same in each run. The product is
        // 1.8 trillion, too large for 32 bits, hence the int64_t.
        clock_ = std::make_shared<Platform::ManualClock>(int64_t{1'800'000'000} * 1000);
    }
    void TearDown() override { RenderTest::TearDown(); }

    // Uses EXPECT, so a picture that differs fails the test but lets it go on to the later
    // screens.
    void ExpectPicture(const PixelImage& shot, const std::string& name) {
        EXPECT_TRUE(Platform::Testing::MatchesExpectedPicture(shot, name));
    }

    // Each test runs in a story context of its own: its texts and loading layer.
    InterfaceServices::Scope story_;
    std::shared_ptr<Platform::ManualClock> clock_;
};

// Walks through one session in order: home button, main menu, shop, back, settings, loading
// screen. Each part starts from the screen the part before it left, so steps cannot be moved or
// dropped on their own.
TEST_F(MenusE2ETest, MenuShopSettingsAndLoadingByPath) {
    Platform::World world(logSink_);
    Platform::UI::UiTestDriver driver(world, kWidth, kHeight);
    driver.SetTarget(Target(kWidth, kHeight));
    MenuUI& menu = Build::BuildMenu(world, {clock_, nullptr});
    auto modal = std::make_shared<Testing::FakeMenuModalHost>();
    // The menu stands and has its modal host before FakeAppFlow's constructor hands balances,
    // products and links to the controller.
    menu._modal = modal;
    MenuServices services;
    services.clock = clock_;
    services.links = std::make_shared<Platform::RecordingLinkOpener>();
    FakeAppFlow app(std::move(services));
    // The home button clicked next lies under Buttons, the group this call switches on.
    app.controller.ShowButtons(true);
    driver.Step(2);

    // The menu opens from the home button over the story.
    ASSERT_TRUE(driver.Click("MenuCanvas/Menu/Buttons/BtnHome")) << driver.LastError();
    driver.Step(2);
    ASSERT_TRUE(menu._mainMenu->IsVisible());
    ExpectPicture(driver.Screenshot(), "menu_main.png");

    // The shop button shows the shop with the app flow's products.
    ASSERT_TRUE(driver.Click("MenuCanvas/Menu/Screens/MainMenu/Content/BtnShop")) << driver.LastError();
    driver.Step(2);
    ASSERT_TRUE(menu._shop->IsVisible());
    const auto tiles = menu._shop->Tiles();
    // Three of the five products belong to the Rubies tab. The fatal check also guards the index
    // into tiles on the next line.
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[1]->_info->GetText(), "60 rubies");
    EXPECT_EQ(menu._shopHeader->_ruby->GetText(), "25");
    ASSERT_TRUE(driver.Click("MenuCanvas/Menu/Screens/Shop/Content/RubyItem")) << driver.LastError();
    // Comparing the whole list proves two things: the click reached the first ruby product, and
    // its action ran exactly once.
    EXPECT_EQ(app.purchases, std::vector<std::string>{"$0.99"});
    ExpectPicture(driver.Screenshot(), "menu_shop.png");

    // Back to the main menu, then the settings: dragging the volume slider stores the setting.
    ASSERT_TRUE(driver.Click("MenuCanvas/Menu/Screens/Shop/BtnClose")) << driver.LastError();
    // The shop was opened from the main menu, so a single click on its close button goes back
    // there and does not close the layer.
    ASSERT_TRUE(menu._mainMenu->IsVisible());
    ASSERT_TRUE(driver.Click("MenuCanvas/Menu/Screens/MainMenu/Content/BtnSettings")) << driver.LastError();
    driver.Step(2);
    ASSERT_TRUE(driver.Drag("MenuCanvas/Menu/Screens/GameSettings/Content/RowVolume/SliderMainVolume", {-60, 0}))
        << driver.LastError();
    driver.Step(2);
    ASSERT_FALSE(app.saves.empty());
    // The wide bounds ask only that the slider moved to somewhere inside its range, so the check
    // does not hang on the exact width of the track.
    EXPECT_LT(app.controller.LocalSettings->mainVolume, 0.9f);
    EXPECT_GT(app.controller.LocalSettings->mainVolume, 0.1f);
    // A drag may save more than once; what counts is that the last save holds the value now in
    // force.
    EXPECT_FLOAT_EQ(app.saves.back().mainVolume, app.controller.LocalSettings->mainVolume);
    ExpectPicture(driver.Screenshot(), "menu_settings.png");

    // The loading screen shows a download's progress.
    app.controller.HideMenu();
    // The progress calls below are static, while the result is read from this object, so the check
    // also shows that they reach the layer built here.
    LoadingUI& loading = Build::BuildLoading(world, "1.4.2");
    driver.Step(2);
    // 1536 / 1024 is 1.5 and 10240 / 1024 is 10. The progress set next, 0.15, is the same ratio:
    // 1536 / 10240.
    LoadingUI::SetDataSize(1536, 10240);
    LoadingUI::SetProgress(0.15f);
    driver.Step(2);
    EXPECT_EQ(loading._loadingScreen->_dataSize->GetText(), "1.5MB / 10MB");
    ExpectPicture(driver.Screenshot(), "loading.png");
}

// Packaged resources held in memory.
class MemorySource final : public Common::IResourceSource {
public:
    // Answers before it returns, with a null pointer and size 0 for an unknown name. The bytes
    // handed out belong to files, so they last only while that entry is left alone.
    void LoadData(std::string_view name, BytesCallback onLoaded) override {
        auto it = files.find(std::string(name));
        if (it == files.end()) {
            onLoaded(nullptr, 0, nullptr);
            return;
        }
        onLoaded(it->second.data(), static_cast<std::int32_t>(it->second.size()), nullptr);
    }
    std::map<std::string, std::vector<std::uint8_t>> files;
};

TEST_F(MenusE2ETest, DynamicImageLoadsWhenShownAndFreesWhenHidden) {
    // Width and height differ, so a check for a width of 8 would notice the two being swapped.
    const PixelImage red = Platform::Testing::SolidImage(8, 4, {220, 20, 20, 255});
    const std::string pngPath = ::testing::TempDir() + "dynamic_image_red.png";
    // WritePng returns its error text; an empty string means the file was written.
    ASSERT_EQ(Platform::WritePng(pngPath, red), "");
    auto source = std::make_shared<MemorySource>();
    {
        FILE* f = std::fopen(pngPath.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        std::vector<std::uint8_t> bytes(4096);
        // fread's count trims the buffer to the bytes really read. The picture has to fit in 4096
        // bytes, or the copy would be cut short.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
        source->files["pictures/red.png"] = bytes;
        source->files["pictures/short.png"] = std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12);
    }
    Platform::World world(logSink_);
    Platform::UI::UiTestDriver driver(world, 64, 64);
    auto& canvas = Platform::UI::Build::MakeCanvas(world, "Canvas", {64, 64});
    Platform::Object& holder = Platform::UI::Build::UiObject(canvas.GetObject(), "Picture");
    // Switched off before the component is added, so that _path and _keepAspect are set by the
    // time the image is first shown.
    holder.SetActive(false);
    auto& image = holder.AddComponent<DynamicImage>(source);
    image._path = "pictures/red.png";
    image._keepAspect = true;
    holder.SetActive(true);
    // No frame is stepped first: MemorySource answers within the call, so the texture is there as
    // soon as the holder is active.
    ASSERT_TRUE(image.Texture());
    EXPECT_EQ(image.Texture()->Width(), 8);
    auto* control = holder.GetComponent<Platform::UI::Image>();
    ASSERT_NE(control, nullptr);  // added when missing
    EXPECT_TRUE(control->PreserveAspect());
    // Kept so that the texture can still be asked about after hiding, when the image itself no
    // longer gives it out.
    const auto texture = image.Texture();
    holder.SetActive(false);
    EXPECT_FALSE(image.Texture());
    EXPECT_TRUE(texture->IsDestroyed());
    EXPECT_EQ(control->GetSprite()->GetTexture(), Platform::UI::BlackTexture());
    // Showing the holder again loads the picture anew, since the first texture was destroyed.
    holder.SetActive(true);
    ASSERT_TRUE(image.Texture());
    holder.SetActive(false);
    image._path = "pictures/short.png";  // fewer than 16 bytes: black, nothing held
    holder.SetActive(true);
    EXPECT_FALSE(image.Texture());
    EXPECT_EQ(control->GetSprite()->GetTexture(), Platform::UI::BlackTexture());
    // Any picture the texture loader reads: a 3 x 2 BMP of 24-bit rows, bottom row first.
    std::vector<std::uint8_t> bmp = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                     3,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 24, 0,
                                     0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    // Three pixels of three bytes make 9, and 3 bytes of padding bring the row to 12, so the two
    // rows add 24 bytes.
    for (int row = 0; row < 2; ++row) {
        for (int x = 0; x < 3; ++x) bmp.insert(bmp.end(), {30, 200, 40});  // blue, green, red
        bmp.insert(bmp.end(), {0, 0, 0});                                  // rows are padded to four bytes
    }
    source->files["pictures/green.bmp"] = bmp;
    // The path is changed while the holder is hidden, because the load happens on showing.
    holder.SetActive(false);
    image._path = "pictures/green.bmp";
    holder.SetActive(true);
    ASSERT_TRUE(image.Texture());
    EXPECT_EQ(image.Texture()->Width(), 3);
    EXPECT_EQ(image.Texture()->Height(), 2);

    // One made without the packaged resources shows black, and says so once.
    const std::string unpackaged = "DynamicImage: made without the packaged resources; \"pictures/red.png\"";
    Platform::Object& bare = Platform::UI::Build::UiObject(canvas.GetObject(), "Unpackaged");
    bare.SetActive(false);
    auto& blind = bare.AddComponent<DynamicImage>(nullptr);
    blind._path = "pictures/red.png";
    // Shown twice on purpose: both times the image must be black, yet the count after the loop
    // allows just one warning.
    for (int shown = 0; shown < 2; ++shown) {
        bare.SetActive(true);
        EXPECT_FALSE(blind.Texture());
        EXPECT_EQ(bare.GetComponent<Platform::UI::Image>()->GetSprite()->GetTexture(), Platform::UI::BlackTexture());
        bare.SetActive(false);
    }
    EXPECT_EQ(logSink_->Count(Platform::LogLevel::Warning, unpackaged), 1u);
}

TEST_F(MenusE2ETest, RoundedCornersCutTheCornersOfAnImage) {
    Platform::World world(logSink_);
    Platform::UI::UiTestDriver driver(world, 100, 100);
    driver.SetTarget(Target(100, 100));
    auto& canvas = Platform::UI::Build::MakeCanvas(world, "Canvas", {100, 100});
    auto& image = Platform::UI::Build::Panel(canvas.GetObject(), "Rounded", {0.2f, 0.6f, 0.9f, 1.0f});
    // An 80 by 80 panel centred on the 100 by 100 canvas covers 10 to 90 on both axes, which gives
    // the sample points below.
    Platform::UI::RectTransform::Of(image.GetObject()).Place({0.5f, 0.5f}, {0, 0}, {80, 80});
    auto& corners = image.GetObject().AddComponent<RoundedCorners>();
    corners._radius = 20;
    driver.Step(2);
    // With a black background, a corner that is cut away reads as black.
    const PixelImage shot = driver.Screenshot(Platform::Color::Black());
    // Centre and edge middles are drawn; the very corners of the rectangle are not.
    EXPECT_TRUE(Platform::Testing::PixelNear(shot, 50, 50, {51, 153, 230, 255}, 8));
    EXPECT_TRUE(Platform::Testing::PixelNear(shot, 12, 50, {51, 153, 230, 255}, 8));
    // With radius 20 the arc of this corner is centred on (30, 30). The pixel lies about 26 away,
    // so it is outside the arc though inside the panel. (88, 88) mirrors this at the opposite
    // corner, around (70, 70).
    EXPECT_TRUE(Platform::Testing::PixelNear(shot, 11, 11, {0, 0, 0, 255}, 8));
    EXPECT_TRUE(Platform::Testing::PixelNear(shot, 88, 88, {0, 0, 0, 255}, 8));
}

}  // namespace
}  // namespace Taleweave::Player::UI
