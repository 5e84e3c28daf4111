#pragma once
// The desktop's parts of the composition that are more than one call: the house banners'
// picture cache, the packaged resources' folder, the crash reporter's notes and its report of
// the last run, the notification centre's frames, the story engine's settings, and the text
// box the story's margin command moves.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/host/clipboard.h"
#include "platform/services/crash_reporter.h"
#include "platform/services/desktop_notifications.h"
#include "player/ui/crash_report_metadata.h"
#include "player/ui/ingame/game_view_adapter.h"
#include "player/ui/menus/menu_controller.h"
#include "player/ui/menus/menu_types.h"

namespace Taleweave::App {

// The banners' pictures by their addresses, fetched once and then read from `folder` (the
// cache's "adbanners"), decoded by the texture loader; the downloads move on the frames of
// `world`, which outlives the loader.
Player::UI::PictureLoader BannerPictureCache(std::filesystem::path folder, Platform::World& world);

// Sets the local x of the game screen's text box rectangle (y kept): the box's pivot from the
// middle of the screen, as the box is laid out across it. Does nothing once the screen is gone.
std::function<void(float x)> GameTextBoxX(const std::shared_ptr<Player::UI::GameViewAdapter>& game);

// The folder of the app's packaged resources: "packaged" beside the executable.
std::filesystem::path PackagedFolder();

// The menu's clipboard over the host's.
class HostClipboard final : public Player::UI::IClipboard {
public:
    explicit HostClipboard(Platform::Clipboard& clipboard) : clipboard_(clipboard) {}
    bool SetText(const std::string& text) override { return clipboard_.SetText(text); }

private:
    Platform::Clipboard& clipboard_;
};

// The crash-report notes into the desktop reporter.
class CrashNotesReporter final : public Player::UI::ICrashReporter {
public:
    explicit CrashNotesReporter(Platform::DesktopCrashReporter& reporter) : reporter_(reporter) {}
    void SetUserMetadata(const std::string& key, const std::string& value) override { reporter_.SetNote(key, value); }

private:
    Platform::DesktopCrashReporter& reporter_;
};

// One line about a crash report: its signal line and its notes ("signal 11 (SIGSEGV); notes:
// suspend=ps, ui=mm").
std::string CrashSummary(const std::string& report);

// Shows the due notifications once a frame.
class NotificationPoller final : public Platform::Cloneable<NotificationPoller> {
public:
    explicit NotificationPoller(Platform::DesktopNotificationCenter& center) : center_(center) {}
    void Update() override { center_.Poll(); }

private:
    Platform::DesktopNotificationCenter& center_;
};

}  // namespace Taleweave::App
