#include "tools/testserver/guarded_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>

namespace Taleweave::Tools {
namespace {

using Clock = std::chrono::steady_clock;

thread_local bool hangUp = false;

// Milliseconds from now until `deadline`, at least 0.
int MillisUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left + 1, 0, 60000));
}

// Waits until `fd` is ready for `events` or `deadline` passes.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int waited = ::poll(&p, 1, MillisUntil(deadline));
        if (waited > 0) return true;
        if (waited == 0 || errno != EINTR || Clock::now() >= deadline) return false;
    }
}

void IpAndPort(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

struct GuardedServer::Connection {
    explicit Connection(int socket) : fd(socket), turn(Clock::now()) {}
    ~Connection() {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // When the gate gives up on it: an idle connection after the keep-alive time, one that has
    // begun a request at the read deadline.
    Clock::time_point Deadline(const GateLimits& limits) const {
        return turn + (buffer.empty() ? limits.keepAlive : limits.requestDeadline);
    }

    const int fd;
    std::string buffer;      // read from the socket, not yet taken by the library
    Clock::time_point turn;  // when it began to wait for its next request
    std::size_t served = 0;  // requests answered
};

// What the library reads a request from and writes its answer to: the bytes the gate buffered,
// then the socket, each way by its deadline.
class GuardedServer::GateStream final : public httplib::Stream {
public:
    GateStream(Connection& connection, Clock::time_point readBy, Clock::time_point writeBy)
        : connection_(connection), readBy_(readBy), writeBy_(writeBy) {}

    bool is_readable() const override {
        return taken_ < connection_.buffer.size() || WaitFor(connection_.fd, POLLIN, readBy_);
    }
    bool is_writable() const override { return !hangUp && WaitFor(connection_.fd, POLLOUT, writeBy_); }

    ssize_t read(char* ptr, size_t size) override {
        const std::string& buffer = connection_.buffer;
        if (taken_ < buffer.size()) {
            const std::size_t n = std::min(size, buffer.size() - taken_);
            std::memcpy(ptr, buffer.data() + taken_, n);
            taken_ += n;
            return static_cast<ssize_t>(n);
        }
        for (;;) {
            if (!WaitFor(connection_.fd, POLLIN, readBy_)) return -1;
            const ssize_t n = ::recv(connection_.fd, ptr, size, MSG_DONTWAIT);
            if (n >= 0) return n;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
        }
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (hangUp) return -1;
        for (;;) {
            if (!WaitFor(connection_.fd, POLLOUT, writeBy_)) return -1;
            const ssize_t n = ::send(connection_.fd, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0) return n;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(connection_.fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            IpAndPort(address, ip, port);
        }
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(connection_.fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            IpAndPort(address, ip, port);
        }
    }
    socket_t socket() const override { return connection_.fd; }

    // Drops what the library has read, keeping any bytes of a next request.
    void Consume() {
        connection_.buffer.erase(0, std::min(taken_, connection_.buffer.size()));
        taken_ = 0;
    }

private:
    Connection& connection_;
    Clock::time_point readBy_;
    Clock::time_point writeBy_;
    std::size_t taken_ = 0;
};

GuardedServer::GuardedServer(GateLimits limits) : limits_(limits) {}

GuardedServer::~GuardedServer() { StopGate(); }

void GuardedServer::HangUp() { hangUp = true; }

void GuardedServer::StartGate() {
    if (running_) return;
    // The library listens with a queue of five; a burst of connections would wait for the
    // client's SYN to be sent again (a second and more) while that queue is full.
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    workers_ = std::make_unique<httplib::ThreadPool>(std::max<std::size_t>(1, limits_.workers));
    running_ = true;
    gate_ = std::thread([this] { RunGate(); });
}

void GuardedServer::StopGate() {
    if (!running_.exchange(false)) return;
    Wake();
    if (gate_.joinable()) gate_.join();
    // Answers under way end; their connections are closed, not kept.
    workers_->shutdown();
    workers_.reset();
    {
        std::lock_guard lock(mutex_);
        inbox_.clear();
    }
    ::close(wakeFd_);
    wakeFd_ = -1;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Admit(std::make_shared<Connection>(sock));
    return true;
}

void GuardedServer::Wake() {
    if (wakeFd_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void GuardedServer::Admit(std::shared_ptr<Connection> connection) {
    if (!running_) return;  // closed
    {
        std::lock_guard lock(mutex_);
        inbox_.push_back(std::move(connection));
    }
    Wake();
}

GuardedServer::Arrival GuardedServer::Arrived(const Connection& connection) const {
    const std::string_view bytes = connection.buffer;
    std::size_t headEnd = std::string_view::npos;
    std::size_t bodyStart = 0;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            headEnd = at;
            bodyStart = at + 2;
            break;
        }
        if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') {
            headEnd = at;
            bodyStart = at + 3;
            break;
        }
    }
    if (headEnd == std::string_view::npos) {
        return bytes.size() > limits_.maxHeadBytes ? Arrival::Refused : Arrival::Partial;
    }
    if (headEnd > limits_.maxHeadBytes) return Arrival::Refused;
    // The body's length, when the gate can wait for the whole of it.
    std::size_t length = 0;
    const std::string_view head = bytes.substr(0, headEnd);
    for (std::size_t start = 0; start < head.size();) {
        std::size_t end = head.find('\n', start);
        if (end == std::string_view::npos) end = head.size();
        const std::string_view line = TrimBlanks(head.substr(start, end - start));
        start = end + 1;
        if (StartsWithNoCase(line, "transfer-encoding:") || StartsWithNoCase(line, "expect:")) return Arrival::Whole;
        if (StartsWithNoCase(line, "content-length:")) {
            const std::string_view value = TrimBlanks(line.substr(15));
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            // A length past any number is too large; the library refuses other bad ones.
            if (ec == std::errc::result_out_of_range && ptr == value.data() + value.size()) return Arrival::TooLarge;
            if (ec != std::errc() || ptr != value.data() + value.size()) return Arrival::Whole;
        }
    }
    // The library would read (and drop) such a body to its end, or to the read deadline when it
    // never comes, before it answers.
    if (length > payload_max_length_) return Arrival::TooLarge;
    return length > limits_.maxBufferedBody || bytes.size() - bodyStart >= length ? Arrival::Whole : Arrival::Partial;
}

void GuardedServer::RefuseTooLarge(const std::shared_ptr<Connection>& connection) {
    const auto start = Clock::now();
    GateStream stream(*connection, start + limits_.keepAlive, start + limits_.writeDeadline);
    static constexpr std::string_view kAnswer =
        "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    for (std::size_t sent = 0; sent < kAnswer.size();) {
        const ssize_t n = stream.write(kAnswer.data() + sent, kAnswer.size() - sent);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
    // Closed with body bytes unread, the socket would be reset, and the client could lose the
    // answer: what it sends meanwhile is read and dropped until it closes too, for at most the
    // keep-alive time.
    ::shutdown(connection->fd, SHUT_WR);
    connection->buffer.clear();
    std::vector<char> chunk(16 * 1024);
    while (stream.read(chunk.data(), chunk.size()) > 0) {
    }
}

void GuardedServer::RunGate() {
    std::vector<std::shared_ptr<Connection>> waiting;
    // Connections past the number the gate waits on, in the order they came; their turn (and
    // so their deadline) begins when they move up.
    std::deque<std::shared_ptr<Connection>> queued;
    std::vector<pollfd> polled;
    std::vector<char> chunk(16 * 1024);
    auto toWorker = [this](std::shared_ptr<Connection> connection) {
        workers_->enqueue([this, connection] { Serve(connection); });
    };
    auto refuseTooLarge = [this](std::shared_ptr<Connection> connection) {
        workers_->enqueue([this, connection] { RefuseTooLarge(connection); });
    };
    while (running_) {
        {
            std::lock_guard lock(mutex_);
            for (auto& connection : inbox_) queued.push_back(std::move(connection));
            inbox_.clear();
        }
        const std::size_t room = std::max<std::size_t>(1, limits_.maxWaiting);
        for (const auto moved = Clock::now(); waiting.size() < room && !queued.empty(); queued.pop_front()) {
            queued.front()->turn = moved;
            waiting.push_back(std::move(queued.front()));
        }
        int timeout = 1000;
        polled.assign(1, pollfd{wakeFd_, POLLIN, 0});
        for (const auto& connection : waiting) {
            polled.push_back(pollfd{connection->fd, POLLIN, 0});
            if (Arrived(*connection) != Arrival::Partial) {
                timeout = 0;
            } else {
                timeout = std::min(timeout, MillisUntil(connection->Deadline(limits_)));
            }
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;
        if (polled[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(wakeFd_, &count, sizeof count);
        }
        const auto checked = Clock::now();
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            auto& connection = waiting[i];
            bool drop = false;
            if ((polled[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = ::recv(connection->fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
                if (n > 0) {
                    connection->buffer.append(chunk.data(), static_cast<std::size_t>(n));
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    drop = true;
                }
            }
            const Arrival arrival = drop ? Arrival::Refused : Arrived(*connection);
            if (arrival == Arrival::Whole) {
                toWorker(std::move(connection));
                continue;
            }
            if (arrival == Arrival::TooLarge) {
                refuseTooLarge(std::move(connection));
                continue;
            }
            if (arrival == Arrival::Refused || checked >= connection->Deadline(limits_)) connection.reset();
        }
        std::erase(waiting, nullptr);
    }
}

void GuardedServer::Serve(const std::shared_ptr<Connection>& connection) {
    hangUp = false;
    const auto start = Clock::now();
    GateStream stream(*connection, connection->turn + limits_.requestDeadline, start + limits_.writeDeadline);
    const bool last = ++connection->served >= limits_.keepAliveRequests;
    bool closed = false;
    const bool answered = process_request(stream, last, closed, nullptr);
    stream.Consume();
    const bool keep = answered && !closed && !last && !hangUp;
    hangUp = false;
    if (!keep) return;  // the connection closes here
    connection->turn = Clock::now();
    Admit(connection);
}

}  // namespace Taleweave::Tools
