#pragma once
// Test doubles of the commerce flows' surroundings: a server that keeps balances and credits
// each store transaction once, with answers the test releases (or loses after the server
// committed), and recording menus, indicator, engine and host. All events go to one list.

#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/flow/commerce/commerce_host.h"
#include "app/flow/commerce/commerce_server.h"

namespace Taleweave::App::Commerce::Testing {

struct Journal {
    std::vector<std::string> events;
    void Add(std::string_view e) { events.emplace_back(e); }
    bool Has(const std::string& e) const;
    // Position of the first event equal to e, or -1.
    int IndexOf(const std::string& e) const;
};

class FakeCommerceServer final : public CommerceServer {
public:
    enum class Answer { Ok, Refuse, LoseAfterCommit };

    explicit FakeCommerceServer(Journal& journal) : journal_(journal) {}

    TW_COMMERCE_SERVER_OPERATIONS(, override);

    // Runs the answers held back so far, in order.
    void Flush();
    std::size_t HeldRequests() const { return held_.size(); }

    // The server's state.
    std::optional<std::vector<ShopProduct>> products;
    std::optional<std::vector<ExchangeItem>> exchangeItems;
    std::map<std::string, std::int32_t> grants;  // sku → rubies or tickets granted
    UserStatus status;
    std::set<std::string> credited;  // receipts credited
    std::int32_t creditCount = 0;
    Answer next = Answer::Ok;  // the outcome of the next request
    MinigameResult minigameResult;
    std::int32_t videoBonus = 50;
    std::int32_t refillStamp = 0;  // the time stamp of the refill answer
    int refillRequests = 0;
    int exchangeRequests = 0;
    int adBonusRequests = 0;

private:
    // Commits `commit` on the server, then answers by `next`.
    void Respond(std::function<void()> commit, std::function<void()> answer, Failure onFailure);

    Journal& journal_;
    std::deque<std::function<void()>> held_;
};

class FakeMenu final : public CommerceMenu {
public:
    explicit FakeMenu(Journal& journal) : journal_(journal) {}
    void SetShopItems(std::vector<ShopItem> items, std::function<void(std::function<void()>)> retry) override;
    void ShowMessage(const std::string& text, std::function<void()> onClose) override;
    void ShowConfirm(const std::string& text, std::function<void()> onYes, std::function<void()> onNo) override;
    bool CheckRequiredAssets(std::int32_t rubies, std::int32_t tickets, std::int32_t points) override;
    void SetVideoBonusHandler(std::function<void()> handler) override;
    void SetMinigames(const std::string& badge, std::function<void()> action) override;
    void HideMenuNotUser() override { journal_.Add("menu hidden"); }
    void ShowAd(const std::string& placement, std::function<void()> onClosed) override;

    // Closes the newest message; answers the newest confirmation.
    void CloseMessage();
    void Answer(bool yes);

    std::vector<ShopItem> items;
    std::function<void(std::function<void()>)> retry;
    std::vector<std::string> messages;
    std::vector<std::string> confirms;
    std::function<void()> videoBonusHandler;
    std::function<void()> minigameAction;
    std::int32_t points = 0;  // what CheckRequiredAssets compares with

private:
    Journal& journal_;
    std::function<void()> onClose_;
    std::function<void()> onYes_;
    std::function<void()> onNo_;
};

class FakeLoading final : public LoadingIndicator {
public:
    explicit FakeLoading(Journal& journal) : journal_(journal) {}
    void Show() override {
        ++shown;
        journal_.Add("loading shown");
    }
    void Hide() override {
        ++hidden;
        journal_.Add("loading hidden");
    }
    bool Up() const { return shown > hidden; }
    int shown = 0;
    int hidden = 0;

private:
    Journal& journal_;
};

class FakeEngine final : public EngineControl {
public:
    explicit FakeEngine(Journal& journal) : journal_(journal) {}
    void SetEnabled(bool e) override {
        enabled = e;
        journal_.Add(e ? "engine enabled" : "engine disabled");
    }
    void SetPaused(bool p) override {
        paused = p;
        journal_.Add(p ? "engine paused" : "engine resumed");
    }
    bool IsPaused() const override { return paused; }
    bool enabled = true;
    bool paused = false;

private:
    Journal& journal_;
};

class FakeHost final : public CommerceHost {
public:
    explicit FakeHost(Journal& journal);
    std::optional<std::string> Text(const std::string& key) const override;
    void ApplyStatus(const UserStatus& status, std::function<void()> done) override;
    void ShowError(const std::string& error, std::function<void()> onOK) override;
    void SendPurchase(const Platform::StoreProduct& product) override;
    void SetCrashUiState(const std::string& state) override { journal_.Add("ui=" + state); }

    // Presses OK on the newest error.
    void Ok();

    std::map<std::string, std::string> texts;
    std::vector<UserStatus> applied;
    std::function<void()> onApply;  // runs first in each ApplyStatus

private:
    Journal& journal_;
    std::function<void()> onOK_;
};

// The surroundings of a commerce flow in a test, all writing to one journal (a fixture's base).
struct CommerceFakes {
    Journal journal;
    FakeCommerceServer server{journal};
    FakeMenu menu{journal};
    FakeLoading loading{journal};
    FakeEngine engine{journal};
    FakeHost host{journal};
};

}  // namespace Taleweave::App::Commerce::Testing
