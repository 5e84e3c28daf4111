/*
 * Tests set the fakes' public fields to choose the answers, let the play call the interfaces, then
 * compare the recorded calls. In the progress server each request is first recorded, then checked
 * against the planned faults, and success and failure alike leave through one private step that
 * runs the answer at once or queues it. The product server and the file provider call back before
 * the request returns. The game screen runs none of the callbacks it is given: it keeps them for
 * the test to invoke as the reader's choice.
 */
#pragma once
// For tests of the play: a progress server, a product server, a game screen and analytics
// that record every call as one line, and a provider that serves files from memory.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/play/play_services.h"
#include "assets/delivery/resource_provider.h"
#include "common/binary_serializer.h"

namespace Taleweave::App::Testing {

// A save without a command id ends in a dash, as in "e1/c2/-", so expected lines can tell it from
// one that stands at a command.
inline std::string PositionOf(const Data::SaveData& save) {
    return save.episodeId + "/" + save.chapterId + "/" + save.commandId.value_or("-");
}

// Answers at once from its fields, unless `hold` keeps the answers until Release.
class FakeProgressServer final : public IProgressServer {
public:
    // An episode missing from `saves` still succeeds, with a default save that carries just the
    // episode id. The save is copied when the request is made, so changing `saves` while the
    // answer is held does not alter it.
    void LoadGameProgress(std::string episodeId, SaveSuccess onSuccess, Failure onFailure) override {
        calls.push_back("load:" + episodeId);
        if (Fails("load", onFailure)) return;
        auto it = saves.find(episodeId);
        Data::SaveData save = it != saves.end() ? it->second : Data::SaveData{};
        if (it == saves.end()) save.episodeId = episodeId;
        Answer([onSuccess, save] { onSuccess(save); });
    }
    // `uploaded` grows before the fault check, so it also holds the saves whose upload then
    // failed. Success echoes the same save back.
    void SaveGameProgress(const Data::SaveData& save, SaveSuccess onSuccess, Failure onFailure) override {
        calls.push_back("save:" + PositionOf(save));
        uploaded.push_back(save);
        if (Fails("save", onFailure)) return;
        Answer([onSuccess, save] { onSuccess(save); });
    }
    // The answer reads `next` when it is delivered, not when requested: with `hold` set, a test
    // may still change it before Release. The captured `this` means the server must outlive its
    // held answers.
    void ResetGameProgress(const Data::SaveData& save, SaveSuccess onSuccess, Failure onFailure) override {
        calls.push_back("reset:" + PositionOf(save));
        if (Fails("reset", onFailure)) return;
        Answer([this, onSuccess] { onSuccess(next); });
    }
    void EndChapter(const Data::SaveData& save, std::function<void(BonusInfo, UserStatus)> onSuccess,
                    Failure onFailure) override {
        calls.push_back("end:" + PositionOf(save));
        if (Fails("end", onFailure)) return;
        Answer([this, onSuccess] { onSuccess(bonus, status); });
    }
    void NextChapter(const Data::SaveData& save, ChapterSuccess onSuccess, Failure onFailure) override {
        calls.push_back("next:" + PositionOf(save));
        if (Fails("next", onFailure)) return;
        Answer([this, onSuccess] { onSuccess(next, status); });
    }
    // The chapter id reaches just the recorded line, such as "jump:c3:e1/c1/-"; the answer is
    // `next` whatever chapter was asked for.
    void JumpToChapter(const std::string& chapterId, const Data::SaveData& save, ChapterSuccess onSuccess,
                       Failure onFailure) override {
        calls.push_back("jump:" + chapterId + ":" + PositionOf(save));
        if (Fails("jump", onFailure)) return;
        Answer([this, onSuccess] { onSuccess(next, status); });
    }
    void RestartChapter(const Data::SaveData& save, ChapterSuccess onSuccess, Failure onFailure) override {
        calls.push_back("restart:" + PositionOf(save));
        if (Fails("restart", onFailure)) return;
        Answer([this, onSuccess] { onSuccess(next, status); });
    }

    // Each answer leaves the queue before it runs, because it may make a new request that queues
    // another. With `hold` still set, such follow-up answers are delivered in this same loop, in
    // order; `hold` itself is not changed.
    void Release() {
        while (!held.empty()) {
            auto answer = std::move(held.front());
            held.pop_front();
            answer();
        }
    }

    std::map<std::string, Data::SaveData> saves;  // by episode id
    Data::SaveData next;                          // the answer of every chapter change
    BonusInfo bonus;
    UserStatus status;
    // The keys are the words that start the recorded lines, such as "save" or "jump". With
    // {"save", 2} the first two saves fail and the third succeeds.
    std::map<std::string, int> faults;  // operation -> failures still to give
    bool hold = false;
    std::deque<std::function<void()>> held;
    std::vector<std::string> calls;
    std::vector<Data::SaveData> uploaded;

private:
    // Uses up one planned failure at the time of the request, even if its answer is held. On true
    // the failure is already answered or queued, so the caller must return without a second
    // answer. The lambda copies `onFailure`, since the reference may be gone by Release.
    bool Fails(const std::string& operation, const Failure& onFailure) {
        auto it = faults.find(operation);
        if (it == faults.end() || it->second <= 0) return false;
        --it->second;
        Answer([onFailure] { onFailure("server error"); });
        return true;
    }
    void Answer(std::function<void()> answer) {
        if (hold) {
            held.push_back(std::move(answer));
        } else {
            answer();
        }
    }
};

class FakeProductServer final : public IProductServer {
public:
    void GetLocalProducts(std::function<void(Products)> onSuccess, Failure onFailure) override {
        ++listRequests;
        if (products) {
            onSuccess(*products);
        } else {
            onFailure("Unable to get local products");
        }
    }
    // The purchase is recorded, as in "p1x2", even when it fails. The count is raised in
    // `products` itself, so later lists show it; an unknown id changes nothing and still succeeds.
    void RequestLocalPurchase(const std::string& productId, int32_t count,
                              std::function<void(Products, UserStatus)> onSuccess, Failure onFailure) override {
        purchases.push_back(productId + "x" + std::to_string(count));
        if (!products || failPurchase) {
            onFailure("Local product not found");
            return;
        }
        for (auto& product : *products) {
            if (product.Id() == productId) product.SetOwnedCount(product.OwnedCount() + count);
        }
        onSuccess(*products, UserStatus{});
    }

    // Unset makes both requests fail; an empty list is still a successful answer.
    std::optional<Products> products;
    bool failPurchase = false;
    int listRequests = 0;
    std::vector<std::string> purchases;
};

class FakeGameScreen final : public IGameScreen {
public:
    void SetListener(std::shared_ptr<IGameScreenListener> l) override { listener = std::move(l); }
    // Replaces three of the kept callbacks; `restartEpisode` and `selectSeason` stay as an earlier
    // game end left them.
    void ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                        std::function<void()> onDramaList) override {
        calls.push_back(std::string("chapterEnd:") + (freeRestart ? "free" : "paid"));
        restart = std::move(onRestart);
        proceed = std::move(onContinue);
        dramaList = std::move(onDramaList);
    }
    void ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                     std::function<void()> onSelectSeason, std::function<void()> onDramaList) override {
        // An empty `onSelectSeason` means no season choice is offered. It is tested here, before
        // the move below takes its content.
        calls.push_back(std::string("gameEnd:") + (onSelectSeason ? "seasons" : "noSeasons"));
        restart = std::move(onRestartChapter);
        restartEpisode = std::move(onRestartEpisode);
        selectSeason = std::move(onSelectSeason);
        dramaList = std::move(onDramaList);
    }
    void CloseModal() override { calls.push_back("closeModal"); }
    bool IsJapaneseText() const override { return japanese; }
    void SetJapaneseText(bool j) override { japanese = j; }

    std::shared_ptr<IGameScreenListener> listener;
    std::function<void()> restart, proceed, restartEpisode, selectSeason, dramaList;
    std::vector<std::string> calls;
    bool japanese = false;
};

class FakePlayAnalytics final : public IPlayAnalytics {
public:
    void RecordMetric(const std::string& key, const std::vector<std::string>& values) override {
        // Key "k" with values "a" and "b" gives "metric:k|a|b"; without values the line ends after
        // the key.
        std::string line = "metric:" + key;
        for (const auto& v : values) line += "|" + v;
        lines.push_back(line);
    }
    void SendChapterCompleted(const std::string& n) override { lines.push_back("chapterCompleted:" + n); }
    void SendEpisodeCompleted(const std::string& n) override { lines.push_back("episodeCompleted:" + n); }
    void RecordAssetDownload(int32_t reports, int64_t ms) override {
        lines.push_back("download:" + std::to_string(reports) + ":" + std::to_string(ms));
    }
    std::vector<std::string> lines;
};

// Files by name, answered at once; a name it lacks answers none.
class MemoryProvider final : public ResourceProvider {
public:
    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) override {
        // Recorded before the lookup, so names that are not found are listed too.
        requested.emplace_back(name);
        auto it = files.find(std::string(name));
        if (it == files.end()) {
            onLoaded(std::nullopt);
        } else {
            onLoaded(it->second);
        }
    }
    // Stores `value` under `name` in the common serializer's form.
    template <class T>
    void Put(const std::string& name, const T& value) {
        auto bytes = Common::BinarySerializer::Serialize(value, Common::WriteOptions{});
        // If serializing fails, nothing is stored: an earlier file of that name stays, and a new
        // name goes on answering none.
        if (bytes) files[name] = std::move(*bytes);
    }

    std::map<std::string, Bytes> files;
    std::vector<std::string> requested;
};

}  // namespace Taleweave::App::Testing
