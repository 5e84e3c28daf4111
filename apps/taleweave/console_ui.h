/*
 * Prints the app flow's screens to a stream and stands in for the reader's replies. A call that
 * needs a reply prints its prompt and queues a closure holding the answer; Frame, called with the
 * elapsed time, later runs those closures in the order they were queued. Calls that need no reply
 * run their completion callback before they return, and purely visual ones do nothing. Setters
 * keep the seasons, player name and menu callbacks, which the queued answers read when they run,
 * not when they are queued.
 */
#pragma once
// ConsoleUI: the user interface of a run without screens: one line per screen on a stream,
// every modal answered after two seconds of frame time as a reader would (OK, the first
// language, the first season, the offered name, yes).
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/flow/flow_ui.h"
#include "app/flow/user_settings.h"

namespace Taleweave::App {

class ConsoleUI final : public ILoadingUI, public IMenuPresenter, public IUrlOpener {
public:
    explicit ConsoleUI(std::ostream& out) : out_(out) {}

    void ShowLoadingScreen(bool) override {}
    void ShowIndicator(bool) override {}
    void ShowMessage(std::optional<std::string> title, std::string text, std::function<void()> onOk) override {
        out_ << "Modal: " << (title ? *title + ": " : std::string()) << text << "\n";
        pending_.push_back([this, onOk] {
            out_ << "OK\n";
            if (onOk) onOk();
        });
    }
    void ShowList(std::string title, std::vector<std::string> items,
                  std::function<void(std::optional<std::string>)> onChosen) override {
        out_ << "List: " << title << "\n";
        // Copies the items, as the answer runs after this call has returned. An empty list still
        // gets an answer: nullopt is passed on and the printed choice is blank.
        pending_.push_back([this, items, onChosen] {
            std::optional<std::string> first;
            if (!items.empty()) first = items.front();
            out_ << "Chosen: " << first.value_or("") << "\n";
            onChosen(first);
        });
    }
    void UpdateStatus(const UserStatus& status, std::function<void()> done) override {
        out_ << "Status: " << status.points << " points, " << status.tickets << " tickets, " << status.rubies
             << " rubies\n";
        // Runs inside this call, without entering the queue, so the caller's next step may start
        // before UpdateStatus returns.
        if (done) done();
    }
    void SetSettings(LocalUserSettings&, const std::vector<std::string>&) override {}
    void ShowLoginBonus(int32_t, int32_t rubies) override {
        if (rubies > 0) out_ << "Login bonus: " << rubies << " rubies\n";
    }
    void SetOpenAppFallbackDelay(float) override {}
    void SetCallbacks(MenuCallbacks callbacks) override { callbacks_ = std::move(callbacks); }
    // Drops the waiting answers without running them, so their callbacks are never called.
    void CloseAll() override { pending_.clear(); }
    void ShowMainMenu() override {
        out_ << "Main menu\n";
        mainMenu_ = true;
    }
    void SetDataSize(int32_t sizeKb, int32_t totalKb) override {
        out_ << "Download: " << sizeKb << " of " << totalKb << " KB\n";
    }
    void SetProgress(float) override {}
    void SetSeasons(std::optional<std::vector<SeasonItem>> seasons) override { seasons_ = std::move(seasons); }
    void SetCurrentEpisode(std::optional<std::string>) override {}
    void ShowSeasonSelection(bool) override {
        out_ << "Seasons\n";
        // With no seasons set, nothing is queued and no selection follows.
        if (!seasons_ || seasons_->empty()) return;
        pending_.push_back([this] {
            // A copy, because onSelect may lead to SetSeasons, which would replace the list and
            // destroy the callback while it runs.
            const SeasonItem first = seasons_->front();
            out_ << "Season: " << first.name << "\n";
            if (first.onSelect) first.onSelect();
        });
    }
    void SetPlayerName(const std::string& name) override { playerName_ = name; }
    void ShowNameInput(bool) override {
        out_ << "Name: " << playerName_ << "\n";
        pending_.push_back([this] {
            if (callbacks_.onNameEntered) callbacks_.onNameEntered(playerName_);
        });
    }
    void ShowConfirm(std::optional<std::string> title, std::string text, std::function<void(bool)> onAnswer) override {
        out_ << "Confirm: " << (title ? *title + ": " : std::string()) << text << "\n";
        pending_.push_back([this, onAnswer] {
            out_ << "Yes\n";
            if (onAnswer) onAnswer(true);
        });
    }
    void ShowEpisodeBonus(int32_t, int32_t rubies, std::function<void()> done) override {
        if (rubies > 0) out_ << "Episode bonus: " << rubies << " rubies\n";
        // Runs even when there are no rubies and nothing was printed, so the flow goes on either
        // way.
        if (done) done();
    }
    bool CheckRequiredAssets(int32_t, int32_t, int32_t, std::optional<std::string>) override { return true; }
    void ShowAd(const std::string&, std::function<void(bool)> closed) override {
        if (closed) closed(false);
    }
    void ShowMenuButtons(bool) override {}
    void ShowRubyCounter(bool) override {}
    void ShowTicketCounter(bool) override {}
    void ShowMenuLayer(bool) override {}
    void HideMenuNotUser() override {}
    bool Open(const std::string& url) override {
        out_ << "Open: " << url << "\n";
        return true;
    }

    // Answers the oldest modal once it has been up for two seconds.
    void Frame(float seconds) {
        if (pending_.empty()) {
            // Time without a prompt doesn't count towards the next one.
            waited_ = 0;
            return;
        }
        waited_ += seconds;
        // With frames of 0.5 seconds, the fourth brings the sum to 2.0 and answers. One call gives
        // at most one answer, however long the frame, and the surplus time is discarded, so the
        // next prompt waits its own two seconds.
        if (waited_ < 2.0f) return;
        waited_ = 0;
        // Taken off the queue before it runs, since the answer may queue another prompt or call
        // CloseAll, which would otherwise destroy the closure being run.
        auto answer = std::move(pending_.front());
        pending_.pop_front();
        answer();
    }
    // Stays true once the main menu has been shown, since nothing resets the flag.
    bool MainMenu() const { return mainMenu_; }

private:
    // Held by reference, so the stream must outlive this object.
    std::ostream& out_;
    std::deque<std::function<void()>> pending_;
    float waited_ = 0;
    bool mainMenu_ = false;
    MenuCallbacks callbacks_;
    std::optional<std::vector<SeasonItem>> seasons_;
    std::string playerName_;
};


}  // namespace Taleweave::App
