#pragma once
// ShopUI: the shop with its three tabs (rubies, tickets, exchange), each a list of product
// tiles built from templates; the rubies and tickets tabs also show one hot deal, the exchange
// tab the reader's points with the earn-points button. ShopHeaderUI shows the ruby and ticket
// counts and the countdown to the next free ticket.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "player/ui/i18n_string.h"
#include "player/ui/menus/countdown_label.h"
#include "player/ui/menus/menu_types.h"

namespace Taleweave::Player::UI {

// Base of the shop's clickable panels: a press of the button on the same object runs `_onClick`.
class ShopClickable : public Platform::Component {
public:
    Action _onClick;
    void OnClick() {
        const Action run = _onClick;
        if (run) run();
    }

protected:
    void Awake() override;
};

class ShopItemUI final : public Platform::Cloneable<ShopItemUI, ShopClickable> {
public:
    Platform::Handle<Platform::UI::Text> _price;
    Platform::Handle<Platform::UI::Text> _info;
    std::string _currency;  // key of the amount's format text ("{0} rubies")
    Platform::Handle<Platform::UI::Image> _icon;

    void SetPrice(const std::string& price);
    void SetAmount(int32_t amount);

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
};

class ShopHotDealUI final : public Platform::Cloneable<ShopHotDealUI, ShopClickable> {
public:
    Platform::Handle<Platform::UI::Text> _price;
    Platform::Handle<Platform::UI::Text> _title;
    std::string _currency;

    void SetAmount(int32_t amount);

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
};

class ShopEarnPointsUI final : public Platform::Cloneable<ShopEarnPointsUI, ShopClickable> {
public:
    Platform::Handle<Platform::UI::Text> _points;
    Platform::Handle<Platform::UI::Text> _buttonText;

    void SetPoints(int32_t points);

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void OnEnable() override;
};

class ShopHeaderUI final : public Platform::Cloneable<ShopHeaderUI> {
public:
    Platform::Handle<Platform::UI::Text> _ruby;
    Platform::Handle<Platform::UI::Text> _ticket;
    Platform::Handle<Platform::Object> _rubyRect;
    Platform::Handle<Platform::Object> _ticketRect;
    Platform::Handle<CountdownLabelUI> _counter;

    void SetRubies(int32_t count);
    void SetTickets(int32_t count);
    void SetRubiesVisible(bool visible);
    void SetTicketsVisible(bool visible);
    void SetFreeTicketTimer(int32_t seconds);
    void SetVisible(bool visible) { GetObject().SetActive(visible); }
    bool IsVisible() const { return GetObject().ActiveSelf(); }

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
};

class ShopUI final : public Platform::Cloneable<ShopUI> {
public:
    Platform::Handle<Platform::UI::Text> _title;
    Platform::Handle<Platform::Object> _content;
    Platform::Handle<Platform::UI::Toggle> _rubiesTab;
    Platform::Handle<Platform::UI::Toggle> _ticketsTab;
    Platform::Handle<Platform::UI::Toggle> _exchangeTab;
    Platform::Handle<ShopItemUI> _rubyItem;
    Platform::Handle<ShopItemUI> _ticketItem;
    Platform::Handle<ShopItemUI> _rubyExchangeItem;
    Platform::Handle<ShopItemUI> _ticketExchangeItem;
    Platform::Handle<ShopHotDealUI> _rubyHotDeal;
    Platform::Handle<ShopHotDealUI> _ticketHotDeal;
    Platform::Handle<ShopEarnPointsUI> _earnPoints;
    Platform::Handle<ShopHeaderUI> _shopHeader;  // may be missing
    std::vector<std::shared_ptr<Platform::Sprite>> _rubyIcons;
    std::vector<std::shared_ptr<Platform::Sprite>> _ticketIcons;

    void SetProducts(std::optional<std::vector<ProductInfo>> products);
    void SelectTab(ShopTab tab);
    void SetVisible(bool visible);
    bool IsVisible() const { return GetObject().ActiveSelf(); }
    void SetPoints(int32_t points);
    void SetEarnPointsAction(Action action);
    void OnTabRubies() { UpdateProducts(ShopTab::Rubies); }
    void OnTabTickets() { UpdateProducts(ShopTab::Tickets); }
    void OnTabExchange() { UpdateProducts(ShopTab::Exchange); }

    ShopTab CurrentTab() const { return tab_; }
    // The tiles of the current tab, in order.
    std::vector<ShopItemUI*> Tiles() const;

protected:
    void RemapReferences(const Platform::ReferenceMap& map) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void EnsurePrototypeRoot();
    void UpdateProducts(ShopTab tab);
    void UpdateHeader(ShopTab tab);
    void CollectLocalization();

    std::optional<std::vector<std::pair<Platform::Handle<Platform::UI::Text>, I18NString>>> localizedTexts_;
    std::optional<std::vector<ProductInfo>> products_;
    ShopTab tab_ = ShopTab::Rubies;
    Platform::Handle<Platform::Object> prototypeRoot_;
};

}  // namespace Taleweave::Player::UI
