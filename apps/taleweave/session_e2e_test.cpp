// The taleweave program against the testserver program: `taleweave --server URL --data-dir
// DIR` runs the start chain headless to the main menu and the server logs no PROTOCOL line;
// `taleweave --version` prints the build information.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// Runs both programs as real child processes and judges them by exit status and text. The server's
// log file is the link to it: ServerProcess sends its output there, Url() reads the address from
// the first line, and Log() rereads the whole file for the protocol check. The folder must
// therefore exist before the server starts, and the log must be read before the folder is removed.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// When popen fails, `status` is left untouched, so callers start it at -1. A command ended by a
// signal also gives -1.
std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int rc = ::pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

class ServerProcess {
public:
    explicit ServerProcess(const fs::path& log) : log_(log) {
        std::string logName = log.string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // File actions run in order: stdout is already the log here, so stderr joins it.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char* argv[] = {const_cast<char*>(TW_TESTSERVER_EXE), nullptr};
        if (posix_spawn(&pid_, TW_TESTSERVER_EXE, &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ServerProcess() {
        // The guard matters: kill with pid -1 would signal every process the user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Polls 100 times, 50 ms apart, so about five seconds, then returns an empty string.
    // "listening on " is 13 characters, hence the offset.
    std::string Url() const {
        for (int i = 0; i < 100; ++i) {
            std::ifstream in(log_);
            std::string line;
            if (std::getline(in, line) && line.find("listening on ") != std::string::npos) {
                return line.substr(line.find("listening on ") + 13);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }
    std::string Log() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    fs::path log_;
    pid_t pid_ = -1;
};

TEST(SessionProgram, RunsTheStartChainToTheMainMenuWithoutProtocolFaults) {
    fs::path dir = fs::temp_directory_path() / ("tw-session-e2e-" + std::to_string(::getpid()));
    // A failed ASSERT returns before the final removal, so a folder may remain under a reused
    // process id.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ServerProcess server(dir / "server.log");
    std::string url = server.Url();
    ASSERT_FALSE(url.empty()) << server.Log();
    int status = -1;
    std::string out = RunCommand(std::string("env -u TW_SERVICE_CONFIG ") + TW_TALEWEAVE_EXE + " --server " + url +
                              " --data-dir " + (dir / "data").string() + " 2>&1",
                          &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Main menu"), std::string::npos) << out;
    EXPECT_EQ(server.Log().find("PROTOCOL"), std::string::npos) << server.Log();
    fs::remove_all(dir);
}

TEST(SessionProgram, VersionPrintsTheBuildInformation) {
    int status = -1;
    std::string out = RunCommand(std::string(TW_TALEWEAVE_EXE) + " --version", &status);
    EXPECT_EQ(status, 0);
    // rfind from position 0 matches only at the start, making this a prefix test.
    EXPECT_EQ(out.rfind("taleweave ", 0), 0u) << out;
    EXPECT_NE(out.find("commit "), std::string::npos) << out;
}

}  // namespace
