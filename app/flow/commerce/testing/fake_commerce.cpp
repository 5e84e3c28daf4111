/*
 * Lets a test drive the commerce flows one step at a time. Server requests that go through
 * `Respond` wait in a queue, and neither change the balances nor answer until `Flush`; the shop
 * lists, local products and local purchases answer inside the call. The menu and the host keep the
 * callbacks of their dialogs until the test calls `CloseMessage`, `Answer` or `Ok`. The fakes
 * write to one `Journal`, so a test can check the order of events across them.
 */
#include "app/flow/commerce/testing/fake_commerce.h"

#include <algorithm>
#include <utility>

#include "platform/services/store.h"

namespace Taleweave::App::Commerce::Testing {

bool Journal::Has(const std::string& e) const { return IndexOf(e) >= 0; }

// Matches the whole text of an event, not a part of it. When two positions are compared to check
// an order, remember that a missing event gives -1 and so counts as earlier than any real one.
int Journal::IndexOf(const std::string& e) const {
    auto found = std::find(events.begin(), events.end(), e);
    return found == events.end() ? -1 : static_cast<int>(found - events.begin());
}

void FakeCommerceServer::Respond(std::function<void()> commit, std::function<void()> answer, Failure onFailure) {
    // The outcome is fixed when the request is made, so setting `next` afterwards affects later
    // requests only. `next` is not reset here and holds until the test changes it.
    const Answer outcome = next;
    held_.push_back(
        [outcome, commit = std::move(commit), answer = std::move(answer), onFailure = std::move(onFailure)] {
            // A refusal leaves the server's state as it was, whereas a lost answer reports failure
            // after the state has changed. Both call `onFailure` unchecked, so it must be set for
            // these outcomes.
            if (outcome == Answer::Refuse) return onFailure("refused");
            commit();
            if (outcome == Answer::LoseAfterCommit) return onFailure("connection lost");
            answer();
        });
}

void FakeCommerceServer::Flush() {
    while (!held_.empty()) {
        // Taken off the queue before it runs, because an answer may make the flow send another
        // request, which appends to `held_`. The loop runs those as well, so the queue is empty at
        // the end.
        auto answer = std::move(held_.front());
        held_.pop_front();
        answer();
    }
}

void FakeCommerceServer::GetShopProducts(
    std::function<void(std::optional<std::vector<ShopProduct>>, std::optional<std::vector<ExchangeItem>>)> onSuccess) {
    onSuccess(products, exchangeItems);
}

void FakeCommerceServer::RequestPurchase(const std::string& sku, const std::string& receipt, const std::string&, double,
                                         std::function<void(std::vector<std::string>, UserStatus)> onSuccess,
                                         Failure onFailure) {
    journal_.Add("server purchase " + sku);
    // The receipt text is the transaction's identity: sending the same receipt again still gets a
    // success answer but adds nothing to the balance.
    Respond(
        [this, sku, receipt] {
            // Each transaction is credited once; a repeat is answered with success.
            if (!credited.insert(receipt).second) return;
            // Counted before the product is looked up, so a new receipt for an unknown sku counts
            // too, although no balance changes.
            ++creditCount;
            // `products` must be set before a purchase is flushed, since it is read here without a
            // check.
            auto product =
                std::find_if(products->begin(), products->end(), [&](const auto& p) { return p.sku == sku; });
            if (product == products->end()) return;
            // The bonus is credited with the amount: 100 rubies with a bonus of 10 add 110.
            const std::int32_t amount = product->amount + product->bonusAmount;
            (product->currency == Currency::Ruby ? status.rubies : status.tickets) += amount;
        },
        [this, onSuccess, receipt] {
            journal_.Add("server credited");
            // The receipt doubles as the transaction id. The status is read when the answer runs,
            // so it includes the credit just committed.
            onSuccess({receipt}, status);
        },
        std::move(onFailure));
}

void FakeCommerceServer::RequestExchange(const std::string& itemId, std::function<void(UserStatus)> onSuccess,
                                         Failure onFailure) {
    ++exchangeRequests;
    journal_.Add("server exchange " + itemId);
    Respond(
        [this, itemId] {
            // The item id is a position in `exchangeItems`, so "0" is the first item. `stoul` and
            // `at` throw for an id that is no number or lies past the end.
            const auto& item = exchangeItems->at(std::stoul(itemId));
            status.points -= item.price;
            status.tickets += item.amount;
        },
        [this, onSuccess] { onSuccess(status); }, std::move(onFailure));
}

void FakeCommerceServer::GetLocalProducts(std::function<void(std::vector<LocalProduct>)> onSuccess, Failure) {
    onSuccess({});
}

void FakeCommerceServer::RequestLocalPurchase(const std::optional<std::string>&, std::int32_t,
                                              std::function<void(std::vector<LocalProduct>, UserStatus)> onSuccess,
                                              Failure) {
    onSuccess({}, status);
}

void FakeCommerceServer::GetUserStatus(std::function<void(UserStatus)> onSuccess, Failure onFailure) {
    journal_.Add("server status");
    // There is nothing to commit, so `Refuse` and `LoseAfterCommit` differ only in the error text.
    Respond([] {}, [this, onSuccess] { onSuccess(status); }, std::move(onFailure));
}

void FakeCommerceServer::RequestTicketRefill(std::function<void(bool, UserStatus)> onSuccess, Failure onFailure) {
    ++refillRequests;
    Respond([this] { status.freeTicketTimeStamp = refillStamp; }, [this, onSuccess] { onSuccess(true, status); },
            std::move(onFailure));
}

void FakeCommerceServer::RequestVideoBonus(std::function<void(bool, UserStatus)> onSuccess, Failure onFailure) {
    journal_.Add("server video bonus");
    Respond([this] { status.points += videoBonus; }, [this, onSuccess] { onSuccess(true, status); },
            std::move(onFailure));
}

void FakeCommerceServer::RequestMinigameStart(std::function<void(MinigameResult, UserStatus)> onSuccess,
                                              Failure onFailure) {
    journal_.Add("server minigame start");
    // The points are added on commit, before the flow learns the result, so a lost answer still
    // leaves them in the balance.
    Respond([this] { status.points += minigameResult.points; },
            [this, onSuccess] { onSuccess(minigameResult, status); }, std::move(onFailure));
}

void FakeCommerceServer::RequestMinigameAdBonus(std::function<void(UserStatus)> onSuccess, Failure onFailure) {
    ++adBonusRequests;
    journal_.Add("server minigame ad bonus");
    // Comes on top of the points of the spin itself: with 10 points and a multiplier of 3, the
    // start adds 10 and this adds 30, 40 in all.
    Respond([this] { status.points += minigameResult.points * minigameResult.extraMultiplier; },
            [this, onSuccess] { onSuccess(status); }, std::move(onFailure));
}

void FakeMenu::SetShopItems(std::vector<ShopItem> newItems, std::function<void(std::function<void()>)> newRetry) {
    items = std::move(newItems);
    retry = std::move(newRetry);
    // Tests the member, since `newRetry` has been moved from by now.
    journal_.Add("shop " + std::to_string(items.size()) + (retry ? " with retry" : ""));
}

void FakeMenu::ShowMessage(const std::string& text, std::function<void()> onClose) {
    messages.push_back(text);
    // Replaces the callback of an earlier message that was never closed, and that one will not
    // run.
    onClose_ = std::move(onClose);
    journal_.Add("message " + text);
}

void FakeMenu::ShowConfirm(const std::string& text, std::function<void()> onYes, std::function<void()> onNo) {
    confirms.push_back(text);
    onYes_ = std::move(onYes);
    onNo_ = std::move(onNo);
    journal_.Add("confirm " + text);
}

// Only the points are compared; the ruby and ticket amounts are ignored. Having exactly the needed
// number is enough.
bool FakeMenu::CheckRequiredAssets(std::int32_t, std::int32_t, std::int32_t needed) {
    if (points >= needed) return true;
    journal_.Add("message MS_NOT_ENOUGH_POINT");
    return false;
}

void FakeMenu::SetVideoBonusHandler(std::function<void()> handler) { videoBonusHandler = std::move(handler); }

void FakeMenu::SetMinigames(const std::string& badge, std::function<void()> action) {
    minigameAction = std::move(action);
    journal_.Add("minigame button " + badge);
}

void FakeMenu::ShowAd(const std::string& placement, std::function<void()> onClosed) {
    journal_.Add("house ad " + placement);
    // The ad closes at once, so the flow goes on inside this call.
    if (onClosed) onClosed();
}

void FakeMenu::CloseMessage() {
    // The member is emptied before the callback runs, so a message shown from inside it keeps its
    // own callback, and a second `CloseMessage` does nothing.
    if (auto close = std::exchange(onClose_, nullptr)) close();
}

void FakeMenu::Answer(bool yes) {
    auto chosen = yes ? std::exchange(onYes_, nullptr) : std::exchange(onNo_, nullptr);
    // Both are cleared before the chosen one runs. Clearing afterwards would wipe the callbacks of
    // a confirmation that the chosen one opens.
    onYes_ = nullptr;
    onNo_ = nullptr;
    if (chosen) chosen();
}

FakeHost::FakeHost(Journal& journal) : journal_(journal) {
    for (const char* key : {"PURCHASE_COMPLETE", "PURCHASE_FAILED", "EXCHANGE_COMPLETE", "EXCHANGE_FAILED",
                            "NO_AD_ERROR", "NO_AD_ERROR_2", "TICKET_REFILL_TITLE", "TICKET_REFILL_MESSAGE",
                            "REMIND_USER_IN_A_WEEK_TITLE", "REMIND_USER_IN_A_WEEK"})
        texts[key] = key;
    // These two keep a placeholder so that a test can see the number the flow fills in.
    texts["GET_ADBONUS_POINT"] = "Watch for {0} points?";
    texts["GET_ADBONUS_MULTIPLE_POINT"] = "Watch for x{0}?";
}

std::optional<std::string> FakeHost::Text(const std::string& key) const {
    auto found = texts.find(key);
    // A test can erase a key from `texts` to see how a flow copes with a missing text.
    if (found == texts.end()) return std::nullopt;
    return found->second;
}

void FakeHost::ApplyStatus(const UserStatus& status, std::function<void()> done) {
    // Runs before the status is recorded, so the hook still sees `applied` and the journal without
    // it.
    if (onApply) onApply();
    applied.push_back(status);
    journal_.Add("status points " + std::to_string(status.points) + " rubies " + std::to_string(status.rubies) +
                 " tickets " + std::to_string(status.tickets));
    if (done) done();
}

void FakeHost::ShowError(const std::string& error, std::function<void()> onOK) {
    journal_.Add("error " + error);
    onOK_ = std::move(onOK);
}

void FakeHost::SendPurchase(const Platform::StoreProduct& product) { journal_.Add("analytics purchase " + product.id); }

void FakeHost::Ok() {
    // Emptied first for the same reason as in `CloseMessage`: the callback may lead to a new error
    // with its own OK.
    if (auto ok = std::exchange(onOK_, nullptr)) ok();
}

}  // namespace Taleweave::App::Commerce::Testing
