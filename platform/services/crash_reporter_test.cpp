#include "platform/services/crash_reporter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Taleweave::Platform {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(::testing::TempDir()) / ("tw-crash-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// A crash of the process itself, in a child: what the handler wrote, read by the next start.
TEST_F(CrashReporterTest, AFatalSignalLeavesTheNotesAndTheStackForTheNextStart) {
    struct Case {
        int signal;
        const char* line;
    } cases[] = {{SIGSEGV, "signal 11 (SIGSEGV)"}, {SIGABRT, "signal 6 (SIGABRT)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EXIT(
            {
                std::string error;
                auto reporter = DesktopCrashReporter::Install(folder_, &error);
                if (!reporter) std::_Exit(3);
                reporter->SetNote("ui", "mm");
                reporter->SetNote("suspend", "ps");
                reporter->SetNote("suspend", "line\nbreak");
                std::raise(c.signal);
            },
            ::testing::KilledBySignal(c.signal), "");
        EXPECT_EQ(Read(folder_ / DesktopCrashReporter::kNotesFile), "suspend=line break\nui=mm\n");
        const std::optional<std::string> report = DesktopCrashReporter::TakeLastCrash(folder_);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->rfind(std::string(c.line) + "\nnotes:\nsuspend=line break\nui=mm\nstack:\n", 0), 0u)
            << *report;
        // backtrace_symbols_fd writes one line per frame, each with its address.
        size_t frames = 0;
        for (size_t at = report->find("[0x"); at != std::string::npos; at = report->find("[0x", at + 1)) ++frames;
        EXPECT_GE(frames, 3u) << *report;
        EXPECT_FALSE(DesktopCrashReporter::TakeLastCrash(folder_));  // told once
        EXPECT_EQ(Read(folder_ / DesktopCrashReporter::kReportedFile), *report);
    }
}

TEST_F(CrashReporterTest, OneReporterAtATimeAndNoReportWithoutACrash) {
    std::string error;
    auto reporter = DesktopCrashReporter::Install(folder_, &error);
    ASSERT_TRUE(reporter) << error;
    EXPECT_FALSE(DesktopCrashReporter::Install(folder_, &error));
    EXPECT_EQ(error, "a crash reporter is installed already");
    reporter->SetNote("userID", "100001");
    EXPECT_EQ(reporter->Notes().at("userID"), "100001");
    reporter.reset();
    EXPECT_FALSE(DesktopCrashReporter::TakeLastCrash(folder_));
    EXPECT_TRUE(DesktopCrashReporter::Install(folder_, &error));
}

}  // namespace
}  // namespace Taleweave::Platform
