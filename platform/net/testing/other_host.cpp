#include "platform/net/testing/other_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Taleweave::Platform::Testing {

OtherHost::OtherHost(const char* address) : address_(address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    socklen_t length = sizeof(bound);
    if (fd < 0 || ::inet_pton(AF_INET, address, &bound.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        if (fd >= 0) ::close(fd);
        return;
    }
    fd_ = fd;
    port_ = ntohs(bound.sin_port);
    thread_ = std::thread([this] {
        for (;;) {
            const int connection = ::accept(fd_, nullptr, nullptr);
            if (connection < 0) return;
            ++connections_;
            ::close(connection);
        }
    });
}

OtherHost::~OtherHost() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
}

std::string OtherHost::Url(const std::string& path) const {
    return "http://" + address_ + ":" + std::to_string(port_) + path;
}

}  // namespace Taleweave::Platform::Testing
