// The crash reporter's notes of the app's state: one fixed key per setter, values cut to the
// reporter's limit, and a reporter that fails or is missing never reaching the caller.
#include "player/ui/crash_report_metadata.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "player/ui/interface_services.h"

namespace Taleweave::Player::UI {
namespace {

TEST(CrashReportMetadata, NullEmptyCutAndFailingReporter) {
    InterfaceServices::Scope story;  // the reporter set here is this test's
    auto reporter = std::make_shared<MemoryCrashReporter>();
    story.Get().crashReporter = reporter;
    CrashReportMetadata::SetUserID(std::nullopt);
    EXPECT_EQ(reporter->values.at("userID"), "");
    CrashReportMetadata::SetUI("mm");
    CrashReportMetadata::SetUI("sh");
    EXPECT_EQ(reporter->values.at("ui"), "sh");
    CrashReportMetadata::SetAd(std::string(1025, 'a'));
    EXPECT_EQ(reporter->values.at("ad").size(), 1024u);
    CrashReportMetadata::SetGPG(std::string(1024, 'b'));
    EXPECT_EQ(reporter->values.at("gpg").size(), 1024u);
    // A character past U+FFFF at units 1024-1025 is left out whole.
    CrashReportMetadata::SetFirebase(std::string(1023, 'c') + "\xF0\x9F\x98\x80");
    EXPECT_EQ(reporter->values.at("firebase"), std::string(1023, 'c'));
    struct Throwing : ICrashReporter {
        void SetUserMetadata(const std::string&, const std::string&) override { throw std::runtime_error("down"); }
    };
    story.Get().crashReporter = std::make_shared<Throwing>();
    EXPECT_NO_THROW(CrashReportMetadata::SetSuspend("pe"));
    story.Get().crashReporter = nullptr;  // none: dropped
    EXPECT_NO_THROW(CrashReportMetadata::SetSuspend("pe"));
}

}  // namespace
}  // namespace Taleweave::Player::UI
