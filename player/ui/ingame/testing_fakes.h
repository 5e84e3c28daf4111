/*
 * Lets a test drive the in-game screen and look at what it asked of its neighbours. The store
 * holds a purchase's callback until the test calls Answer, so the waiting state can be checked
 * before the outcome is known. The listener turns notifications into strings such as "textBox(1)",
 * kept in call order, and returns whatever backlog text the test has set.
 */
#pragma once
// Test doubles of the in-game screen's neighbours: a recording store of premium answers, a
// recording app-flow listener, and a backlog screen that only keeps what it was given.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "player/ui/ingame/game_view_adapter.h"

namespace Taleweave::Player::UI::Testing {

class RecordingStore final : public GameViewAdapter::IChoiceStore {
public:
    std::int32_t GetPrice(const std::string& purchaseId) override {
        auto it = prices.find(purchaseId);
        // An id without an entry costs 0, so it counts as free until the test gives it a price.
        return it == prices.end() ? 0 : it->second;
    }
    void Purchase(const std::string& purchaseId, std::function<void(bool)> onDone) override {
        purchases.push_back(purchaseId);
        pending.push_back(std::move(onDone));
    }
    // Answers the oldest unanswered purchase; a success makes the answer free.
    void Answer(bool succeeded) {
        // Needs an unanswered purchase: front() of an empty vector is undefined. The callback runs
        // last, so it may look up the price or start another purchase and find this one settled.
        auto onDone = std::move(pending.front());
        pending.erase(pending.begin());
        // `purchases` keeps answered ids while `pending` drops them, so `answered` indexes the
        // oldest open one: after two purchases and one answer it is 1, the second id.
        if (succeeded) prices[purchases[answered]] = 0;
        ++answered;
        onDone(succeeded);
    }

    std::map<std::string, std::int32_t> prices;
    std::vector<std::string> purchases;
    std::vector<std::function<void(bool)>> pending;
    std::size_t answered = 0;
};

class RecordingListener final : public GameViewAdapter::IListener {
public:
    std::optional<std::string> GetBacklogText() override { return backlog; }
    void OnTextBoxVisible(bool visible) override { calls.push_back(visible ? "textBox(1)" : "textBox(0)"); }
    void OnChoicesVisible(bool visible) override { calls.push_back(visible ? "choices(1)" : "choices(0)"); }
    void OnBacklogVisible(bool visible) override { calls.push_back(visible ? "backlog(1)" : "backlog(0)"); }

    std::optional<std::string> backlog;
    std::vector<std::string> calls;
};

class FakeBacklogScreen final : public Platform::Cloneable<FakeBacklogScreen>, public IBacklogScreen {
public:
    void SetVisible(bool visible) override {
        shown = visible;
        // Hiding reports a close even when the screen was not shown.
        if (!visible && onClosed) onClosed();
    }
    void SetText(const std::string& value) override { text = value; }
    void SetOnClosed(std::function<void()> callback) override { onClosed = std::move(callback); }

    bool shown = false;
    std::string text;
    std::function<void()> onClosed;
};

}  // namespace Taleweave::Player::UI::Testing
