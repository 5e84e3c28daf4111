#pragma once
// What the play steps need of the server, the game screen and the analytics, as narrow
// interfaces, so that the app binds them to ServerClient, the in-game screen and the analytics
// service, and tests to fakes. Every asynchronous operation calls exactly one of its callbacks,
// later, on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/server/save_data.h"
#include "app/flow/server/server_client.h"

namespace Taleweave::App {

// The reader's progress on the server.
class IProgressServer {
public:
    using Failure = std::function<void(std::string)>;
    using SaveSuccess = std::function<void(Data::SaveData)>;
    using ChapterSuccess = std::function<void(Data::SaveData, std::optional<UserStatus>)>;

    virtual ~IProgressServer() = default;
    virtual void LoadGameProgress(std::string episodeId, SaveSuccess onSuccess, Failure onFailure) = 0;
    virtual void SaveGameProgress(const Data::SaveData& save, SaveSuccess onSuccess, Failure onFailure) = 0;
    // Back to the first chapter of the save's episode.
    virtual void ResetGameProgress(const Data::SaveData& save, SaveSuccess onSuccess, Failure onFailure) = 0;
    // Reports the chapter as read; the chapter's bonus rides in the bonus's login amounts.
    virtual void EndChapter(const Data::SaveData& save, std::function<void(BonusInfo, UserStatus)> onSuccess,
                            Failure onFailure) = 0;
    virtual void NextChapter(const Data::SaveData& save, ChapterSuccess onSuccess, Failure onFailure) = 0;
    virtual void JumpToChapter(const std::string& chapterId, const Data::SaveData& save, ChapterSuccess onSuccess,
                               Failure onFailure) = 0;
    virtual void RestartChapter(const Data::SaveData& save, ChapterSuccess onSuccess, Failure onFailure) = 0;
};

// The progress members of ServerClient.
class ServerClientProgress final : public IProgressServer {
public:
    explicit ServerClientProgress(ServerClient& client) : client_(client) {}
    void LoadGameProgress(std::string episodeId, SaveSuccess onSuccess, Failure onFailure) override;
    void SaveGameProgress(const Data::SaveData& save, SaveSuccess onSuccess, Failure onFailure) override;
    void ResetGameProgress(const Data::SaveData& save, SaveSuccess onSuccess, Failure onFailure) override;
    void EndChapter(const Data::SaveData& save, std::function<void(BonusInfo, UserStatus)> onSuccess,
                    Failure onFailure) override;
    void NextChapter(const Data::SaveData& save, ChapterSuccess onSuccess, Failure onFailure) override;
    void JumpToChapter(const std::string& chapterId, const Data::SaveData& save, ChapterSuccess onSuccess,
                       Failure onFailure) override;
    void RestartChapter(const Data::SaveData& save, ChapterSuccess onSuccess, Failure onFailure) override;

private:
    ServerClient& client_;
};

// A premium choice's product: its id (the choice's purchase id), its prices and how many the
// reader bought (1 or more: owned); the server client's local product.
using ChoiceProduct = LocalProduct;

// The premium-choice products of the episode being played.
class IProductServer {
public:
    using Failure = std::function<void(std::string)>;
    using Products = std::vector<ChoiceProduct>;

    virtual ~IProductServer() = default;
    virtual void GetLocalProducts(std::function<void(Products)> onSuccess, Failure onFailure) = 0;
    virtual void RequestLocalPurchase(const std::string& productId, int32_t count,
                                      std::function<void(Products, UserStatus)> onSuccess, Failure onFailure) = 0;
};

// The local-product members of ServerClient.
class ServerClientProducts final : public IProductServer {
public:
    explicit ServerClientProducts(ServerClient& client) : client_(client) {}
    void GetLocalProducts(std::function<void(Products)> onSuccess, Failure onFailure) override;
    void RequestLocalPurchase(const std::string& productId, int32_t count,
                              std::function<void(Products, UserStatus)> onSuccess, Failure onFailure) override;

private:
    ServerClient& client_;
};

// What the game screen asks of the play: the backlog text, which panels are shown, and the
// prices and purchases of premium choices.
class IGameScreenListener {
public:
    virtual ~IGameScreenListener() = default;
    virtual std::optional<std::string> GetBacklogText() = 0;
    virtual void OnTextBoxVisible(bool visible) = 0;
    virtual void OnChoicesVisible(bool visible) = 0;
    virtual void OnBacklogVisible(bool visible) = 0;
    // The price printed on the choice's button (empty id: no product); 1 or more makes it a
    // premium button.
    virtual int32_t GetChoiceCost(const std::string& purchaseId) = 0;
    // Buys the choice's product; `onDone` exactly once: true when bought, false when refused
    // or failed.
    virtual void BuyChoice(const std::string& purchaseId, std::function<void(bool bought)> onDone) = 0;
};

// The in-game screen: its listener, its end-of-chapter and end-of-episode modals and the
// Japanese layout of the text box.
class IGameScreen {
public:
    virtual ~IGameScreen() = default;
    virtual void SetListener(std::shared_ptr<IGameScreenListener> listener) = 0;
    virtual void ShowChapterEnd(bool freeRestart, std::function<void()> onRestart, std::function<void()> onContinue,
                                std::function<void()> onDramaList) = 0;
    // `onSelectSeason` empty: no season button.
    virtual void ShowGameEnd(std::function<void()> onRestartChapter, std::function<void()> onRestartEpisode,
                             std::function<void()> onSelectSeason, std::function<void()> onDramaList) = 0;
    virtual void CloseModal() = 0;
    virtual bool IsJapaneseText() const = 0;
    virtual void SetJapaneseText(bool japanese) = 0;
};

// The play's analytics events.
class IPlayAnalytics {
public:
    virtual ~IPlayAnalytics() = default;
    virtual void RecordMetric(const std::string& key, const std::vector<std::string>& values) = 0;
    virtual void SendChapterCompleted(const std::string& chapterNumber) = 0;
    virtual void SendEpisodeCompleted(const std::string& episodeNumber) = 0;
    // A chapter's download finished: the number of progress reports and the real time taken.
    virtual void RecordAssetDownload(int32_t reports, int64_t milliseconds) = 0;
};

}  // namespace Taleweave::App
