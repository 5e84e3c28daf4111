#pragma once
// OtherHost: a listener that stands for another machine in the redirect tests. It listens on
// 127.0.0.2, which this machine answers but the address rule does not count as this machine,
// so a client that followed a plain-http redirect to it would be seen arriving: every
// connection is counted and closed unanswered.

#include <atomic>
#include <string>
#include <thread>

namespace Taleweave::Platform::Testing {

class OtherHost {
public:
    // Listens on `address` (another loopback address stands for another machine).
    explicit OtherHost(const char* address = "127.0.0.2");
    ~OtherHost();
    OtherHost(const OtherHost&) = delete;
    OtherHost& operator=(const OtherHost&) = delete;

    bool Listening() const { return fd_ >= 0; }
    // "http://<address>:<port>" followed by `path`.
    std::string Url(const std::string& path) const;
    // Connections accepted so far.
    int Connections() const { return connections_; }

private:
    std::string address_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> connections_{0};
};

}  // namespace Taleweave::Platform::Testing
