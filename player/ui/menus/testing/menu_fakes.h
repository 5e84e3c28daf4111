#pragma once
// Recording fakes of what the app binds to the menu layer: the modal hosts, the analytics
// component and the clipboard. Each modal is kept open until the test answers it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "player/ui/menus/menu_types.h"

namespace Taleweave::Player::UI::Testing {

struct RecordedModal {
    std::string kind;  // "message", "confirm", "list", "input", "login", "episode", "ruby", "ticket", "review", "ad"
    std::optional<std::string> caption;
    std::string text;
    std::vector<std::string> options;
    std::optional<std::string> selected;  // the option a list opens on
    int number = 0;                       // rubies of a bonus, maxLength of an input
    bool allowClose = false;
    Action onOK;
    std::function<void(bool)> onBool;
    std::function<void(std::optional<std::string>)> onString;
    std::function<void(int32_t)> onInt;
};

class FakeMenuModalHost final : public IMenuModalHost {
public:
    void ShowMessage(std::optional<std::string> caption, std::string text, Action onOK) override;
    void ShowConfirm(std::optional<std::string> caption, std::string text, std::function<void(bool)> onResult) override;
    void ShowList(std::string message, std::vector<std::string> options, std::optional<std::string> selected,
                  std::function<void(std::optional<std::string>)> onResult) override;
    void ShowNameInput(std::string message, std::string value, int maxLength, bool allowClose,
                       std::function<void(std::optional<std::string>)> onResult) override;
    void ShowLoginBonus(int32_t rubies, Action onOK) override;
    void ShowEpisodeBonus(int32_t rubies, Action onOK) override;
    void ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> onResult) override;
    void ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> onResult) override;
    void ShowReview(std::function<void(int32_t)> onOK) override;
    void ShowAd(std::shared_ptr<Platform::Texture> texture, std::function<void(bool)> onResult) override;
    bool HasOpenModals() const override { return !open.empty(); }
    void CloseTopmost() override;  // answers as the back key would
    void CloseAll() override { open.clear(); }

    // Takes the topmost modal off and answers it.
    void AnswerOK();
    void AnswerBool(bool value);
    void AnswerString(std::optional<std::string> value);
    void AnswerInt(int32_t value);
    const RecordedModal& Top() const { return open.back(); }

    std::vector<RecordedModal> open;
    std::vector<RecordedModal> history;

private:
    RecordedModal Pop();
};

class FakeLoadingModalHost final : public ILoadingModalHost {
public:
    void ShowMessage(std::optional<std::string> caption, std::string text, Action onOK) override;
    void ShowList(std::string message, std::vector<std::string> options,
                  std::function<void(std::optional<std::string>)> onResult) override;
    std::vector<RecordedModal> shown;
};

class FakeAnalytics final : public IAppAnalytics {
public:
    void LogMetric(const std::string& key, const std::vector<std::string>& values) override;
    void LogReview(int32_t star) override { reviews.push_back(star); }
    // "key:v1;v2" per event.
    std::vector<std::string> events;
    std::vector<int32_t> reviews;
};

// A texture with a size and no GL object (tests without a render device).
class CpuTexture final : public Platform::Texture {
public:
    CpuTexture(int width, int height) : Texture(width, height) {}
    bool Destroy() override {
        destroyed_ = true;
        return true;
    }
};
inline std::shared_ptr<Platform::Sprite> TestSprite(int width = 4) {
    return Platform::Sprite::Create(std::make_shared<CpuTexture>(width, 4));
}

class FakeClipboard final : public IClipboard {
public:
    bool SetText(const std::string& text) override {
        if (refuse) return false;
        texts.push_back(text);
        return true;
    }
    std::vector<std::string> texts;
    bool refuse = false;
};

}  // namespace Taleweave::Player::UI::Testing
