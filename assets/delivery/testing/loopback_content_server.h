#pragma once
// A content server on an ephemeral port of 127.0.0.1 for the delivery tests: serves files put
// into it under "/files/<name>", optionally with "x-amz-meta-customhash", and injects faults
// into the first tries of a file (or all of them). Counts requests and keeps their headers.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace Taleweave::App::Testing {

enum class Fault {
    None,
    WrongBody,        // a different body of the same length
    WrongHeaderHash,  // "x-amz-meta-customhash" of other bytes
    UpperHeaderHash,  // the right digest in upper case
    Dropped,          // headers sent, then the connection closes mid-body
    Status500,
    Slow,       // the body trickles in small pieces, but arrives
    Stalled,    // nothing arrives for longer than the client waits
    Truncated,  // a valid answer holding only the first half of the body
    Hold,       // half the body, then waits until Release() (or the server stops), then closes
    Endless,    // a chunked body that never ends: the file's bytes over and over
    Trickle,    // the body a byte every 20 ms: never still for long, whole only after minutes
};

class LoopbackContentServer {
public:
    LoopbackContentServer();
    ~LoopbackContentServer();

    int Port() const { return port_; }
    std::string Url(const std::string& name) const;

    // Serves `body` under /files/<name>; with `customHash` the answer carries its digest.
    void Put(const std::string& name, std::string body, bool customHash = true);
    // `fault` for the first `tries` requests of `name` (every request when negative).
    void SetFault(const std::string& name, Fault fault, int tries = -1);
    // Answers every request of `name` with a 307 redirect to `to`.
    void Redirect(const std::string& name, std::string to);
    // Lets a Hold answer finish (it closes the connection).
    void Release();
    // Stops answering; requests after this fail to connect.
    void Stop();

    int Requests(const std::string& name) const;
    int TotalRequests() const;
    // Headers of the last request of `name`, names lower-cased.
    std::map<std::string, std::string> LastHeaders(const std::string& name) const;
    // True once a Hold answer has sent its first half.
    bool Holding() const { return holding_; }

private:
    struct File {
        std::string body;
        bool customHash = true;
        Fault fault = Fault::None;
        int faultTries = 0;
        std::string redirect;
        int requests = 0;
        std::map<std::string, std::string> lastHeaders;
    };

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, File> files_;
    std::atomic<bool> released_{false};
    std::atomic<bool> holding_{false};
    std::atomic<bool> stopped_{false};
};

}  // namespace Taleweave::App::Testing
