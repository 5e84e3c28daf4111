#pragma once
// CrashReportMetadata: short codes describing the app's state, kept in the crash reporter's
// user metadata for the next report. Each setter writes one fixed key; a null value is written
// as empty, a value over 1024 UTF-16 units is cut (never inside a surrogate pair), and a
// reporter that fails is ignored.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Taleweave::Player::UI {

// The crash reporter's user metadata.
class ICrashReporter {
public:
    virtual ~ICrashReporter() = default;
    // May throw; the callers never see it.
    virtual void SetUserMetadata(const std::string& key, const std::string& value) = 0;
};

// A reporter that keeps the pairs in memory (the app writes them into its crash file).
class MemoryCrashReporter final : public ICrashReporter {
public:
    void SetUserMetadata(const std::string& key, const std::string& value) override { values[key] = value; }
    std::map<std::string, std::string> values;
};

class CrashReportMetadata {
public:
    static constexpr size_t kMaxUnits = 1024;

    // The reporter the running story writes to (InterfaceServices::crashReporter; none: values
    // are dropped; a fresh story starts with one in memory).
    static std::shared_ptr<ICrashReporter> Reporter();

    static void SetUserID(std::optional<std::string_view> value) { SetMetadata("userID", value); }
    static void SetSuspend(std::optional<std::string_view> value) { SetMetadata("suspend", value); }
    static void SetFirebase(std::optional<std::string_view> value) { SetMetadata("firebase", value); }
    static void SetGPG(std::optional<std::string_view> value) { SetMetadata("gpg", value); }
    static void SetAd(std::optional<std::string_view> value) { SetMetadata("ad", value); }
    static void SetUI(std::optional<std::string_view> value) { SetMetadata("ui", value); }

    // The first `maxUnits` UTF-16 units of a UTF-8 text, never splitting a character.
    static std::string CutToUnits(std::string_view utf8, size_t maxUnits);

private:
    static void SetMetadata(const char* key, std::optional<std::string_view> value);
};

}  // namespace Taleweave::Player::UI
