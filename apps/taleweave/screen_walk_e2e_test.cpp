// The screen walk (scripts/walk.sh over scripts/walk/*.input) on the real app against the test
// server program: every screen a reader meets in English and in Japanese, headless and in a
// window under Xvfb on displays of 1280x720 and 720x1280, each checked (every shown button
// takes a tap at its centre, every shown text fits) and saved in BUILD/screen-walk/ for review.
// One test a shape; CTest runs each as a test of its own (..._headless, _landscape,
// _portrait), side by side.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Walked {
    int status = -1;
    std::string output;
};

// Runs the walk of one window shape; its output and exit status.
Walked Walk(const std::string& shape) {
    const std::string command =
        "bash '" TW_SOURCE_DIR "/scripts/walk.sh' --build '" TW_BINARY_DIR "' --shape " + shape + " 2>&1";
    Walked walked;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return walked;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) walked.output += buffer.data();
    const int status = ::pclose(pipe);
    walked.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return walked;
}

void WalkEveryScreenInBothLanguages(const std::string& shape) {
    if (shape != "headless" && std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed: the " << shape << " window is not walked";
    }
    const Walked walked = Walk(shape);
    EXPECT_EQ(walked.status, 0) << shape << ":\n" << walked.output;
    // Every walk names its screens; a walk that ran no check would show nothing.
    EXPECT_NE(walked.output.find(shape + " en reader: "), std::string::npos) << walked.output;
    EXPECT_NE(walked.output.find(shape + " ja reader: "), std::string::npos) << walked.output;
}

TEST(ScreenWalk, Headless) { WalkEveryScreenInBothLanguages("headless"); }
TEST(ScreenWalk, Landscape) { WalkEveryScreenInBothLanguages("1280x720"); }
TEST(ScreenWalk, Portrait) { WalkEveryScreenInBothLanguages("720x1280"); }

}  // namespace
