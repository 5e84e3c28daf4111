#include "player/ui/crash_report_metadata.h"

#include <mutex>

#include "platform/core/log.h"
#include "player/ui/interface_services.h"

namespace Taleweave::Player::UI {
namespace {
// The static operations write to the running story's reporter.
std::shared_ptr<ICrashReporter>& StoryReporter() { return InterfaceServices::Current().crashReporter; }
}  // namespace

std::shared_ptr<ICrashReporter> CrashReportMetadata::Reporter() { return StoryReporter(); }

std::string CrashReportMetadata::CutToUnits(std::string_view utf8, size_t maxUnits) {
    size_t units = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        const size_t need = length == 4 ? 2 : 1;  // a character past U+FFFF takes a surrogate pair
        if (units + need > maxUnits) break;
        units += need;
        i += length;
    }
    return std::string(utf8.substr(0, std::min(i, utf8.size())));
}

void CrashReportMetadata::SetMetadata(const char* key, std::optional<std::string_view> value) {
    try {
        const auto reporter = StoryReporter();
        if (!reporter) return;
        reporter->SetUserMetadata(key, CutToUnits(value.value_or(std::string_view{}), kMaxUnits));
    } catch (...) {
        // A failing reporter must never disturb the app, nor the reader: only the debug log hears of it.
        Platform::ProcessLog().Debug(std::string("CrashReportMetadata: ") + (key ? key : "") + " is not recorded (" +
                                     Platform::CurrentExceptionText() + ")");
    }
}

}  // namespace Taleweave::Player::UI
