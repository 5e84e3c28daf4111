#pragma once
// TestServer: the loopback stand-in for the maker's server. It answers the token endpoint,
// the API endpoint and the content area on 127.0.0.1 only, checks every request strictly
// (one "PROTOCOL" log line per request that breaks the protocol), keeps per-user state in
// memory and optionally in a state file, and injects the faults it is given. Tests start it
// in-process; the `testserver` program wraps it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/testserver/fault_plan.h"
#include "tools/testserver/server_log.h"
#include "tools/testserver/user_state.h"

namespace Taleweave::Tools {

// The path under which the server's control endpoint lies; the app never sends anything there.
inline constexpr std::string_view kControlPath = "/_testserver/";

struct ServerOptions {
    int port = 0;                      // 0: a free port, chosen at Start
    std::filesystem::path contentDir;  // empty: no files, only a generated manifest
    std::filesystem::path stateFile;   // empty: state in memory only
    std::filesystem::path
        catalogFile;  // read after the content folder's catalogue: its members replace those; empty: none
    std::vector<Fault> faults;
    std::string clientSecret;         // empty: any non-empty client secret is accepted
    std::string packageName;          // empty: the catalogue's package name
    bool analyticsOff = false;        // answer "X-analytics: 0" (analytics switched off)
    bool protocolTexts = false;       // the language tables hold only the keys the protocol names
    std::function<int64_t()> clock;   // Unix seconds; the system clock when empty
    std::ostream* logEcho = nullptr;  // where log lines are copied as they are written
};

class TestServer {
public:
    explicit TestServer(ServerOptions options);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Loads the catalogue, the content folder and the state file, binds 127.0.0.1 and starts
    // answering on a thread of its own. False with `error` when any of that fails.
    bool Start(std::string* error);
    // Stops answering and waits for the server thread; the state file is up to date already.
    void Stop();

    int Port() const;
    // "http://127.0.0.1:PORT".
    std::string BaseUrl() const;

    ServerLog& Log();
    FaultPlan& Faults();

    // The error reports ("011004") received so far: the failed request as JSON text and the
    // failure text.
    std::vector<std::pair<std::string, std::string>> ErrorReports() const;
    // The last request to the API endpoint, as it arrived: the API it was taken for ("" when
    // none fits), its body and its headers, the Authorization header left out.
    struct ApiRequest {
        std::string api;
        std::vector<uint8_t> body;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    std::optional<ApiRequest> LastApiRequest() const;
    // A copy of a user's account, if there is one.
    std::optional<Account> AccountOf(const std::string& user) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Taleweave::Tools
