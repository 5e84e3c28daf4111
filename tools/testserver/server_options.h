#pragma once
// The command line of the `testserver` program.

#include <filesystem>
#include <string>
#include <vector>

#include "common/result.h"
#include "tools/testserver/test_server.h"

namespace Taleweave::Tools {

// The content folder served without --content: the demo drama as the build makes it.
std::filesystem::path DefaultContentDir();

struct CommandLine {
    CommandLine() { server.contentDir = DefaultContentDir(); }
    ServerOptions server;
    bool help = false;
    bool quiet = false;  // no log lines on the output, only the first line
};

// Reads `args` (without the program name); fails with the reason on a bad option.
Common::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

// The text of --help: every option, the fault syntax, the endpoints and the content folder.
std::string HelpText();

}  // namespace Taleweave::Tools
