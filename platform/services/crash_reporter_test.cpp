#include "platform/services/crash_reporter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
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

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A function of this program's own, found only in its symbol table (nothing is exported).
[[gnu::noinline]] void CrashInAFunctionOfItsOwn(int signal) {
    std::raise(signal);
    std::_Exit(4);  // not reached; it keeps the call above from being a tail call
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

// The handler writes the offsets and the build ids only; the next start names the frames from
// the executable's symbol table, or from a debug file kept beside a stripped copy, and from no
// file of another build.
TEST_F(CrashReporterTest, TheNextStartNamesTheCrashingFunctionFromTheSymbolTables) {
    EXPECT_EXIT(
        {
            std::string error;
            auto reporter = DesktopCrashReporter::Install(folder_, &error);
            if (!reporter) std::_Exit(3);
            CrashInAFunctionOfItsOwn(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::optional<std::string> report = DesktopCrashReporter::TakeLastCrash(folder_);
    ASSERT_TRUE(report);
    const std::string executable = fs::read_symlink("/proc/self/exe").string();
    const size_t module = report->find("modules:\n" + executable + " build-id ");
    ASSERT_NE(module, std::string::npos) << *report;
    const size_t idAt = report->find(" build-id ", module) + 10;
    const std::string buildId = report->substr(idAt, report->find('\n', idAt) - idAt);
    ASSERT_GE(buildId.size(), 16u) << *report;
    ASSERT_EQ(buildId.find_first_not_of("0123456789abcdef"), std::string::npos) << *report;
    const std::string crashed = "CrashInAFunctionOfItsOwn(int)+0x";
    EXPECT_EQ(report->find("CrashInAFunctionOfItsOwn"), std::string::npos) << *report;
    EXPECT_NE(DesktopCrashReporter::NamedStack(*report).find(crashed), std::string::npos)
        << DesktopCrashReporter::NamedStack(*report);

    // A stripped copy, with its symbols kept apart as the release build keeps them.
    const fs::path copy = folder_ / "stripped";
    fs::copy_file(executable, copy);
    const std::string objcopy = TW_OBJCOPY;
    ASSERT_EQ(std::system((objcopy + " --only-keep-debug " + copy.string() + " " + copy.string() + ".debug").c_str()),
              0);
    ASSERT_EQ(std::system((objcopy + " --strip-all " + copy.string()).c_str()), 0);
    const std::string ofTheCopy = Replaced(*report, executable + "(", copy.string() + "(");
    const std::string copyModule = "modules:\n" + copy.string() + " build-id ";
    struct Case {
        const char* what;
        std::string report;
        bool keepDebugFile;
        bool named;
    } cases[] = {
        {"the stripped copy and its debug file",
         Replaced(ofTheCopy, "modules:\n" + executable + " build-id ", copyModule), true, true},
        {"the stripped copy alone", Replaced(ofTheCopy, "modules:\n" + executable + " build-id ", copyModule), false,
         false},
        {"another build", Replaced(*report, buildId, std::string(buildId.size(), '0')), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.keepDebugFile) fs::remove(copy.string() + ".debug");
        const std::string stack = DesktopCrashReporter::NamedStack(c.report);
        EXPECT_EQ(stack.find(crashed) != std::string::npos, c.named) << stack;
        // Every frame is there, named or not.
        EXPECT_EQ(std::count(stack.begin(), stack.end(), '\n'), std::count(c.report.begin(), c.report.end(), '#'))
            << stack;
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
