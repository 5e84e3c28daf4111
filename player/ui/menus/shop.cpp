/*
 * Fills the shop by destroying and rebuilding its tiles whenever a tab is switched on or a new
 * product list arrives. Both routes end in UpdateProducts, which copies a template for each
 * product of the tab, then sets the header, the hot deal and the earn-points panel. The tab and
 * the product list are the state they share, so products may be set before or after a tab is
 * chosen. Templates have to be moved under the prototype root before the first rebuild. Presses go
 * through the action stored on each panel, and missing widgets are skipped.
 */
#include "player/ui/menus/shop.h"

#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"
#include "player/ui/menus/menu_text.h"
#include "player/ui/menus/screen_support.h"

namespace Taleweave::Player::UI {

using Platform::Object;
using Platform::UI::Text;

namespace {
std::string AmountText(const std::string& currencyKey, int32_t amount) { return FormatCount(currencyKey, amount); }
// An empty handle is ignored, so a panel built without one of its labels still works.
void SetText(const Platform::Handle<Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}
void SetActive(Platform::Component* c, bool active) {
    if (c != nullptr) c->GetObject().SetActive(active);
}
}  // namespace

// The listener looks up `_onClick` at press time, not now, so the action may be set or replaced
// after Awake, as UpdateProducts does on fresh tiles.
void ShopClickable::Awake() {
    if (auto* button = GetComponent<Platform::UI::Button>()) button->OnClick().AddListener([this] { OnClick(); });
}

// UpdateProducts writes through these handles on each copy of a template, so a handle field added
// to the class has to be passed to the map here as well.
void ShopItemUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_price);
    map.Remap(_info);
    map.Remap(_icon);
}
// No-break spaces keep a price such as "1 200 kr" from being wrapped at its spaces.
void ShopItemUI::SetPrice(const std::string& price) { SetText(_price, ToNoBreakSpaces(price)); }
void ShopItemUI::SetAmount(int32_t amount) { SetText(_info, AmountText(_currency, amount)); }

void ShopHotDealUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_price);
    map.Remap(_title);
}
void ShopHotDealUI::SetAmount(int32_t amount) { SetText(_title, AmountText(_currency, amount)); }

void ShopEarnPointsUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_points);
    map.Remap(_buttonText);
}
void ShopEarnPointsUI::SetPoints(int32_t points) { SetText(_points, std::to_string(points)); }
void ShopEarnPointsUI::OnEnable() {
    if (auto* t = _buttonText.Get()) t->SetText(ToNoBreakSpaces(I18NString::Translate(I18NString(t->GetText()))));
}

void ShopHeaderUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_ruby);
    map.Remap(_ticket);
    map.Remap(_rubyRect);
    map.Remap(_ticketRect);
    map.Remap(_counter);
}
void ShopHeaderUI::SetRubies(int32_t count) { SetText(_ruby, std::to_string(count)); }
void ShopHeaderUI::SetTickets(int32_t count) { SetText(_ticket, std::to_string(count)); }
void ShopHeaderUI::SetRubiesVisible(bool visible) {
    if (auto* r = _rubyRect.Get()) r->SetActive(visible);
}
void ShopHeaderUI::SetTicketsVisible(bool visible) {
    if (auto* r = _ticketRect.Get()) r->SetActive(visible);
}
void ShopHeaderUI::SetFreeTicketTimer(int32_t seconds) {
    if (auto* c = _counter.Get()) c->SetTimer(seconds);
}

void ShopUI::RemapReferences(const Platform::ReferenceMap& map) {
    map.Remap(_title);
    map.Remap(_content);
    map.Remap(_rubiesTab);
    map.Remap(_ticketsTab);
    map.Remap(_exchangeTab);
    map.Remap(_rubyItem);
    map.Remap(_ticketItem);
    map.Remap(_rubyExchangeItem);
    map.Remap(_ticketExchangeItem);
    map.Remap(_rubyHotDeal);
    map.Remap(_ticketHotDeal);
    map.Remap(_earnPoints);
    map.Remap(_shopHeader);
}

void ShopUI::Awake() {
    // The tab toggles build their tab when they are switched on.
    const auto bind = [this](Platform::UI::Toggle* toggle, void (ShopUI::*handler)()) {
        // A missing toggle gets no listener; its tab can then be built only by a direct call of
        // its OnTab method or by SetProducts while that tab is current.
        if (toggle == nullptr) return;
        toggle->OnValueChanged().AddListener([this, handler](bool on) {
            // The toggle being switched off reports a change too; without this test the tab being
            // left would be rebuilt as well.
            if (on) (this->*handler)();
        });
    };
    bind(_rubiesTab.Get(), &ShopUI::OnTabRubies);
    bind(_ticketsTab.Get(), &ShopUI::OnTabTickets);
    bind(_exchangeTab.Get(), &ShopUI::OnTabExchange);
}

void ShopUI::OnEnable() {
    if (!localizedTexts_) CollectLocalization();
}

void ShopUI::Start() {
    EnsurePrototypeRoot();
    // Saved first because the handlers run by the toggles below overwrite `tab_`. If Tickets was
    // requested and the loop ends with the rubies handler, `tab_` is Rubies, differs from the
    // saved value, and Tickets is selected again.
    const ShopTab requested = tab_;
    for (auto* toggle : {_exchangeTab.Get(), _ticketsTab.Get(), _rubiesTab.Get()}) {
        if (toggle != nullptr) toggle->SetIsOn(true);
    }
    if (requested != tab_) SelectTab(requested);
    I18NString::Register(_title.Get());
}

// Keeps the key of each text, since SetVisible replaces the text itself with its translation. The
// list is created even when no key is found, so OnEnable collects only once.
void ShopUI::CollectLocalization() {
    localizedTexts_.emplace();
    for (Text* text : GetObject().GetComponentsInChildren<Text>(true)) {
        if (I18NString::HasKey(text->GetText())) {
            localizedTexts_->emplace_back(Platform::Handle<Text>(text), I18NString(text->GetText()));
        }
    }
}

void ShopUI::SetVisible(bool visible) {
    // Activation comes first: if it runs OnEnable for the first time, the keys are collected
    // before the loop below reads them. Showing again translates again from the kept keys.
    GetObject().SetActive(visible);
    if (!visible || !localizedTexts_) return;
    for (const auto& [text, key] : *localizedTexts_) {
        if (auto* t = text.Get()) t->SetText(I18NString::Translate(key));
    }
}

// Runs once, as the handle marks it done. UpdateProducts calls it before clearing `_content`,
// because a template still standing there would be destroyed with the old tiles.
void ShopUI::EnsurePrototypeRoot() {
    if (prototypeRoot_) return;
    Object& root = MakePrototypeRoot(GetObject());
    prototypeRoot_ = Platform::Handle<Object>(&root);
    for (auto* item : {_rubyItem.Get(), _ticketItem.Get(), _rubyExchangeItem.Get(), _ticketExchangeItem.Get()}) {
        if (item == nullptr) continue;
        Platform::UI::SetUiParent(item->GetObject(), &root);
        item->GetObject().SetActive(true);
    }
}

// Rebuilds the current tab at once. No list (nullopt) just clears the tiles, while an empty list
// also updates the panels below them.
void ShopUI::SetProducts(std::optional<std::vector<ProductInfo>> products) {
    products_ = std::move(products);
    UpdateProducts(tab_);
}

void ShopUI::SelectTab(ShopTab tab) {
    // Before the prototype root exists the choice is only remembered; Start or the next
    // SetProducts builds that tab.
    if (!prototypeRoot_) {
        tab_ = tab;
        return;
    }
    Platform::UI::Toggle* toggle = tab == ShopTab::Exchange  ? _exchangeTab.Get()
                                   : tab == ShopTab::Tickets ? _ticketsTab.Get()
                                   : tab == ShopTab::Rubies  ? _rubiesTab.Get()
                                                             : nullptr;
    if (toggle != nullptr) toggle->SetIsOn(true);
    // Set here as well as in the toggle's handler, so the tab and header are right even when the
    // toggle is missing.
    tab_ = tab;
    UpdateHeader(tab);
}

void ShopUI::SetPoints(int32_t points) {
    if (auto* e = _earnPoints.Get()) e->SetPoints(points);
}

void ShopUI::SetEarnPointsAction(Action action) {
    if (auto* e = _earnPoints.Get()) e->_onClick = std::move(action);
}

// Each case sets both counts, so nothing is left over from the tab shown before.
void ShopUI::UpdateHeader(ShopTab tab) {
    auto* header = _shopHeader.Get();
    if (header == nullptr) return;
    switch (tab) {
        case ShopTab::Rubies:
            header->SetRubiesVisible(true);
            header->SetTicketsVisible(false);
            break;
        case ShopTab::Tickets:
            header->SetRubiesVisible(false);
            header->SetTicketsVisible(true);
            break;
        case ShopTab::Exchange:
            header->SetRubiesVisible(true);
            header->SetTicketsVisible(true);
            break;
    }
}

void ShopUI::UpdateProducts(ShopTab tab) {
    EnsurePrototypeRoot();
    UpdateHeader(tab);
    tab_ = tab;
    DestroyChildren(_content.Get());
    if (!products_) return;
    const ProductInfo* candidate = nullptr;
    size_t rubyIndex = 0;
    size_t ticketIndex = 0;
    const std::vector<ProductInfo> products = *products_;  // a callback may replace the list
    for (const ProductInfo& product : products) {
        if (product.tab != tab) continue;
        // The first product of the tab is the fallback and each hot deal replaces it, so the last
        // hot one wins: A, B (hot), C (hot) gives C, and with none hot A. It is chosen before the
        // template checks, so a product without a tile can still be the deal.
        if (candidate == nullptr || product.hotDeal) candidate = &product;
        const bool ruby = product.kind == CurrencyKind::Ruby;
        ShopItemUI* itemTemplate = tab == ShopTab::Exchange
                                       ? (ruby ? _rubyExchangeItem.Get() : _ticketExchangeItem.Get())
                                       : (ruby ? _rubyItem.Get() : _ticketItem.Get());
        if (itemTemplate == nullptr || _content.Get() == nullptr) continue;
        Object* copy = GetWorld().Instantiate(itemTemplate->GetObject(), _content.Get());
        auto* tile = copy != nullptr ? copy->GetComponent<ShopItemUI>() : nullptr;
        if (tile == nullptr) continue;
        tile->SetPrice(product.price);
        tile->SetAmount(product.amount);
        tile->_onClick = product.callback;
        // An empty icon list shows no icon rather than reading past its end.
        auto& icons = ruby ? _rubyIcons : _ticketIcons;
        size_t& counter = ruby ? rubyIndex : ticketIndex;
        if (auto* icon = tile->_icon.Get(); icon != nullptr && !icons.empty()) {
            // Rubies and tickets count separately, and the index stops at the last icon: with 2
            // icons the third tile has counter 2, min(2, 1) is 1, and the second icon is used
            // again.
            icon->SetSprite(icons[std::min(counter, icons.size() - 1)]);
        }
        ++counter;
    }
    if (tab == ShopTab::Exchange) {
        SetActive(_earnPoints.Get(), true);
        SetActive(_rubyHotDeal.Get(), false);
        SetActive(_ticketHotDeal.Get(), false);
        return;
    }
    // Both deals are hidden before one is shown, so a change of currency cannot leave two visible,
    // and a tab without products shows none.
    SetActive(_earnPoints.Get(), false);
    SetActive(_rubyHotDeal.Get(), false);
    SetActive(_ticketHotDeal.Get(), false);
    if (candidate == nullptr) return;
    ShopHotDealUI* deal = candidate->kind == CurrencyKind::Ruby ? _rubyHotDeal.Get() : _ticketHotDeal.Get();
    if (deal == nullptr) return;
    SetActive(deal, true);
    SetText(deal->_price, candidate->price);
    deal->SetAmount(candidate->amount);
    deal->_onClick = candidate->callback;
}

// Children that are switched off or carry no ShopItemUI are left out, so the result may be shorter
// than the child list.
std::vector<ShopItemUI*> ShopUI::Tiles() const {
    std::vector<ShopItemUI*> out;
    if (auto* content = _content.Get()) {
        for (Object* child : content->Children()) {
            if (child->ActiveSelf()) {
                if (auto* tile = child->GetComponent<ShopItemUI>()) out.push_back(tile);
            }
        }
    }
    return out;
}

}  // namespace Taleweave::Player::UI
