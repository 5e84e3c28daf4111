#pragma once
// IHttpExchange: where the request layer hands a finished HTTP request and gets its one
// answer back on the main thread. HttpClientExchange passes it to the frame-polled client;
// tests put a scripted exchange in its place.

#include <functional>

#include "platform/net/http_client.h"
#include "platform/net/http_request.h"

namespace Taleweave::App {

class IHttpExchange {
public:
    virtual ~IHttpExchange() = default;
    // Calls `onComplete` exactly once, later, on the main thread.
    virtual void Send(Platform::HttpRequest request, std::function<void(Platform::HttpResponse)> onComplete) = 0;
};

class HttpClientExchange final : public IHttpExchange {
public:
    explicit HttpClientExchange(Platform::HttpClient& client) : client_(client) {}
    void Send(Platform::HttpRequest request, std::function<void(Platform::HttpResponse)> onComplete) override {
        client_.Send(std::move(request), std::move(onComplete));
    }

private:
    Platform::HttpClient& client_;
};

}  // namespace Taleweave::App
