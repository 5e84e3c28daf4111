/*
 * Records each modal request as a RecordedModal instead of showing it, and lets a test play the
 * user. The menu host keeps a stack of open modals and a full history; an Answer call takes the
 * top one off and runs the callback of its type. CloseTopmost picks the answer by kind and goes
 * through the same calls. The loading host and the analytics fake only append to lists.
 */
#include "player/ui/menus/testing/menu_fakes.h"

namespace Taleweave::Player::UI::Testing {

namespace {
// Fields not set here keep their defaults: number 0, allowClose false and empty callbacks.
RecordedModal Make(std::string kind, std::optional<std::string> caption, std::string text) {
    RecordedModal m;
    m.kind = std::move(kind);
    m.caption = std::move(caption);
    m.text = std::move(text);
    return m;
}
}  // namespace

void FakeMenuModalHost::ShowMessage(std::optional<std::string> caption, std::string text, Action onOK) {
    auto m = Make("message", std::move(caption), std::move(text));
    m.onOK = std::move(onOK);
    // The history gets a copy before the record is moved into `open`; the other way round it would
    // store a moved-from record. The copy holds the callback too, so whatever it captured lives as
    // long as the history.
    history.push_back(m);
    open.push_back(std::move(m));
}
void FakeMenuModalHost::ShowConfirm(std::optional<std::string> caption, std::string text,
                                    std::function<void(bool)> onResult) {
    auto m = Make("confirm", std::move(caption), std::move(text));
    m.onBool = std::move(onResult);
    history.push_back(m);
    open.push_back(std::move(m));
}
void FakeMenuModalHost::ShowList(std::string message, std::vector<std::string> options,
                                 std::optional<std::string> selected,
                                 std::function<void(std::optional<std::string>)> onResult) {
    auto m = Make("list", std::nullopt, std::move(message));
    m.options = std::move(options);
    m.selected = std::move(selected);
    // Only recorded for tests to read; CloseTopmost checks allowClose for inputs alone.
    m.allowClose = true;
    m.onString = std::move(onResult);
    history.push_back(m);
    open.push_back(std::move(m));
}
void FakeMenuModalHost::ShowNameInput(std::string message, std::string value, int maxLength, bool allowClose,
                                      std::function<void(std::optional<std::string>)> onResult) {
    // The prefilled name is stored in the caption field, and the length limit goes into `number`.
    auto m = Make("input", std::move(value), std::move(message));
    m.number = maxLength;
    m.allowClose = allowClose;
    m.onString = std::move(onResult);
    history.push_back(m);
    open.push_back(std::move(m));
}
void FakeMenuModalHost::ShowLoginBonus(int32_t rubies, Action onOK) {
    auto m = Make("login", std::nullopt, "");
    m.number = rubies;
    m.onOK = std::move(onOK);
    history.push_back(m);
    open.push_back(std::move(m));
}
void FakeMenuModalHost::ShowEpisodeBonus(int32_t rubies, Action onOK) {
    auto m = Make("episode", std::nullopt, "");
    m.number = rubies;
    m.onOK = std::move(onOK);
    history.push_back(m);
    open.push_back(std::move(m));
}
void FakeMenuModalHost::ShowNotEnoughRuby(std::optional<std::string> message, std::function<void(bool)> onResult) {
    // The marker shows that no message was passed; an empty message stays empty and can be told
    // apart.
    auto m = Make("ruby", std::nullopt, message.value_or("<default>"));
    m.onBool = std::move(onResult);
    history.push_back(m);
    open.push_back(std::move(m));
}
void FakeMenuModalHost::ShowNotEnoughTicket(std::optional<std::string> message, std::function<void(bool)> onResult) {
    auto m = Make("ticket", std::nullopt, message.value_or("<default>"));
    m.onBool = std::move(onResult);
    history.push_back(m);
    open.push_back(std::move(m));
}
void FakeMenuModalHost::ShowReview(std::function<void(int32_t)> onOK) {
    auto m = Make("review", std::nullopt, "");
    m.onInt = std::move(onOK);
    history.push_back(m);
    open.push_back(std::move(m));
}
void FakeMenuModalHost::ShowAd(std::shared_ptr<Platform::Texture> texture, std::function<void(bool)> onResult) {
    auto m = Make("ad", std::nullopt, "");
    // Only whether a texture was given is kept, as 1 or 0, not the texture itself.
    m.number = texture ? 1 : 0;
    m.onBool = std::move(onResult);
    history.push_back(m);
    open.push_back(std::move(m));
}

// Needs an open modal, as back() on an empty vector is undefined.
RecordedModal FakeMenuModalHost::Pop() {
    RecordedModal m = std::move(open.back());
    open.pop_back();
    return m;
}

// Does nothing when no modal is open, unlike the Answer calls, which need one.
void FakeMenuModalHost::CloseTopmost() {
    if (open.empty()) return;
    const std::string kind = open.back().kind;
    // An input that may not be closed stays open and its callback does not run.
    if (kind == "input" && !open.back().allowClose) return;
    if (kind == "message" || kind == "login" || kind == "episode") {
        AnswerOK();
    } else if (kind == "review") {
        AnswerInt(0);
    } else if (kind == "list" || kind == "input") {
        AnswerString(std::nullopt);
    } else {
        // What is left is confirm, ruby, ticket and ad, which all take a bool.
        AnswerBool(false);
    }
}

void FakeMenuModalHost::AnswerOK() {
    // Taken off before the callback runs, since the callback may open another modal, which must
    // end up on top and stay there. The local record also keeps the callback alive if `open` grows
    // meanwhile. Answering with the wrong type still removes the modal but runs nothing: AnswerOK
    // on a confirm finds onOK empty.
    RecordedModal m = Pop();
    if (m.onOK) m.onOK();
}
void FakeMenuModalHost::AnswerBool(bool value) {
    RecordedModal m = Pop();
    if (m.onBool) m.onBool(value);
}
void FakeMenuModalHost::AnswerString(std::optional<std::string> value) {
    RecordedModal m = Pop();
    if (m.onString) m.onString(std::move(value));
}
void FakeMenuModalHost::AnswerInt(int32_t value) {
    RecordedModal m = Pop();
    if (m.onInt) m.onInt(value);
}

void FakeLoadingModalHost::ShowMessage(std::optional<std::string> caption, std::string text, Action onOK) {
    auto m = Make("message", std::move(caption), std::move(text));
    m.onOK = std::move(onOK);
    // There is no stack here, so a test answers by calling the stored callback itself.
    shown.push_back(std::move(m));
}
void FakeLoadingModalHost::ShowList(std::string message, std::vector<std::string> options,
                                    std::function<void(std::optional<std::string>)> onResult) {
    auto m = Make("list", std::nullopt, std::move(message));
    m.options = std::move(options);
    m.onString = std::move(onResult);
    shown.push_back(std::move(m));
}

void FakeAnalytics::LogMetric(const std::string& key, const std::vector<std::string>& values) {
    std::string e = key + ":";
    // The separator goes before every value but the first: key "k" with "a" and "b" gives "k:a;b",
    // and with no values "k:".
    for (size_t i = 0; i < values.size(); ++i) e += (i ? ";" : "") + values[i];
    events.push_back(e);
}

}  // namespace Taleweave::Player::UI::Testing
