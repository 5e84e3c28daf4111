// The screen walk (scripts/walk.sh over scripts/walk/*.input) on the real app against the test
// server program: every screen a reader meets in English and in Japanese, headless and in a
// window under Xvfb on displays of 1280x720 and 720x1280, each checked (every shown button
// takes a tap at its centre, every shown text fits) and saved in BUILD/screen-walk/ for review.
// The headless walk runs beside the two window walks, which take turns (two Xvfb servers
// started at once may race for the same display number).

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Walked {
    int status = -1;
    std::string output;
};

// Runs the walk of one window shape; its output and exit status.
Walked Walk(const std::string& shape) {
    const std::string command = "bash '" TW_SOURCE_DIR "/scripts/walk.sh' --build '" TW_BINARY_DIR "' --shape " + shape +
                                " 2>&1";
    Walked walked;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return walked;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) walked.output += buffer.data();
    const int status = ::pclose(pipe);
    walked.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return walked;
}

TEST(ScreenWalk, EveryScreenInBothLanguagesHeadlessAndInBothWindowShapes) {
    std::vector<std::string> shapes{"headless"};
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
        shapes.push_back("1280x720");
        shapes.push_back("720x1280");
    } else {
        std::printf("xvfb-run is not installed: only the headless walk runs\n");
    }
    std::future<Walked> headless = std::async(std::launch::async, Walk, shapes[0]);
    std::vector<Walked> walked(shapes.size());
    for (size_t i = 1; i < shapes.size(); ++i) walked[i] = Walk(shapes[i]);
    walked[0] = headless.get();
    for (size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(walked[i].status, 0) << shapes[i] << ":\n" << walked[i].output;
        // Every walk names its screens; a walk that ran no check would show nothing.
        EXPECT_NE(walked[i].output.find(shapes[i] + " en reader: "), std::string::npos) << walked[i].output;
        EXPECT_NE(walked[i].output.find(shapes[i] + " ja reader: "), std::string::npos) << walked[i].output;
    }
}

}  // namespace
