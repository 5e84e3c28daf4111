/*
 * Runs an HTTP server on a thread of its own and answers each request from a table of named
 * entries that the tests fill in. A request copies what it needs from its entry under the mutex,
 * then builds the answer, with or without a fault, after letting the mutex go. Waiting answers
 * watch atomic flags instead, so a test can release or stop them from its own thread.
 */
#include "assets/delivery/testing/loopback_content_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

#include "common/digest.h"

namespace Taleweave::App::Testing {

using namespace std::chrono_literals;

LoopbackContentServer::LoopbackContentServer() : server_(std::make_unique<httplib::Server>()) {
    server_->Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        std::string body;
        bool customHash = true;
        Fault fault = Fault::None;
        {
            // Held only while the entry is read and updated: a held or stalled answer must not
            // block a test that calls Requests() or Put() meanwhile.
            std::lock_guard lock(mutex_);
            const auto found = files_.find(name);
            // An unknown name is answered before anything is counted, so a 404 shows up in neither
            // Requests() nor TotalRequests().
            if (found == files_.end()) {
                res.status = 404;
                res.set_content("missing", "text/plain");
                return;
            }
            File& file = found->second;
            ++file.requests;
            file.lastHeaders.clear();
            for (const auto& [key, value] : req.headers) {
                std::string lower = key;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                // A header sent more than once keeps only the last value seen.
                file.lastHeaders[lower] = value;
            }
            // Checked before the faults, so a redirected request is counted but uses up none of
            // the fault's tries.
            if (!file.redirect.empty()) {
                res.status = 307;
                res.set_header("Location", file.redirect);
                return;
            }
            body = file.body;
            customHash = file.customHash;
            // With 2 tries, two requests get the fault and the third, finding 0, a normal answer;
            // a negative count is never lowered, so the fault stays.
            if (file.faultTries != 0) {
                fault = file.fault;
                if (file.faultTries > 0) --file.faultTries;
            }
        }
        // Taken before a fault alters the body: WrongBody and Truncated still announce the digest
        // of the full, right body.
        const std::string md5 = Common::Md5Hex(body);
        // The two header faults set their own line below, even for a file put without a digest;
        // set_header adds a line rather than replacing one.
        if (customHash && fault != Fault::WrongHeaderHash && fault != Fault::UpperHeaderHash) {
            res.set_header("X-Amz-Meta-Customhash", md5);
        }
        switch (fault) {
            case Fault::None: break;
            case Fault::WrongBody:
                // Flipping one bit changes every byte and keeps the length: "hello" becomes
                // "HELLO". An empty body has nothing to flip, so it becomes "x".
                for (char& c : body) c = static_cast<char>(c ^ 0x20);
                if (body.empty()) body = "x";
                break;
            case Fault::WrongHeaderHash: res.set_header("X-Amz-Meta-Customhash", Common::Md5Hex(body + "other")); break;
            case Fault::UpperHeaderHash: {
                std::string upper = md5;
                std::transform(upper.begin(), upper.end(), upper.begin(),
                               [](unsigned char c) { return std::toupper(c); });
                res.set_header("X-Amz-Meta-Customhash", upper);
                break;
            }
            case Fault::Status500:
                res.status = 500;
                res.set_content("server error", "text/plain");
                return;
            // Cut before set_content, so Content-Length matches the shortened body (5 bytes become
            // 2) and only the digest tells.
            case Fault::Truncated: body.resize(body.size() / 2); break;
            case Fault::Stalled:
                // About a second of silence before even the headers go out, then the normal
                // answer; a stop cuts it short.
                for (int i = 0; i < 100 && !stopped_; ++i) std::this_thread::sleep_for(10ms);
                break;
            case Fault::Endless: {
                // The provider runs after this handler has returned, so the body is moved into
                // shared ownership.
                auto shared = std::make_shared<std::string>(body.empty() ? std::string("x") : std::move(body));
                res.set_chunked_content_provider("application/octet-stream",
                                                 [this, shared](std::size_t, httplib::DataSink& sink) {
                                                     return !stopped_ && sink.write(shared->data(), shared->size());
                                                 });
                return;
            }
            case Fault::Trickle: {
                auto shared = std::make_shared<std::string>(std::move(body));
                res.set_content_provider(shared->size(), "application/octet-stream",
                                         [this, shared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                             std::this_thread::sleep_for(20ms);
                                             // One byte per call, whatever length is asked for:
                                             // 500 bytes take at least 10 s.
                                             return !stopped_ && sink.write(shared->data() + offset, 1);
                                         });
                return;
            }
            case Fault::Dropped:
            case Fault::Slow:
            case Fault::Hold: {
                auto shared = std::make_shared<std::string>(std::move(body));
                res.set_content_provider(
                    shared->size(), "application/octet-stream",
                    [this, shared, fault](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                        const std::size_t half = shared->size() / 2;
                        if (fault == Fault::Slow) {
                            std::this_thread::sleep_for(5ms);
                            // 3000 bytes go out as 1024, 1024 and 952.
                            const std::size_t n = std::min<std::size_t>(1024, shared->size() - offset);
                            return sink.write(shared->data() + offset, n);
                        }
                        // The headers announce the full length. For 5 bytes the first call sends
                        // 2, and the next, at offset 2, falls through to the close.
                        if (offset < half) return sink.write(shared->data() + offset, half - offset);
                        if (fault == Fault::Hold) {
                            // Set only on the call after the first half was written; it is never
                            // reset, nor is released_, so one Release() also lets later Hold
                            // answers through.
                            holding_ = true;
                            while (!released_ && !stopped_) std::this_thread::sleep_for(5ms);
                        }
                        return false;  // the connection closes mid-body
                    });
                return;
            }
        }
        res.set_content(body, "application/octet-stream");
    });
    // Short keep-alive, so that stopping does not wait long for idle connections.
    server_->set_keep_alive_timeout(1);
    // One request per connection: a connection never ties up a server thread while idle.
    server_->set_keep_alive_max_count(1);
    // Binding comes before the thread starts, so port_ is fixed by the time Url() can be called.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(1ms);
}

// The handlers use this object's members, so the thread is joined before those are destroyed.
LoopbackContentServer::~LoopbackContentServer() { Stop(); }

void LoopbackContentServer::Stop() {
    // Set first, so that waiting answers give up; otherwise the join could wait on a Hold that
    // nobody releases.
    stopped_ = true;
    server_->stop();
    // The check lets the destructor call this again after a test has already stopped the server.
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackContentServer::Url(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/files/" + name;
}

// Putting a name again replaces body and digest choice only; its fault, redirect and request count
// stay.
void LoopbackContentServer::Put(const std::string& name, std::string body, bool customHash) {
    std::lock_guard lock(mutex_);
    File& file = files_[name];
    file.body = std::move(body);
    file.customHash = customHash;
}

void LoopbackContentServer::SetFault(const std::string& name, Fault fault, int tries) {
    std::lock_guard lock(mutex_);
    // Creates the entry if need be, so a fault may be set before Put(); until then the name has an
    // empty body instead of a 404.
    File& file = files_[name];
    file.fault = fault;
    file.faultTries = tries;
}

void LoopbackContentServer::Redirect(const std::string& name, std::string to) {
    std::lock_guard lock(mutex_);
    // An empty `to` turns the redirect off again.
    files_[name].redirect = std::move(to);
}

void LoopbackContentServer::Release() { released_ = true; }

int LoopbackContentServer::Requests(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(name);
    return found == files_.end() ? 0 : found->second.requests;
}

int LoopbackContentServer::TotalRequests() const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [name, file] : files_) total += file.requests;
    return total;
}

std::map<std::string, std::string> LoopbackContentServer::LastHeaders(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(name);
    // Returned as a copy, since the next request rewrites the stored map.
    return found == files_.end() ? std::map<std::string, std::string>{} : found->second.lastHeaders;
}

}  // namespace Taleweave::App::Testing
