/*
 * Checks how the build's description is parsed and reported, and what the device details look
 * like. Initialize gets its text and a recording callback from the test. The version, commit and
 * device name come from the real build and host, so those checks cover only their form and that
 * they agree.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/services/build_info.h"
#include "platform/services/device_info.h"

namespace Taleweave::Platform {
namespace {

TEST(BuildInfoTest, ReadsTheBuildInfoTextIntoNotesAndOneLogLine) {
    auto sink = std::make_shared<CaptureSink>();
    Logger log(sink);
    std::vector<std::string> notes;
    auto note = [&](std::string_view k, std::string_view v) { notes.push_back(std::string(k) + "=" + std::string(v)); };
    BuildInfo::Initialize(R"({"buildID":"123","gitCommit":"abc","date":"2021-01-01"})", note, log);
    // The date goes into the log line but is not passed on as a note.
    EXPECT_EQ(notes, (std::vector<std::string>{"buildID=123", "gitCommit=abc"}));
    EXPECT_EQ(sink->Count(LogLevel::Info, "BuildInfo: 123 commit abc date 2021-01-01"), 1u);
    notes.clear();
    // Text that can't be parsed is still noted, as unknown, whereas an empty text produces no note
    // at all.
    BuildInfo::Initialize("not json", note, log);
    EXPECT_EQ(notes, (std::vector<std::string>{"buildID=unknown"}));
    EXPECT_EQ(sink->Count(LogLevel::Info, "BuildInfo: unknown"), 1u);
    notes.clear();
    BuildInfo::Initialize("", note, log);
    EXPECT_TRUE(notes.empty());
}

TEST(BuildInfoTest, ThisBuildCarriesItsVersionAndCommit) {
    BuildInfo info = BuildInfo::Current();
    EXPECT_FALSE(info.version.empty());
    EXPECT_NE(info.version, "unknown");
    EXPECT_FALSE(info.gitCommit.empty());
    EXPECT_NE(BuildInfo::VersionLine().find(info.version), std::string::npos);
    EXPECT_EQ(DeviceInfo::GetVersionName(), info.version);
}

TEST(DeviceInfoTest, CountryFromTheLocaleAndANameWithoutLineBreaks) {
    EXPECT_EQ(DeviceInfo::CountryOfLocale("de_DE.UTF-8"), "DE");
    // A lower-case region is raised to upper case.
    EXPECT_EQ(DeviceInfo::CountryOfLocale("pt_br"), "BR");
    EXPECT_EQ(DeviceInfo::CountryOfLocale("C"), "");
    EXPECT_EQ(DeviceInfo::CountryOfLocale("C.UTF-8"), "");
    // Only one character follows the underscore, and a region needs two.
    EXPECT_EQ(DeviceInfo::CountryOfLocale("en_1"), "");
    std::string name = DeviceInfo::GetDeviceName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find_first_of("\r\n"), std::string::npos);
}

}  // namespace
}  // namespace Taleweave::Platform
