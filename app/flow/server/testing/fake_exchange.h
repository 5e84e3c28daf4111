/*
 * Replaces the network with a queue: Send only records the request, and the test later passes
 * Answer a response built by one of the static makers, which runs the waiting callback inside that
 * call. Requests are answered in the order they were sent. The log keeps a request after its
 * answer, while the queue holds just the open ones.
 */
#pragma once
// A scripted HTTP exchange for tests: keeps each sent request with its callback until the
// test answers it.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/flow/server/http_exchange.h"
#include "records/apis/i18n_api.h"
#include "records/formatting/record_codec.h"

namespace Taleweave::App::Testing {

class FakeExchange final : public IHttpExchange {
public:
    struct Sent {
        Platform::HttpRequest request;
        std::function<void(Platform::HttpResponse)> onComplete;
    };

    void Send(Platform::HttpRequest request, std::function<void(Platform::HttpResponse)> onComplete) override {
        // Copied first, because the next line moves the request away.
        log.push_back(request);
        pending.push_back({std::move(request), std::move(onComplete)});
    }

    // Answers the oldest pending request.
    void Answer(Platform::HttpResponse response) {
        // Taken off the queue before the callback runs, since the callback may send a follow-up
        // request and so add to the queue. The queue must not be empty here.
        Sent sent = std::move(pending.front());
        pending.pop_front();
        sent.onComplete(std::move(response));
    }

    static Platform::HttpResponse Ok(std::string body, Platform::HttpHeaders headers = {}) {
        Platform::HttpResponse r;
        r.status = 200;
        r.headers = std::move(headers);
        r.body.assign(body.begin(), body.end());
        return r;
    }
    static Platform::HttpResponse Status(int status) {
        Platform::HttpResponse r;
        r.status = status;
        return r;
    }
    // A failure of the transport itself: no status is set, only the error and its name as text.
    static Platform::HttpResponse Broken(Platform::HttpError error) {
        Platform::HttpResponse r;
        r.error = error;
        r.errorText = std::string(Platform::HttpErrorName(error));
        return r;
    }
    // HTTP 200 with "X-Status: 1" (or `headers`) and the encoded record.
    template <class Response>
    static Platform::HttpResponse Record(const Response& response,
                                         Platform::HttpHeaders headers = {{"X-Status", "1"}}) {
        auto bytes = Records::EncodeRecord(response);
        // Built from a pair of iterators, so zero bytes inside the encoded record are kept.
        return Ok(std::string(bytes.begin(), bytes.end()), std::move(headers));
    }
    // "expires_in" is a text, not a number. The token is pasted in unescaped, so it must not
    // contain quotes or backslashes.
    static Platform::HttpResponse Token(std::string token = "tok-1") {
        return Ok(R"({"token_type":"Bearer","expires_in":"3600","access_token":")" + token +
                  R"(","refresh_token":"r"})");
    }

    std::deque<Sent> pending;
    std::vector<Platform::HttpRequest> log;
};

// The texts answer of language `id` at `version` with these pairs, in order.
inline Records::I18nResponse TextsAnswer(int32_t id, std::string version,
                                         const std::vector<std::pair<std::string, std::string>>& pairs) {
    Records::I18nTextSet set;
    set.language_id = id;
    set.version = std::move(version);
    // Makes the list present even when `pairs` is empty, so the answer then holds an empty list
    // and not a missing one.
    set.i18n.emplace();
    for (const auto& [key, text] : pairs) {
        Records::I18nEntry entry;
        entry.text_id = key;
        entry.text = text;
        set.i18n->push_back(entry);
    }
    Records::I18nResponse response;
    response.text_set = set;
    return response;
}

}  // namespace Taleweave::App::Testing
