/*
 * Builds the menu and the loading layer in code and hands their parts to the components that run
 * them. BuildMenu makes the canvas and the MenuUI, then the header and the screens, whose buttons
 * hold handles to that menu; it fills the menu's own fields near the end and hides the screens.
 * Screens are put together asleep, so that their components find their fields when they wake.
 * Sibling order decides what covers what, so the order in which parts are made matters.
 * BuildLoading makes a separate canvas, whose amount, bar and HUD stay hidden until LoadingUI's
 * operations show them.
 */
#include "player/ui/menus/menu_builders.h"

#include <utility>

#include "platform/ui/layout.h"
#include "platform/ui/ui_builder.h"
#include "player/ui/i18n_string.h"
#include "player/ui/menus/rounded_corners.h"

namespace Taleweave::Player::UI::Build {

namespace B = Platform::UI::Build;
using Platform::Color;
using Platform::Object;
using Platform::Vector2;
using Platform::UI::RectTransform;

namespace {

constexpr Color kBackground{0.93f, 0.90f, 0.86f, 1.0f};
constexpr Color kTile{1.0f, 0.98f, 0.94f, 1.0f};
constexpr Color kRuby{0.85f, 0.15f, 0.3f, 1.0f};
constexpr Color kTicket{0.95f, 0.7f, 0.15f, 1.0f};
constexpr Color kDark{0.2f, 0.18f, 0.22f, 1.0f};
// The back and close buttons in a screen's top corners.
constexpr float kCornerButtonWidth = 52.0f;
constexpr const char* kAppName = "Taleweave";
// Where a screen's content begins: below the caption and the header of balances, which may
// show over any screen.
constexpr float kContentTop = kHeaderTop + 44.0f;
// The shop's tabs.
constexpr float kShopTop = kContentTop;

template <class C>
C& Top(C& c, float top, Vector2 size, float x = 0.0f) {
    // `top` counts downwards from the parent's upper edge while y grows upwards, hence the minus:
    // a top of 14 becomes y = -14. {0.5, 1} is the middle of that edge, so `x` shifts the control
    // sideways from the centre.
    RectTransform::Of(c.GetObject()).Place({0.5f, 1.0f}, {x, -top}, size);
    return c;
}
Object& TopObject(Object& o, float top, Vector2 size, float x = 0.0f) {
    RectTransform::Of(o).Place({0.5f, 1.0f}, {x, -top}, size);
    return o;
}

// Screens read their scene fields when they wake: the builders fill the fields while the object
// is inactive and then activate it.
template <class T, class... Args>
T& AddAsleep(Object& object, Args&&... args) {
    // A component added to an active object would wake at once, with its handles still empty. The
    // caller fills them and then activates the object; BuildShop alone leaves its screen asleep.
    object.SetActive(false);
    return object.AddComponent<T>(std::forward<Args>(args)...);
}

Object& Screen(Object& parent, const char* name) {
    Object& screen = B::UiObject(parent, name);
    RectTransform::Of(screen).Stretch();
    // Made before the screen's other children, so the background lies under them.
    B::Panel(screen, "Background", kBackground);
    return screen;
}

// A label that only shows: presses go through it to what lies under it.
Platform::UI::Text& Label(Object& parent, std::string name, std::string_view text, int size,
                          Color color = B::kTextColor) {
    auto& label = B::Label(parent, std::move(name), text, size, color);
    label.SetRaycastTarget(false);
    return label;
}

// A screen's caption, between the corner buttons; a long one shrinks to fit.
Platform::UI::Text& Caption(Object& screen, const char* key) {
    // A corner button starts 8 from the side and is 52 wide, so it ends at 60. Taking 2 * (52 +
    // 12) = 128 off the width starts the centred caption at 64, which leaves a gap of 4 on either
    // side.
    auto& t = Top(Label(screen, "Title", key, 24), 14, {kMenuWidth - 2 * (kCornerButtonWidth + 12), 34});
    t.SetAlignment(Platform::UI::TextAnchor::MiddleCenter);
    t.SetResizeTextForBestFit(true);
    t.SetResizeTextMinSize(12);
    t.SetResizeTextMaxSize(24);
    return t;
}

Platform::Handle<Platform::UI::Text> TitleLabel(Object& screen, const char* key) {
    // The text is still the bare key here. BuildMainMenu registers its caption for translation
    // itself; the screens built with this function get the handle as their `_title` instead.
    return Platform::Handle<Platform::UI::Text>(&Caption(screen, key));
}

// A fixed label written as its text key: it shows the key's text in the reader's language.
Platform::UI::Text& Keyed(Platform::UI::Text& label) {
    I18NString::Register(&label);
    return label;
}

// The same for the label of a button or toggle.
void KeyedLabel(Object& control) {
    if (auto* label = control.GetComponentInChildren<Platform::UI::Text>(true)) I18NString::Register(label);
}

Object& Column(Object& parent, const char* name, float top, Vector2 size) {
    Object& c = TopObject(B::UiObject(parent, name), top, size);
    auto& group = c.AddComponent<Platform::UI::VerticalLayoutGroup>();
    group.SetSpacing(8);
    group.SetChildAlignment({0.5f, 0.0f});
    // The group sets positions but not sizes, so children must bring their own size, as the menu's
    // buttons and the shop's tiles do with SetSizeDelta.
    group.SetChildControlSize(false, false);
    group.SetChildForceExpand(false, false);
    return c;
}

Platform::UI::Button& CornerButton(Object& screen, const char* name, const char* label, float x) {
    auto& b = B::MakeButton(screen, name, label, 16);
    // Just the sign of `x` counts: below 0 the button goes to the left corner, otherwise to the
    // right, 8 from the side and 14 from the top in both cases.
    RectTransform::Of(b.GetObject())
        .Place({x < 0 ? 0.0f : 1.0f, 1.0f}, {x < 0 ? 8.0f : -8.0f, -14.0f}, {kCornerButtonWidth, 34});
    return b;
}

MainMenuUI& BuildMainMenu(Object& root, MenuUI& menuRoot) {
    Object& screen = Screen(root, "MainMenu");
    // Listeners hold a handle, not a reference, so a press that comes after the menu is gone finds
    // nothing and does nothing. The other builders do the same.
    Platform::Handle<MenuUI> m(&menuRoot);
    CornerButton(screen, "BtnClose", "X", 1).OnClick().AddPersistentListener([m] {
        if (auto* menuUi = m.Get()) menuUi->OnCloseBtn();
    });
    I18NString::Register(&Caption(screen, "MENU_TITLE"));
    Object& content = Column(screen, "Content", kContentTop, {260, 540});
    // Text keys: the main menu registers every label with an underscore when it wakes.
    const char* labels[] = {"MENU_RESTART",  "MENU_SEASONS",      "MENU_SHOP",     "MENU_PROFILE", "MENU_SETTINGS",
                            "MENU_MINIGAME", "MENU_MORE_STORIES", "MENU_FACEBOOK", "MENU_TWITTER", "MENU_INSTAGRAM",
                            "MENU_VK"};
    // The label at index i goes to the button whose id is i, so the array must keep the order of
    // ButtonID, and a new button needs a label and a higher bound. The column has room for these
    // eleven: 11 * 40 plus 10 gaps of 8 is 520 of its 540.
    for (int i = 0; i < 11; ++i) {
        auto& button =
            B::MakeButton(content, MainMenuUI::ButtonName(static_cast<MainMenuUI::ButtonID>(i)), labels[i], 18);
        RectTransform::Of(button.GetObject()).SetSizeDelta({240, 40});
        // A mark 4 in from the button's top right corner, hidden until something turns it on.
        auto& badge = B::Panel(button.GetObject(), "Badge", kRuby);
        RectTransform::Of(badge.GetObject()).Place({1, 1}, {-4, -4}, {14, 14});
        badge.GetObject().SetActive(false);
    }
    auto& menu = AddAsleep<MainMenuUI>(screen);
    menu._content = Platform::Handle<Object>(&content);
    screen.SetActive(true);
    return menu;
}

ShopItemUI& ShopTile(Object& parent, const char* name, const char* currencyKey, Color color) {
    auto& button = B::MakeButton(parent, name, "", 16);
    RectTransform::Of(button.GetObject()).SetSizeDelta({300, 56});
    button.GetComponent<Platform::UI::Image>()->SetColor(kTile);
    // MakeButton brings a label of its own, which would lie over the tile's Info and Price. It is
    // hidden, not removed. The hot deals, the season tile and the video button treat theirs the
    // same way.
    if (Object* t = button.GetObject().FindChild("Text")) t->SetActive(false);
    auto& icon = B::Panel(button.GetObject(), "Icon", color);
    RectTransform::Of(icon.GetObject()).Place({0, 0.5f}, {8, 0}, {40, 40});
    auto& info = Label(button.GetObject(), "Info", "", 18);
    // The parts share the tile's width of 300 without overlapping: the icon covers 8 to 48, the
    // info 56 to 196 and the price 196 to 292. Widening one of them means moving its neighbour;
    // longer texts shrink to fit instead.
    RectTransform::Of(info.GetObject()).Place({0, 0.5f}, {56, 0}, {140, 30});
    info.SetAlignment(Platform::UI::TextAnchor::MiddleLeft);
    info.SetResizeTextForBestFit(true);
    info.SetResizeTextMinSize(10);
    info.SetResizeTextMaxSize(18);
    auto& price = Label(button.GetObject(), "Price", "", 18);
    price.SetAlignment(Platform::UI::TextAnchor::MiddleRight);
    RectTransform::Of(price.GetObject()).Place({1, 0.5f}, {-8, 0}, {96, 30});
    price.SetResizeTextForBestFit(true);
    price.SetResizeTextMinSize(10);
    price.SetResizeTextMaxSize(18);
    auto& tile = button.GetObject().AddComponent<ShopItemUI>();
    tile._price = Platform::Handle<Platform::UI::Text>(&price);
    tile._info = Platform::Handle<Platform::UI::Text>(&info);
    tile._icon = Platform::Handle<Platform::UI::Image>(&icon);
    // The key is stored as it stands; the tile is given the name of a format, not a finished text.
    tile._currency = currencyKey;
    return tile;
}

ShopHotDealUI& HotDeal(Object& parent, const char* name, const char* currencyKey, Color color) {
    auto& button = B::MakeButton(parent, name, "", 16);
    // The tabs are 36 high, so this starts 10 below them and ends at kShopTop + 116, 12 above the
    // list. Both hot deals and the earn-points button use this same slot and would cover one
    // another if shown together.
    Top(button, kShopTop + 46, {300, 70});
    button.GetComponent<Platform::UI::Image>()->SetColor(color);
    if (Object* t = button.GetObject().FindChild("Text")) t->SetActive(false);
    // The panel is the tab's highlighted offer, which is listed among the tiles too: its badge
    // says so.
    auto& badge = Label(button.GetObject(), "Badge", "SHOP_HOT_DEAL", 13, Color::White());
    RectTransform::Of(badge.GetObject()).Place({0, 1}, {12, -4}, {170, 20});
    badge.SetResizeTextForBestFit(true);
    badge.SetResizeTextMinSize(8);
    badge.SetResizeTextMaxSize(13);
    auto& title = Label(button.GetObject(), "Title", "", 20, Color::White());
    RectTransform::Of(title.GetObject()).Place({0, 0}, {12, 8}, {170, 30});
    title.SetResizeTextForBestFit(true);
    title.SetResizeTextMinSize(10);
    title.SetResizeTextMaxSize(20);
    auto& price = Label(button.GetObject(), "Price", "", 20, Color::White());
    price.SetAlignment(Platform::UI::TextAnchor::MiddleRight);
    RectTransform::Of(price.GetObject()).Place({1, 0.5f}, {-12, 0}, {100, 30});
    price.SetResizeTextForBestFit(true);
    price.SetResizeTextMinSize(10);
    price.SetResizeTextMaxSize(20);
    auto& deal = button.GetObject().AddComponent<ShopHotDealUI>();
    deal._price = Platform::Handle<Platform::UI::Text>(&price);
    deal._title = Platform::Handle<Platform::UI::Text>(&title);
    deal._currency = currencyKey;
    return deal;
}

ShopHeaderUI& BuildHeader(Object& menuObject, MenuUI& menu, const std::shared_ptr<const Platform::Clock>& clock) {
    // The header is a child of the menu object, not of "Screens", so hiding the screens leaves it
    // alone, and being made after "Screens" it is drawn over them.
    Object& header = B::UiObject(menuObject, "Header");
    // Under the row of corner buttons, clear of the story's text box at the bottom.
    RectTransform::Of(header).Place({0.5f, 1.0f}, {0, -kHeaderTop}, {340, 36});
    Platform::Handle<MenuUI> m(&menu);
    // Each box is a button: a tap opens the shop on the tab of its currency.
    const auto box = [&](const char* name, Color color, float x, void (MenuUI::*onTap)()) -> Object& {
        auto& image = B::Panel(header, name, kTile);
        // Two boxes of 160 centred at -85 and 85 leave a gap of 10 and take up 330 of the header's
        // 340.
        RectTransform::Of(image.GetObject()).Place({0.5f, 0.5f}, {x, 0}, {160, 32});
        auto& button = image.GetObject().AddComponent<Platform::UI::Button>();
        button.SetTargetGraphic(&image);
        button.OnClick().AddPersistentListener([m, onTap] {
            if (auto* menuUi = m.Get()) (menuUi->*onTap)();
        });
        auto& mark = B::Panel(image.GetObject(), "Icon", color);
        RectTransform::Of(mark.GetObject()).Place({0, 0.5f}, {6, 0}, {22, 22});
        // The whole box is the tap target, so the icon must let presses through, as the count does
        // by being a Label.
        mark.SetRaycastTarget(false);
        auto& count = Label(image.GetObject(), "Count", "0", 18);
        RectTransform::Of(count.GetObject()).Place({0, 0.5f}, {34, 0}, {50, 28});
        count.SetAlignment(Platform::UI::TextAnchor::MiddleLeft);
        return image.GetObject();
    };
    Object& ruby = box("RubyBox", kRuby, -85, &MenuUI::OnShopRuby);
    Object& ticket = box("TicketBox", kTicket, 85, &MenuUI::OnShopTicket);
    Object& counterObject = B::UiObject(ticket, "Countdown");
    // Inside the ticket box the count covers 34 to 84 and the countdown 84 to 156, so the two just
    // meet.
    RectTransform::Of(counterObject).Place({1, 0.5f}, {-4, 0}, {72, 28});
    auto& counterText = Label(counterObject, "Text", "", 14);
    RectTransform::Of(counterText.GetObject()).Stretch();
    auto& counter = counterObject.AddComponent<CountdownLabelUI>(clock);
    counter._text = Platform::Handle<Platform::UI::Text>(&counterText);
    auto& h = header.AddComponent<ShopHeaderUI>();
    // The box builder returns its object alone, so the count is found again by name. The result is
    // used unchecked: renaming "Count" in the box means renaming it here and in the next line.
    h._ruby = Platform::Handle<Platform::UI::Text>(ruby.FindChild("Count")->GetComponent<Platform::UI::Text>());
    h._ticket = Platform::Handle<Platform::UI::Text>(ticket.FindChild("Count")->GetComponent<Platform::UI::Text>());
    h._rubyRect = Platform::Handle<Object>(&ruby);
    h._ticketRect = Platform::Handle<Object>(&ticket);
    h._counter = Platform::Handle<CountdownLabelUI>(&counter);
    header.SetActive(false);
    return h;
}

ShopUI& BuildShop(Object& root, ShopHeaderUI& header, MenuUI& menu) {
    Object& screen = Screen(root, "Shop");
    auto title = TitleLabel(screen, "SHOP_TITLE");
    Object& tabs = TopObject(B::UiObject(screen, "Tabs"), kShopTop, {330, 36});
    auto& group = tabs.AddComponent<Platform::UI::ToggleGroup>();
    const auto tab = [&](const char* name, const char* label, float x) {
        auto& t = B::MakeToggle(tabs, name, label, &group);
        KeyedLabel(t.GetObject());
        // Tabs 106 wide, set 110 apart, leave gaps of 4 and span 326 of the row's 330.
        RectTransform::Of(t.GetObject()).Place({0.5f, 0.5f}, {x, 0}, {106, 30});
        if (auto* text = t.GetObject().GetComponentInChildren<Platform::UI::Text>(true)) {
            text->SetResizeTextForBestFit(true);
            text->SetResizeTextMinSize(9);
            // The label's present size is the upper limit, so best fit can shrink a long
            // translation but not enlarge a short one.
            text->SetResizeTextMaxSize(text->FontSize());
        }
        return Platform::Handle<Platform::UI::Toggle>(&t);
    };
    auto rubies = tab("TabRubies", "SHOP_TAB_RUBIES", -110);
    auto tickets = tab("TabTickets", "SHOP_TAB_TICKETS", 0);
    auto exchange = tab("TabExchange", "SHOP_TAB_EXCHANGE", 110);
    auto& rubyDeal = HotDeal(screen, "HotDealRuby", "SHOP_RUBIES_FORMAT", kRuby);
    auto& ticketDeal = HotDeal(screen, "HotDealTicket", "SHOP_TICKETS_FORMAT", kTicket);
    auto& earnButton = B::MakeButton(screen, "EarnPoints", "SHOP_EARN_POINTS", 18);
    Top(earnButton, kShopTop + 46, {300, 70});
    auto& points = B::Label(earnButton.GetObject(), "Points", "0", 18);
    RectTransform::Of(points.GetObject()).Place({0, 0.5f}, {10, 0}, {80, 30});
    auto& earn = earnButton.GetObject().AddComponent<ShopEarnPointsUI>();
    earn._points = Platform::Handle<Platform::UI::Text>(&points);
    earn._buttonText = Platform::Handle<Platform::UI::Text>(
        earnButton.GetObject().FindChild("Text")->GetComponent<Platform::UI::Text>());
    Object& content = Column(screen, "Content", kShopTop + 128, {320, 400});
    // The four tiles are made under the screen, not under Content, so the column does not arrange
    // them.
    auto& rubyItem = ShopTile(screen, "RubyItem", "SHOP_RUBIES_FORMAT", kRuby);
    auto& ticketItem = ShopTile(screen, "TicketItem", "SHOP_TICKETS_FORMAT", kTicket);
    auto& rubyExchange = ShopTile(screen, "RubyExchangeItem", "SHOP_RUBIES_FORMAT", kRuby);
    auto& ticketExchange = ShopTile(screen, "TicketExchangeItem", "SHOP_TICKETS_FORMAT", kTicket);
    Platform::Handle<MenuUI> m(&menu);
    CornerButton(screen, "BtnClose", "X", 1).OnClick().AddPersistentListener([m] {
        if (auto* menuUi = m.Get()) menuUi->OnCloseBtn();
    });
    auto& shop = AddAsleep<ShopUI>(screen);
    shop._title = title;
    shop._content = Platform::Handle<Object>(&content);
    shop._rubiesTab = rubies;
    shop._ticketsTab = tickets;
    shop._exchangeTab = exchange;
    shop._rubyItem = Platform::Handle<ShopItemUI>(&rubyItem);
    shop._ticketItem = Platform::Handle<ShopItemUI>(&ticketItem);
    shop._rubyExchangeItem = Platform::Handle<ShopItemUI>(&rubyExchange);
    shop._ticketExchangeItem = Platform::Handle<ShopItemUI>(&ticketExchange);
    shop._rubyHotDeal = Platform::Handle<ShopHotDealUI>(&rubyDeal);
    shop._ticketHotDeal = Platform::Handle<ShopHotDealUI>(&ticketDeal);
    shop._earnPoints = Platform::Handle<ShopEarnPointsUI>(&earn);
    // BuildHeader must have run before this, as the shop shares the menu's one header instead of
    // making its own.
    shop._shopHeader = Platform::Handle<ShopHeaderUI>(&header);
    // Not woken here: the shop takes its texts that are keys of the language table when it
    // is first shown, and the table arrives after the menu is built.
    return shop;
}

GameSettingsUI& GameSettingsPanel(Object& parent, const char* name, float top, bool withBackground) {
    // Two uses in one: a screen of its own with background, or a 340 by 240 panel set into another
    // screen. `top` matters for the panel alone, which is why BuildMenu passes 0 for the full
    // screen. In the panel the content starts at 60 and is 180 high, so it ends exactly at the
    // lower edge.
    Object& screen = withBackground ? Screen(parent, name) : TopObject(B::UiObject(parent, name), top, {340, 240});
    auto title = TitleLabel(screen, "SETTINGS_GAME_TITLE");
    Object& content = TopObject(B::UiObject(screen, "Content"), withBackground ? kContentTop : 60.0f, {320, 180});
    const char* rows[][2] = {{"RowVolume", "SETTINGS_VOLUME"},
                             {"RowTextBackground", "SETTINGS_TEXT_BACKGROUND"},
                             {"RowAutoSpeed", "SETTINGS_AUTO_SPEED"}};
    // Entry i belongs to row i above. The component receives a handle to the toggle but none to
    // the sliders, which it can reach just through `_content`, so their names should not be
    // changed lightly.
    const char* sliders[] = {"SliderMainVolume", "SliderTextBackgroundAlpha", "SliderAutoModeSpeed"};
    for (int i = 0; i < 3; ++i) {
        // Rows are 40 high, one every 44: they start at 0, 44 and 88, and the toggle's row follows
        // at 132, ending at 172 of 180. Across, the label ends at 140 and the slider starts at
        // 150.
        Object& row = TopObject(B::UiObject(content, rows[i][0]), static_cast<float>(i) * 44.0f, {320, 40});
        auto& label = Keyed(B::Label(row, "Label", rows[i][1], 16));
        RectTransform::Of(label.GetObject()).Place({0, 0.5f}, {0, 0}, {140, 30});
        auto& slider = B::MakeSlider(row, sliders[i], 0.0f, 1.0f);
        RectTransform::Of(slider.GetObject()).Place({1, 0.5f}, {0, 0}, {170, 26});
    }
    Object& row = TopObject(B::UiObject(content, "RowTextAnimation"), 132, {320, 40});
    auto& label = Keyed(B::Label(row, "Label", "SETTINGS_TEXT_ANIMATION", 16));
    RectTransform::Of(label.GetObject()).Place({0, 0.5f}, {0, 0}, {200, 30});
    auto& toggle = B::MakeToggle(row, "ToggleTextAnimation", "");
    RectTransform::Of(toggle.GetObject()).Place({1, 0.5f}, {0, 0}, {40, 30});
    auto& settings = AddAsleep<GameSettingsUI>(screen);
    settings._title = title;
    settings._content = Platform::Handle<Object>(&content);
    settings._textAnimation = Platform::Handle<Platform::UI::Toggle>(&toggle);
    screen.SetActive(true);
    return settings;
}

template <class T>
T& UserSettingsScreen(Object& root, const char* name, const char* titleKey, float contentTop,
                      const std::shared_ptr<IClipboard>& clipboard) {
    // Shared by the user and the general settings. T must be constructible from the clipboard,
    // have the four fields filled below and convert to UserSettingsUI, since the id button's
    // listener keeps it as one.
    Object& screen = Screen(root, name);
    auto title = TitleLabel(screen, titleKey);
    auto& idButton = B::MakeButton(screen, "UserID", "", 16);
    Top(idButton, kContentTop, {320, 34});
    // A long id shrinks to stay on its one line.
    auto* idText = idButton.GetObject().FindChild("Text")->GetComponent<Platform::UI::Text>();
    idText->SetResizeTextForBestFit(true);
    idText->SetResizeTextMinSize(8);
    idText->SetResizeTextMaxSize(16);
    // Callers pass kContentTop + 50, which leaves 16 under the id button. The two buttons fill 0
    // to 40 and 50 to 90 of the 100 here.
    Object& content = TopObject(B::UiObject(screen, "Content"), contentTop, {300, 100});
    auto& changeName = B::MakeButton(content, "BtnChangeName", "SETTINGS_CHANGE_NAME", 18);
    KeyedLabel(changeName.GetObject());
    Top(changeName, 0, {260, 40});
    auto& language = B::MakeButton(content, "BtnLanguage", "SETTINGS_LANGUAGE", 18);
    KeyedLabel(language.GetObject());
    Top(language, 50, {260, 40});
    // The notice that the id was copied: near the bottom, clear of the rows.
    auto& popup = B::Panel(screen, "Popup", kDark);
    RectTransform::Of(popup.GetObject()).Place({0.5f, 0.0f}, {0, 48}, {240, 34});
    popup.SetRaycastTarget(false);
    auto& popupText = Keyed(Label(popup.GetObject(), "Text", "SETTINGS_ID_COPIED", 16, Color::White()));
    RectTransform::Of(popupText.GetObject()).Stretch();
    popupText.SetAlignment(Platform::UI::TextAnchor::MiddleCenter);
    // Starts hidden; the component gets it as `_popup`.
    popup.GetObject().SetActive(false);
    auto& s = AddAsleep<T>(screen, clipboard);
    s._title = title;
    s._userID = Platform::Handle<Platform::UI::Text>(
        idButton.GetObject().FindChild("Text")->GetComponent<Platform::UI::Text>());
    s._content = Platform::Handle<Object>(&content);
    s._popup = Platform::Handle<Object>(&popup.GetObject());
    screen.SetActive(true);
    // The listener is added once the component exists, because the button is made before it and
    // has nothing to call until then.
    Platform::Handle<UserSettingsUI> handle(&s);
    idButton.OnClick().AddPersistentListener([handle] {
        if (auto* u = handle.Get()) u->OnProfile();
    });
    return s;
}

void BackButton(Object& screen, MenuUI& menu) {
    Platform::Handle<MenuUI> m(&menu);
    // Goes to the same OnCloseBtn as the X of the main menu and the shop; the seasons' X calls
    // OnCloseAllBtn instead, so there the two corners act differently.
    CornerButton(screen, "BtnBack", "<", -1).OnClick().AddPersistentListener([m] {
        if (auto* menuUi = m.Get()) menuUi->OnCloseBtn();
    });
}

SeasonSelectionUI& BuildSeasons(Object& root, MenuUI& menu) {
    Object& screen = Screen(root, "Seasons");
    auto title = TitleLabel(screen, "SEASONS_TITLE");
    Object& content = Column(screen, "Content", kContentTop, {320, 520});
    // A second container with the same place, size and layout settings as Content, so tiles look
    // alike in either. Three tiles need 3 * 150 + 2 * 8 = 466 of the 520; a fourth makes it 624,
    // which needs scrolling. It starts hidden, and the screen is handed both.
    auto& scroll = B::MakeScrollView(screen, "Scroll");
    Top(scroll, kContentTop, {320, 520});
    Object& scrollContent = scroll.Content()->GetObject();
    auto& group = scrollContent.AddComponent<Platform::UI::VerticalLayoutGroup>();
    group.SetSpacing(8);
    group.SetChildAlignment({0.5f, 0.0f});
    group.SetChildControlSize(false, false);
    group.SetChildForceExpand(false, false);
    // Makes the scrolled content as tall as its tiles need, which gives the view its range; the
    // layout group by itself does not resize its own object.
    scrollContent.AddComponent<Platform::UI::ContentSizeFitter>().SetVerticalFit(
        Platform::UI::ContentSizeFitter::FitMode::PreferredSize);
    scroll.GetObject().SetActive(false);
    auto& button = B::MakeButton(screen, "Item", "", 16);
    RectTransform::Of(button.GetObject()).SetSizeDelta({300, 150});
    if (Object* t = button.GetObject().FindChild("Text")) t->SetActive(false);
    auto& image = B::Panel(button.GetObject(), "Image", Color::White());
    RectTransform::Of(image.GetObject()).Stretch();
    image.SetRaycastTarget(false);
    // The tile and its title band have rounded corners (the picture keeps its own shape).
    button.GetObject().AddComponent<RoundedCorners>()._radius = 14.0f;
    // Made after the picture and before the title band, so the translucent tint covers the picture
    // but not the title.
    auto& selection = B::Panel(button.GetObject(), "Selection", {0.25f, 0.5f, 0.9f, 0.35f});
    RectTransform::Of(selection.GetObject()).Stretch();
    selection.SetRaycastTarget(false);
    auto& titleRect = B::Panel(button.GetObject(), "TitleRect", {0, 0, 0, 0.55f});
    RectTransform::Of(titleRect.GetObject()).Place({0.5f, 0.0f}, {0, 0}, {300, 34});
    titleRect.SetRaycastTarget(false);
    titleRect.GetObject().AddComponent<RoundedCorners>()._radius = 14.0f;
    auto& itemTitle = B::Label(titleRect.GetObject(), "Title", "", 18, Color::White());
    // The title keeps clear of the band's rounded ends.
    RectTransform& titleText = RectTransform::Of(itemTitle.GetObject());
    titleText.Stretch();
    // 14 on either side equals the radius of the band's corners.
    titleText.SetOffsetMin({14, 0});
    titleText.SetOffsetMax({-14, 0});
    auto& item = button.GetObject().AddComponent<SeasonItemUI>();
    item._titleRect = Platform::Handle<Object>(&titleRect.GetObject());
    item._selectionRect = Platform::Handle<Object>(&selection.GetObject());
    item._title = Platform::Handle<Platform::UI::Text>(&itemTitle);
    item._image = Platform::Handle<Platform::UI::Image>(&image);
    selection.GetObject().SetActive(false);
    BackButton(screen, menu);
    Platform::Handle<MenuUI> m(&menu);
    auto& close = CornerButton(screen, "BtnClose", "X", 1);
    close.OnClick().AddPersistentListener([m] {
        if (auto* menuUi = m.Get()) menuUi->OnCloseAllBtn();
    });
    auto& seasons = AddAsleep<SeasonSelectionUI>(screen);
    seasons._title = title;
    seasons._content = Platform::Handle<Object>(&content);
    seasons._scroll = Platform::Handle<Platform::UI::ScrollRect>(&scroll);
    seasons._item = Platform::Handle<SeasonItemUI>(&item);
    // BackButton returns nothing, so its button is looked up by name: it must have been called on
    // this screen before, and "BtnBack" must match the name used there.
    seasons._backBtn = Platform::Handle<Object>(screen.FindChild("BtnBack"));
    seasons._closeBtn = Platform::Handle<Object>(&close.GetObject());
    screen.SetActive(true);
    return seasons;
}

}  // namespace

MenuUI& BuildMenu(Platform::World& world, const MenuScreenServices& services) {
    // Without a clock from the caller the system's is used. The ticket countdown and the video
    // button share this one clock, so a test that supplies its own controls both.
    const std::shared_ptr<const Platform::Clock> clock =
        services.clock ? services.clock : std::make_shared<Platform::SystemClock>();
    auto& canvas = B::MakeCanvas(world, "MenuCanvas", {kMenuWidth, kMenuHeight});
    Object& menuObject = B::UiObject(canvas.GetObject(), "Menu");
    RectTransform::Of(menuObject).Stretch();
    auto& fade = B::Panel(menuObject, "Fade", {0, 0, 0, 0.5f});
    fade.GetObject().SetActive(false);
    Object& root = B::UiObject(menuObject, "Screens");
    RectTransform::Of(root).Stretch();
    // Comes before the header and the screens, which need the menu for their listeners. Its own
    // fields can be filled just once those parts exist, further below.
    auto& menu = menuObject.AddComponent<MenuUI>();
    auto& header = BuildHeader(menuObject, menu, clock);
    auto& main = BuildMainMenu(root, menu);
    auto& shop = BuildShop(root, header, menu);
    auto& game = GameSettingsPanel(root, "GameSettings", 0, true);
    BackButton(game.GetObject(), menu);
    auto& user = UserSettingsScreen<UserSettingsUI>(root, "UserSettings", "SETTINGS_USER_TITLE", kContentTop + 50,
                                                    services.clipboard);
    BackButton(user.GetObject(), menu);
    auto& general = UserSettingsScreen<GeneralSettingsUI>(root, "GeneralSettings", "SETTINGS_TITLE", kContentTop + 50,
                                                          services.clipboard);
    // The embedded panel is a second GameSettingsUI beside the full screen made above. It starts
    // 10 below the two buttons, whose content ends at kContentTop + 150.
    general._gameSettings = Platform::Handle<GameSettingsUI>(
        &GameSettingsPanel(general.GetObject(), "GameSettings", kContentTop + 160, false));
    // The notice comes over the embedded panel too.
    if (Object* popup = general.GetObject().FindChild("Popup")) {
        // With Background, Title, UserID, Content, Popup and GameSettings there are six children,
        // so the notice moves from index 4 to the last, 5. This must follow the making of the
        // panel, or the panel would end up on top.
        Platform::UI::SetUiSiblingIndex(*popup, static_cast<int>(general.GetObject().ChildCount()) - 1);
    }
    BackButton(general.GetObject(), menu);
    auto& seasons = BuildSeasons(root, menu);

    // The buttons over the story, in the top right corner: the video-ad button, then the home
    // button in the corner. Drawn under the backdrop and the screens: an open screen covers them.
    Object& buttons = B::UiObject(menuObject, "Buttons");
    // The width is the sum of both buttons and a gap of 8: the video button sits at the left end
    // and the home button at the right.
    RectTransform::Of(buttons).Place({1, 1}, {-8, -8}, {kVideoWidth + 8 + kCornerWidth, kCornerHeight});
    Platform::Handle<MenuUI> m(&menu);
    auto& home = B::MakeButton(buttons, "BtnHome", "≡", 20);
    RectTransform::Of(home.GetObject()).Place({1, 0.5f}, {0, 0}, {kCornerWidth, kCornerHeight});
    home.OnClick().AddPersistentListener([m] {
        if (auto* menuUi = m.Get()) menuUi->OnHomeBtn();
    });
    buttons.SetActive(false);
    // The buttons are made after the backdrop, the screens and the header; index 0 moves them
    // beneath these.
    Platform::UI::SetUiSiblingIndex(buttons, 0);

    // Shown with the other buttons over the story once the menu enables it.
    auto& videoButton = B::MakeButton(buttons, "VideoBtn", "", 14);
    RectTransform::Of(videoButton.GetObject()).Place({0, 0.5f}, {0, 0}, {kVideoWidth, kCornerHeight});
    if (Object* t = videoButton.GetObject().FindChild("Text")) t->SetActive(false);
    auto& on = Keyed(Label(videoButton.GetObject(), "On", "VIDEO_READY", 14));
    RectTransform::Of(on.GetObject()).Stretch();
    on.SetAlignment(Platform::UI::TextAnchor::MiddleCenter);
    on.SetResizeTextForBestFit(true);
    on.SetResizeTextMinSize(8);
    on.SetResizeTextMaxSize(14);
    Object& off = B::UiObject(videoButton.GetObject(), "Off");
    RectTransform::Of(off).Stretch();
    auto& counterText = Label(off, "Text", "", 14);
    RectTransform::Of(counterText.GetObject()).Stretch();
    counterText.SetAlignment(Platform::UI::TextAnchor::MiddleCenter);
    // The countdown sits on "Off" itself, so activating "Off" wakes it and restarts its display
    // from the stored end time.
    auto& counter = off.AddComponent<CountdownLabelUI>(clock);
    counter._text = Platform::Handle<Platform::UI::Text>(&counterText);
    auto& video = videoButton.GetObject().AddComponent<VideoAdsBtnUI>();
    video._on = Platform::Handle<Object>(&on.GetObject());
    video._off = Platform::Handle<Object>(&off);
    video._counter = Platform::Handle<CountdownLabelUI>(&counter);
    Platform::Handle<VideoAdsBtnUI> v(&video);
    videoButton.OnClick().AddPersistentListener([v] {
        if (auto* b = v.Get()) b->OnPressed();
    });
    // Hidden separately from its parent, so showing the buttons over the story brings up the home
    // button alone until this one is enabled too.
    videoButton.GetObject().SetActive(false);

    menu._menuRoot = Platform::Handle<Object>(&root);
    menu._mainMenu = Platform::Handle<MainMenuUI>(&main);
    menu._shop = Platform::Handle<ShopUI>(&shop);
    menu._gameSettings = Platform::Handle<GameSettingsUI>(&game);
    menu._userSettings = Platform::Handle<UserSettingsUI>(&user);
    menu._generalSettings = Platform::Handle<GeneralSettingsUI>(&general);
    menu._seasonSelection = Platform::Handle<SeasonSelectionUI>(&seasons);
    menu._fade = Platform::Handle<Object>(&fade.GetObject());
    menu._buttons = Platform::Handle<Object>(&buttons);
    menu._shopHeader = Platform::Handle<ShopHeaderUI>(&header);
    menu._videoBtn = Platform::Handle<VideoAdsBtnUI>(&video);
    // Each screen's component wakes once (its labels are localized then), then all hide.
    for (Object* screen : root.Children()) screen->SetActive(false);
    return menu;
}

LoadingUI& BuildLoading(Platform::World& world, std::optional<std::string> appVersion) {
    auto& canvas = B::MakeCanvas(world, "LoadingCanvas", {kMenuWidth, kMenuHeight},
                                 Platform::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize, 10);
    Object& loadingObject = B::UiObject(canvas.GetObject(), "Loading");
    RectTransform::Of(loadingObject).Stretch();
    Object& screen = B::UiObject(loadingObject, "Screen");
    RectTransform::Of(screen).Stretch();
    B::Panel(screen, "Background", kDark);
    // The app's name: the screen shows before any language's texts are there.
    auto& title = Top(Label(screen, "Title", kAppName, 26, Color::White()), 260, {300, 40});
    title.SetAlignment(Platform::UI::TextAnchor::MiddleCenter);
    auto& dataSize = Top(B::Label(screen, "DataSize", "", 18, Color::White()), 320, {300, 30});
    dataSize.SetAlignment(Platform::UI::TextAnchor::MiddleCenter);
    auto& progress = Top(B::MakeSlider(screen, "Progress", 0.0f, 1.0f), 360, {280, 32});
    // Shows progress only: the reader's presses go through it.
    progress.SetInteractable(false);
    for (auto* graphic : progress.GetObject().GetComponentsInChildren<Platform::UI::Graphic>(true))
        graphic->SetRaycastTarget(false);
    auto& version = B::Label(screen, "Version", "", 14, {0.8f, 0.8f, 0.8f, 1.0f});
    RectTransform::Of(version.GetObject()).Place({1, 0}, {-8, 8}, {120, 24});
    version.SetAlignment(Platform::UI::TextAnchor::LowerRight);
    // Both appear with their first value: SetDataSize and SetProgress activate them.
    dataSize.GetObject().SetActive(false);
    progress.GetObject().SetActive(false);
    auto& loadingScreen = screen.AddComponent<LoadingScreenUI>();
    loadingScreen._dataSize = Platform::Handle<Platform::UI::Text>(&dataSize);
    loadingScreen._progressBar = Platform::Handle<Platform::UI::Slider>(&progress);
    loadingScreen._version = Platform::Handle<Platform::UI::Text>(&version);
    // A sibling of the screen, not a child, because it is shown while the screen is hidden. Made
    // later, it would also lie above it.
    auto& hud = B::Panel(loadingObject, "HUD", {0, 0, 0, 0.35f});
    auto& spinner = B::Label(hud.GetObject(), "Text", "…", 30, Color::White());
    RectTransform::Of(spinner.GetObject()).Place({0.5f, 0.5f}, {0, 0}, {80, 40});
    hud.GetObject().SetActive(false);
    // The modal host is not set here. Until the app binds `_modal`, ShowMessage and ShowList have
    // no effect.
    auto& loading = loadingObject.AddComponent<LoadingUI>(std::move(appVersion));
    loading._loadingScreen = Platform::Handle<LoadingScreenUI>(&loadingScreen);
    loading._loadingHUD = Platform::Handle<Object>(&hud.GetObject());
    return loading;
}

}  // namespace Taleweave::Player::UI::Build
