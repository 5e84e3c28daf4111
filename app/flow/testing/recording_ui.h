#pragma once
// Recording fakes of the flow's UI interfaces: every call is kept in order as one line, and
// the open modals can be answered by the test.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/flow_ui.h"
#include "app/flow/user_settings.h"

namespace Taleweave::App::Testing {

class RecordingUI final : public ILoadingUI, public IMenuPresenter, public IUrlOpener {
public:
    struct Modal {
        std::optional<std::string> title;
        std::string text;
        std::function<void()> onOk;
        std::vector<std::string> items;  // a list modal when not empty
        std::function<void(std::optional<std::string>)> onChosen;
    };

    // ILoadingUI
    void ShowLoadingScreen(bool shown) override { calls.push_back(shown ? "loading:on" : "loading:off"); }
    void ShowIndicator(bool shown) override { indicator = shown; }
    void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOk) override {
        calls.push_back("message:" + title.value_or("") + "|" + text);
        modals.push_back({std::move(title), std::move(text), std::move(onOk), {}, {}});
    }
    void ShowList(std::string title, std::vector<std::string> items,
                  std::function<void(std::optional<std::string>)> onChosen) override {
        std::string line = "list:" + title;
        for (const auto& item : items) line += "|" + item;
        calls.push_back(line);
        modals.push_back({std::nullopt, std::move(title), nullptr, std::move(items), std::move(onChosen)});
    }

    // IMenuPresenter
    void UpdateStatus(const UserStatus& status, std::function<void()> done) override {
        calls.push_back("status:" + std::to_string(status.points) + "/" + std::to_string(status.tickets) + "/" +
                        std::to_string(status.rubies));
        if (done) done();
    }
    void SetSettings(LocalUserSettings& s, const std::vector<std::string>& languages) override {
        settings = &s;
        std::string line = "settings:" + s.language.value_or("");
        for (const auto& l : languages) line += "|" + l;
        calls.push_back(line);
    }
    void ShowLoginBonus(int32_t tickets, int32_t rubies) override {
        calls.push_back("bonus:" + std::to_string(tickets) + "/" + std::to_string(rubies));
    }
    void SetOpenAppFallbackDelay(float) override {}
    void SetCallbacks(MenuCallbacks c) override { callbacks = std::move(c); }
    void CloseAll() override {
        calls.push_back("closeAll");
        modals.clear();
    }
    void ShowMainMenu() override {
        calls.push_back("mainMenu");
        ++mainMenus;
    }

    // IUrlOpener
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }

    // Presses OK on the oldest open message modal.
    void PressOk() {
        Modal modal = std::move(modals.front());
        modals.pop_front();
        if (modal.onOk) modal.onOk();
    }
    void Choose(std::optional<std::string> item) {
        Modal modal = std::move(modals.front());
        modals.pop_front();
        modal.onChosen(std::move(item));
    }
    bool Contains(const std::string& call) const {
        for (const auto& c : calls) {
            if (c == call) return true;
        }
        return false;
    }

    std::vector<std::string> calls;
    std::deque<Modal> modals;
    std::vector<std::string> opened;
    MenuCallbacks callbacks;
    LocalUserSettings* settings = nullptr;
    bool indicator = false;
    int mainMenus = 0;
};

}  // namespace Taleweave::App::Testing
