// testserver: the loopback server for development and tests (see --help).

#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/testserver/server_options.h"
#include "tools/testserver/test_server.h"

int main(int argc, char** argv) {
    using namespace Taleweave::Tools;
    auto parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed) {
        std::cerr << "testserver: " << parsed.error() << "\n";
        return 2;
    }
    CommandLine line = std::move(*parsed);
    std::string error;
    if (line.help) {
        std::cout << HelpText();
        return 0;
    }
    // The signals are taken by sigwait below, on this thread only.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // The first line comes before any log line: the log is echoed once it is out.
    line.server.logEcho = nullptr;
    TestServer server(line.server);
    if (!server.Start(&error)) {
        std::error_code ec;
        if (line.server.contentDir == DefaultContentDir() && !std::filesystem::exists(line.server.contentDir, ec)) {
            error += " (the demo drama is made by building the tw_content_drama target; --content DIR serves another)";
        }
        std::cerr << "testserver: " << error << "\n";
        return 1;
    }
    std::cout << "testserver listening on " << server.BaseUrl() << std::endl;
    if (!line.quiet) server.Log().SetEcho(&std::cout);
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
    return 0;
}
