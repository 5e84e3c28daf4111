#include "tools/testserver/server_options.h"

#include <charconv>

#include "common/file_io.h"
#include "records/apis/server_endpoints.h"
#include "tools/testserver/banner_pictures.h"
#include "tools/testserver/catalog.h"

namespace Taleweave::Tools {
namespace {

bool ParseInt(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

}  // namespace

std::filesystem::path DefaultContentDir() { return TW_TESTSERVER_DEFAULT_CONTENT; }

Common::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine out;
    auto fail = [](std::string message) -> Common::Result<CommandLine> { return Common::Fail(std::move(message)); };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--quiet") {
            out.quiet = true;
        } else if (a == "--analytics-off") {
            out.server.analyticsOff = true;
        } else if (a == "--protocol-texts") {
            out.server.protocolTexts = true;
        } else if (a == "--port") {
            int64_t port = 0;
            if (!value(v) || !ParseInt(v, 0, 65535, port)) return fail("--port needs a number from 0 to 65535");
            out.server.port = static_cast<int>(port);
        } else if (a == "--content") {
            if (!value(v) || v.empty()) return fail("--content needs a folder");
            out.server.contentDir = v;
        } else if (a == "--catalog") {
            if (!value(v) || v.empty()) return fail("--catalog needs a file");
            out.server.catalogFile = v;
        } else if (a == "--state") {
            if (!value(v) || v.empty()) return fail("--state needs a file");
            out.server.stateFile = v;
        } else if (a == "--fault") {
            if (!value(v)) return fail("--fault needs KIND[=VALUE]@TARGET[*COUNT]");
            auto fault = ParseFault(v);
            if (!fault) return fail(fault.error());
            out.server.faults.push_back(std::move(*fault));
        } else if (a == "--client-secret-file") {
            if (!value(v) || v.empty()) return fail("--client-secret-file needs a file");
            auto bytes = Common::ReadWholeFile(v, 4096);
            if (!bytes) return fail("cannot read the client secret file " + v);
            std::string secret(bytes->begin(), bytes->end());
            while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
            if (secret.empty()) return fail("the client secret file is empty");
            out.server.clientSecret = std::move(secret);
        } else if (a == "--package") {
            if (!value(v) || v.empty()) return fail("--package needs a package name");
            out.server.packageName = v;
        } else if (a == "--now") {
            int64_t now = 0;
            if (!value(v) || !ParseInt(v, 0, 0x7fffffff, now)) return fail("--now needs Unix seconds");
            out.server.clock = [now] { return now; };
        } else {
            return fail("unknown option " + a + " (see --help)");
        }
    }
    return out;
}

std::string HelpText() {
    std::string text =
        "testserver: a loopback stand-in for the app's server, for development and tests.\n"
        "It listens on 127.0.0.1 only. Its first output line is\n"
        "  testserver listening on http://127.0.0.1:PORT\n"
        "then one log line per event: PROTOCOL (a request that breaks the protocol), ERROR (a fault\n"
        "of the server itself), FAULT (an injected fault), INFO. It stops on SIGINT or SIGTERM.\n"
        "\n"
        "Options:\n"
        "  --port N                 port to listen on; 0 (the default) picks a free one\n"
        "  --content DIR            the content folder served under " +
        std::string(Records::kContentPath) +
        " (see below); without it the\n"
        "                           demo drama the build made: " +
        DefaultContentDir().string() +
        "\n"
        "  --catalog FILE           a catalogue (as catalog.json, below) read after the content folder's:\n"
        "                           its members replace those (a poorer economy, other products)\n"
        "  --state FILE             keep the users' state in FILE (read at start, replaced atomically\n"
        "                           after every change); without it the state lives in memory only\n"
        "  --fault FAULT            inject a fault (repeatable; syntax below)\n"
        "  --client-secret-file F   accept only the OAuth client secret held in F; without it any\n"
        "                           non-empty secret is accepted\n"
        "  --package NAME           the package name of the drama (default: the catalogue's)\n"
        "  --analytics-off          answer API requests with \"X-analytics: 0\"\n"
        "  --protocol-texts         serve of each language's texts only the keys the protocol names,\n"
        "                           none of those the app named for its own screens (as a server\n"
        "                           built from the protocol alone)\n"
        "  --now SECONDS            a fixed clock (Unix seconds) instead of the system's\n"
        "  --quiet                  print only the first line, no log lines\n"
        "  --help                   this text\n"
        "\n"
        "Endpoints:\n"
        "  POST " +
        std::string(Records::kTokenPath) +
        "      OAuth token, password grant (form fields grant_type,\n"
        "                           client_id, client_secret, username, password, package_name,\n"
        "                           app_type_id, scope, in that order); a new username is a new user\n"
        "  POST " +
        std::string(Records::kApiPath) +
        "              one MessagePack request record, bearer token; answered\n"
        "                           with X-Status 1 and the response record, X-Status 2 for a\n"
        "                           request it refuses or that breaks the protocol, 4 for an\n"
        "                           unknown token\n"
        "  GET  " +
        std::string(Records::kContentPath) +
        "PATH        a content file with \"x-amz-meta-customhash\" (its MD5)\n"
        "  GET  " +
        std::string(kBannerPath) +
        "NAME        a house banner's picture (moonlit.png, sunrise.png)\n"
        "  " +
        std::string(kControlPath) +
        "faults       GET lists, POST adds (one FAULT a line), DELETE clears\n"
        "  " +
        std::string(kControlPath) +
        "log          GET: the log lines so far\n"
        "  " +
        std::string(kControlPath) +
        "clock        GET: the server's time; POST \"+N\" moves it on N seconds,\n"
        "                           POST \"N\" sets it to N (Unix seconds)\n"
        "\n"
        "Content folder: every file is served by its path and listed in the resources list by its\n"
        "MD5. manifest.xml, when present, is served with the hash of each asset element set to its\n"
        "file's MD5; otherwise a manifest of all files (drama file drama.bin) is made.\n"
        "The manifest is served as " +
        std::string(Records::kContentPath) + "manifest.xml.\n\n";
    text += FaultSyntaxHelp();
    text += "\n";
    text += CatalogHelp();
    return text;
}

}  // namespace Taleweave::Tools
