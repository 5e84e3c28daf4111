/*
 * Stands in for the user interface in tests: the flow calls it through three interfaces, and it
 * notes what was asked instead of drawing anything. Events are appended to `calls` as short text
 * lines in call order, while plain state such as the progress only overwrites a field. Messages
 * and lists queue in `modals` until the test answers the oldest one. The callbacks of the status
 * update, the episode bonus, an ad and the review run at once, inside the call, so the flow moves
 * on without the test's help.
 */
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
    // Message and list modals share this type and one queue. A message fills `title`, `text` and
    // `onOK`; a list puts its title into `text`, leaves `title` and `onOK` empty and fills `items`
    // and `onChosen`.
    struct Modal {
        std::optional<std::string> title;
        std::string text;
        std::function<void()> onOK;
        std::vector<std::string> items;  // a list modal when not empty
        std::function<void(std::optional<std::string>)> onChosen;
    };

    // ILoadingUI
    void ShowLoadingScreen(bool shown) override { calls.push_back(shown ? "loading:on" : "loading:off"); }
    void ShowIndicator(bool shown) override { indicator = shown; }
    void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOK) override {
        // The line is built first, because the next statement moves `title` and `text` away. A
        // missing title and an empty one give the same line.
        calls.push_back("message:" + title.value_or("") + "|" + text);
        modals.push_back({std::move(title), std::move(text), std::move(onOK), {}, {}});
    }
    void ShowList(std::string title, std::vector<std::string> items,
                  std::function<void(std::optional<std::string>)> onChosen) override {
        std::string line = "list:" + title;
        for (const auto& item : items) line += "|" + item;
        calls.push_back(line);
        modals.push_back({std::nullopt, std::move(title), nullptr, std::move(items), std::move(onChosen)});
    }

    void SetDataSize(int32_t sizeKb, int32_t totalKb) override {
        calls.push_back("size:" + std::to_string(sizeKb) + "/" + std::to_string(totalKb));
    }
    void SetProgress(float fraction) override { progress = fraction; }
    // IMenuPresenter
    void UpdateStatus(const UserStatus& status, std::function<void()> done) override {
        // The order is points, tickets, rubies: 30 points, 2 tickets and 5 rubies give
        // "status:30/2/5".
        calls.push_back("status:" + std::to_string(status.points) + "/" + std::to_string(status.tickets) + "/" +
                        std::to_string(status.rubies));
        if (done) done();
    }
    void SetSettings(LocalUserSettings& s, const std::vector<std::string>& languages) override {
        // Only the address is kept, so the caller's settings must outlive the test's use of
        // `settings`, and changes made through it reach the caller's own object.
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
        // Drops the waiting modals without running their callbacks; the functions in `confirms`
        // stay.
        modals.clear();
    }
    void ShowMainMenu() override {
        calls.push_back("mainMenu");
        ++mainMenus;
    }

    void SetSeasons(std::optional<std::vector<SeasonItem>> s) override {
        std::string line = "seasons:";
        if (s) {
            // No list gives "seasons:none", an empty list "seasons:", and one season with id s1
            // and name One "seasons:|s1=One", so a test can tell the three apart.
            for (const auto& item : *s) line += "|" + item.id + "=" + item.name;
        } else {
            line += "none";
        }
        calls.push_back(line);
        seasons = std::move(s);
    }
    void SetCurrentEpisode(std::optional<std::string> id) override {
        calls.push_back("currentEpisode:" + id.value_or("none"));
    }
    void ShowSeasonSelection(bool) override { calls.push_back("seasonSelection"); }
    void SetPlayerName(const std::string& name) override {
        calls.push_back("playerName:" + name);
        playerName = name;
    }
    void ShowNameInput(bool) override { calls.push_back("nameInput"); }
    void ShowConfirm(std::optional<std::string> title, std::string text, std::function<void(bool)> onAnswer) override {
        calls.push_back("confirm:" + title.value_or("") + "|" + text);
        // A confirmation does not enter `modals`, so PressOk does not reach it; the test calls the
        // stored function with true or false itself.
        confirms.push_back(std::move(onAnswer));
    }
    void ShowEpisodeBonus(int32_t tickets, int32_t rubies, std::function<void()> done) override {
        calls.push_back("episodeBonus:" + std::to_string(tickets) + "/" + std::to_string(rubies));
        if (done) done();
    }
    bool CheckRequiredAssets(int32_t rubies, int32_t tickets, int32_t points, std::optional<std::string>) override {
        // The order here is rubies, tickets, points, the reverse of the status line: 5 rubies, 1
        // ticket and 0 points give "check:5/1/0". The answer depends on `assetsSuffice`, not on
        // the amounts.
        calls.push_back("check:" + std::to_string(rubies) + "/" + std::to_string(tickets) + "/" +
                        std::to_string(points));
        return assetsSuffice;
    }
    void ShowAd(const std::string& placement, std::function<void(bool)> closed) override {
        calls.push_back("ad:" + placement);
        if (closed) closed(false);
    }
    void ShowMenuButtons(bool shown) override { menuButtons = shown; }
    void ShowRubyCounter(bool shown) override { rubyCounter = shown; }
    void ShowTicketCounter(bool shown) override { ticketCounter = shown; }
    void ShowMenuLayer(bool shown) override { calls.push_back(shown ? "menuLayer:on" : "menuLayer:off"); }
    void HideMenuNotUser() override { calls.push_back("hideMenu"); }
    void ShowReview(std::function<void(int32_t)> onReview) override {
        calls.push_back("review");
        if (onReview) onReview(0);
    }
    void OpenDramaList() override { calls.push_back("dramaList"); }
    void SetAppPaused(bool paused) override { calls.push_back(paused ? "appPaused" : "appResumed"); }
    void SetSocialUrls(const ServerClient::SocialLinks& links) override {
        calls.push_back("socialUrls:" + links.dramaListUrl.value_or("none") + "|" + links.storeUrl.value_or("none"));
        socialLinks = links;
    }
    void SetBanners(std::optional<std::vector<ServerClient::AdBanner>> list) override {
        std::string line = "banners:";
        if (list) {
            for (const auto& banner : *list) line += "|" + banner.packageName;
        } else {
            line += "none";
        }
        calls.push_back(line);
        banners = std::move(list);
    }
    // IUrlOpener
    bool Open(const std::string& url) override {
        // Goes to a list of its own, so the order between an opened URL and the lines of `calls`
        // is not kept.
        opened.push_back(url);
        return true;
    }

    // Presses OK on the oldest open message modal.
    void PressOk() {
        // A modal must be open, since front() of an empty deque is undefined. The modal leaves the
        // queue before its callback runs, so the callback may open another modal or call CloseAll
        // without destroying the function being run.
        Modal modal = std::move(modals.front());
        modals.pop_front();
        if (modal.onOK) modal.onOK();
    }
    void Choose(std::optional<std::string> item) {
        Modal modal = std::move(modals.front());
        modals.pop_front();
        // The oldest modal must be a list: a message has no `onChosen`, and calling an empty
        // std::function throws std::bad_function_call.
        modal.onChosen(std::move(item));
    }
    // Matches a whole line exactly: "ad:" does not find "ad:shop".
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
    std::optional<std::vector<SeasonItem>> seasons;
    std::optional<ServerClient::SocialLinks> socialLinks;
    std::optional<std::vector<ServerClient::AdBanner>> banners;
    std::vector<std::function<void(bool)>> confirms;
    std::string playerName;
    float progress = 0;
    bool assetsSuffice = true;
    bool menuButtons = false;
    bool rubyCounter = false;
    bool ticketCounter = false;
    LocalUserSettings* settings = nullptr;
    bool indicator = false;
    int mainMenus = 0;
};

}  // namespace Taleweave::App::Testing
