#pragma once
// GuardedServer: the test server's HTTP server, cpp-httplib's with its connection handling
// replaced so that slow clients cannot hold it. One gate thread waits for the bytes of every
// connection at once; a request goes to a worker only when it has arrived whole (its head, and
// its body when that is small), so a client that trickles its request never holds a worker.
// Each connection must deliver a whole request by a read deadline and an idle kept-alive one
// is closed after its keep-alive time; an answer must be taken by a write deadline. Past the
// number the gate waits on at once, connections queue for their turn (their deadlines start
// with it). A request whose body is longer than the server takes is refused at once.
//
// A handler may call HangUp() to have its connection closed without a byte of the answer.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Taleweave::Tools {

struct GateLimits {
    std::chrono::milliseconds requestDeadline{5000};  // from the connection's turn to the whole request
    std::chrono::milliseconds keepAlive{2000};        // an idle connection waits this long for a request
    std::chrono::milliseconds writeDeadline{30000};   // for the whole answer
    std::size_t maxHeadBytes = 64 * 1024;             // a longer request head closes the connection
    std::size_t maxBufferedBody = 4 * 1024 * 1024;    // larger bodies are read by the worker, by the deadline
    std::size_t maxWaiting = 1024;                    // connections the gate waits on; more queue
    std::size_t keepAliveRequests = 100;              // requests on one connection
    std::size_t workers = 8;                          // threads that answer whole requests
};

class GuardedServer : public httplib::Server {
public:
    explicit GuardedServer(GateLimits limits = {});
    ~GuardedServer() override;
    GuardedServer(const GuardedServer&) = delete;
    GuardedServer& operator=(const GuardedServer&) = delete;

    // Starts the gate and the workers; call after binding, before listening.
    void StartGate();
    // Closes every connection and stops the gate and the workers; call after stop() once the
    // listening thread has ended.
    void StopGate();

    // From a handler: the connection is closed without an answer.
    static void HangUp();

private:
    struct Connection;
    class GateStream;

    // Called by the library, on one of its threads, for each accepted connection.
    bool process_and_close_socket(socket_t sock) override;

    void Admit(std::shared_ptr<Connection> connection);
    void RunGate();
    void Serve(const std::shared_ptr<Connection>& connection);
    // What the buffered bytes hold.
    enum class Arrival {
        Partial,   // not yet a request a worker can take
        Whole,     // its head, and its body when small
        TooLarge,  // a head whose body is longer than the server takes: answered 413 at once
        Refused,   // the connection is closed
    };
    Arrival Arrived(const Connection& connection) const;
    // Answers a request whose body is too large and closes its connection.
    void RefuseTooLarge(const std::shared_ptr<Connection>& connection);
    void Wake();

    GateLimits limits_;
    std::unique_ptr<httplib::ThreadPool> workers_;
    std::thread gate_;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::mutex mutex_;  // guards inbox_
    std::vector<std::shared_ptr<Connection>> inbox_;
};

}  // namespace Taleweave::Tools
