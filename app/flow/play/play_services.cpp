/*
 * Forwards the calls of the two server interfaces to the ServerClient that each adapter holds by
 * reference, so the client must outlive the adapter. The adapters keep no state: arguments go on
 * unchanged, callbacks are moved rather than copied, and the client alone decides which callback
 * runs and when.
 */
#include "app/flow/play/play_services.h"

#include <utility>

namespace Taleweave::App {

void ServerClientProducts::GetLocalProducts(std::function<void(Products)> onSuccess, Failure onFailure) {
    client_.GetLocalProducts(std::move(onSuccess), std::move(onFailure));
}

// `onSuccess` takes the products and the reader's status together, so one answer can refresh both
// the prices shown and the balance.
void ServerClientProducts::RequestLocalPurchase(const std::string& productId, int32_t count,
                                                std::function<void(Products, UserStatus)> onSuccess,
                                                Failure onFailure) {
    client_.RequestLocalPurchase(productId, count, std::move(onSuccess), std::move(onFailure));
}

// The id is taken by value and moved on, so a caller may pass a temporary or a string that changes
// after the call.
void ServerClientProgress::LoadGameProgress(std::string episodeId, SaveSuccess onSuccess, Failure onFailure) {
    client_.LoadGameProgress(std::move(episodeId), std::move(onSuccess), std::move(onFailure));
}

// No copy of `save` is made here: the client gets the caller's own object by reference, during
// this call.
void ServerClientProgress::SaveGameProgress(const Data::SaveData& save, SaveSuccess onSuccess, Failure onFailure) {
    client_.SaveGameProgress(save, std::move(onSuccess), std::move(onFailure));
}

void ServerClientProgress::ResetGameProgress(const Data::SaveData& save, SaveSuccess onSuccess, Failure onFailure) {
    client_.ResetGameProgress(save, std::move(onSuccess), std::move(onFailure));
}

void ServerClientProgress::EndChapter(const Data::SaveData& save, std::function<void(BonusInfo, UserStatus)> onSuccess,
                                      Failure onFailure) {
    client_.EndChapter(save, std::move(onSuccess), std::move(onFailure));
}

void ServerClientProgress::NextChapter(const Data::SaveData& save, ChapterSuccess onSuccess, Failure onFailure) {
    client_.NextChapter(save, std::move(onSuccess), std::move(onFailure));
}

void ServerClientProgress::JumpToChapter(const std::string& chapterId, const Data::SaveData& save,
                                         ChapterSuccess onSuccess, Failure onFailure) {
    client_.JumpToChapter(chapterId, save, std::move(onSuccess), std::move(onFailure));
}

void ServerClientProgress::RestartChapter(const Data::SaveData& save, ChapterSuccess onSuccess, Failure onFailure) {
    client_.RestartChapter(save, std::move(onSuccess), std::move(onFailure));
}

}  // namespace Taleweave::App
