/*
 * Checks where a process log line ends up as worlds and bindings come and go, and what text
 * CurrentExceptionText gives. Most tests put one capture behind the process log as its fallback
 * and another behind a world or logger, then count lines in both, so a line that is lost, doubled
 * or misrouted shows. The process log outlives each test, so the fixture has to restore its sink.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/world.h"

namespace Taleweave::Platform {
namespace {

// Points the process log's own sink at a capture for the test, and back to stderr after.
class ProcessLogTest : public ::testing::Test {
protected:
    void SetUp() override { ProcessLog().SetSink(fallback_); }
    void TearDown() override { ProcessLog().SetSink(std::make_shared<StderrSink>()); }

    std::shared_ptr<CaptureSink> fallback_ = std::make_shared<CaptureSink>();
};

// Stays off the fixture, whose SetUp would replace the stderr sink under test.
TEST(ProcessLog, ALineLoggedBeforeAnyWorldOrSinkIsSetReachesStderr) {
    ::testing::internal::CaptureStderr();
    ProcessLog().Warning("an early line");
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("[warning] an early line\n"), std::string::npos) << written;
}

TEST_F(ProcessLogTest, LinesBeforeTheHostsWorldStayInTheSinkTheyWereWrittenTo) {
    ProcessLog().Info("before the world");
    auto seen = std::make_shared<CaptureSink>();
    {
        World world(seen);
        ProcessLog().Error("during the world");
    }
    ProcessLog().Info("after the world");

    // An assertion that ends the test, since the next checks index the first entry.
    ASSERT_EQ(seen->Entries().size(), 1u);
    EXPECT_EQ(seen->Entries()[0].level, LogLevel::Error);
    EXPECT_EQ(seen->Entries()[0].text, "during the world");
    EXPECT_EQ(fallback_->Count("before the world"), 1u);
    EXPECT_EQ(fallback_->Count("after the world"), 1u);
    EXPECT_EQ(fallback_->Count("during the world"), 0u);
}

TEST_F(ProcessLogTest, TheLatestLivingWorldHearsTheLinesWhateverOrderWorldsEndIn) {
    auto first = std::make_shared<CaptureSink>();
    auto second = std::make_shared<CaptureSink>();
    auto outer = std::make_unique<World>(first);
    auto inner = std::make_unique<World>(second);
    ProcessLog().Info("one");
    // Ending the outer world must remove its own binding, not simply the last one in the list.
    outer.reset();  // the earlier world ends first: the later one still hears
    ProcessLog().Info("two");
    inner.reset();
    ProcessLog().Info("three");

    EXPECT_EQ(first->Count(), 0u);
    EXPECT_EQ(second->Count("one"), 1u);
    EXPECT_EQ(second->Count("two"), 1u);
    EXPECT_EQ(fallback_->Count("three"), 1u);
    // The total of one also proves that "one" and "two" did not reach the fallback as well.
    EXPECT_EQ(fallback_->Count(), 1u);
}

TEST_F(ProcessLogTest, ABoundLoggerKeepsItsOwnMinimumLevel) {
    auto bound = std::make_shared<CaptureSink>();
    Logger target(bound);
    target.SetMinLevel(LogLevel::Warning);
    {
        ProcessLogBinding binding(target);
        // Passes the process log's own level, then is dropped by the target; a line handed on does
        // not come back to the fallback.
        ProcessLog().Debug("detail");
        ProcessLog().Warning("worth a look");
    }
    EXPECT_EQ(bound->Count(), 1u);
    EXPECT_EQ(bound->Count(LogLevel::Warning, "worth a look"), 1u);
    EXPECT_EQ(fallback_->Count(), 0u);
}

TEST_F(ProcessLogTest, BindingTheProcessLogToItselfChangesNothing) {
    {
        // The binding registers nothing here. Otherwise Write would hand the line to itself while
        // still holding the bindings lock.
        ProcessLogBinding self(ProcessLog());
        ProcessLog().Info("still written");
    }
    EXPECT_EQ(fallback_->Count("still written"), 1u);
}

TEST_F(ProcessLogTest, NoLineIsLostWhileWorldsComeAndGoOnAnotherThread) {
    auto bound = std::make_shared<CaptureSink>();
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    // Holds the writers back until all are started, so that their lines overlap the worlds below.
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&go] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kLines; ++i) ProcessLog().Info("line");
        });
    }
    go = true;
    // Each round binds and unbinds one world, as it is destroyed at the end of the loop body.
    for (int round = 0; round < 50; ++round) World world(bound);
    for (std::thread& w : writers) w.join();
    // How the lines split depends on timing; only the sum is fixed, 4 * 500 = 2000.
    EXPECT_EQ(bound->Count("line") + fallback_->Count("line"), size_t{kThreads * kLines});
}

TEST(CurrentExceptionText, SaysWhatWasThrown) {
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        EXPECT_EQ(CurrentExceptionText(), "disk full");
    }
    try {
        throw 42;
    } catch (...) {
        EXPECT_EQ(CurrentExceptionText(), "an exception of unknown type");
    }
    // Both handlers have ended, so no exception is current and a bare rethrow would terminate the
    // process.
    EXPECT_EQ(CurrentExceptionText(), "no exception");
}

}  // namespace
}  // namespace Taleweave::Platform
