#include "tools/testserver/test_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <exception>
#include <mutex>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/digest.h"
#include "common/safe_path.h"
#include "records/apis/server_apis.h"
#include "records/apis/server_endpoints.h"
#include "records/msgpack/msgpack_json.h"
#include "tools/testserver/api_service.h"
#include "tools/testserver/banner_pictures.h"
#include "tools/testserver/catalog.h"
#include "tools/testserver/content_area.h"
#include "tools/testserver/guarded_server.h"

namespace Taleweave::Tools {
namespace {

constexpr const char* kMsgPack = "application/x-msgpack";
// An empty MessagePack map: the body of every status answer.
const std::string kEmptyMap("\x80", 1);

// Gives two digits per byte, so 16 bytes make 32 characters. The device is one per thread, so
// handlers running side by side need no lock for it.
std::string RandomHex(size_t bytes) {
    static thread_local std::random_device device;
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        unsigned value = device() & 0xff;
        out += kDigits[value >> 4];
        out += kDigits[value & 15];
    }
    return out;
}

// -1 marks a character that is no hex digit; the form decoder relies on it to find broken escapes.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The fields of a form body in their order; none when an escape is broken.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    // Appends to `out` and returns false at the first broken escape. "%41" gives 4 * 16 + 1 = 65,
    // the letter A, and a plus gives a space.
    auto decode = [](std::string_view text, std::string& out) {
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '+') {
                out += ' ';
            } else if (text[i] == '%') {
                // Two characters must follow the percent sign: in "a%4" i is 1 and the size 3, so
                // 1 + 2 >= 3 refuses it before the read past the end.
                if (i + 2 >= text.size()) return false;
                int hi = HexValue(text[i + 1]);
                int lo = HexValue(text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
            } else {
                out += text[i];
            }
        }
        return true;
    };
    // An empty body is a form without fields. The loop would see one empty part without `=` and
    // refuse it.
    if (body.empty()) return fields;
    size_t start = 0;
    // The `<=` gives a trailing `&` its empty part: for "a=1&" start becomes 4, equal to the size,
    // and the form is refused. After a normal last part start is size + 1 and the loop ends.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string_view part(body.data() + start, end - start);
        size_t eq = part.find('=');
        std::string name;
        std::string value;
        // A part without `=` fails the form too. The first `=` splits, so "a=b=c" is the name "a"
        // with the value "b=c".
        if (eq == std::string_view::npos || !decode(part.substr(0, eq), name) || !decode(part.substr(eq + 1), value)) {
            return std::nullopt;
        }
        fields.emplace_back(std::move(name), std::move(value));
        start = end + 1;
    }
    return fields;
}

// `hardware_concurrency` may return 0 when the number is unknown, so eight is the floor. The stall
// fault reads its write deadline from here as well.
GateLimits ServerLimits() {
    GateLimits limits;
    limits.workers = std::max(8u, std::thread::hardware_concurrency());
    return limits;
}

// The sizes are compared first because `std::equal` reads as many characters of `b` as `a` has.
// The casts are needed since `tolower` is undefined for negative values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void Drop(httplib::Response& res) {
    // Headers that promise a body which never comes: the client sees the connection close.
    res.body.clear();
    // Promises one byte, then fails on the first call for it, which makes httplib give up the
    // connection. The body had to be cleared first, as httplib sends a non-empty body instead of
    // asking the provider.
    res.set_content_provider(1, "application/octet-stream", [](size_t, size_t, httplib::DataSink&) { return false; });
}

}  // namespace

struct TestServer::Impl {
    // `options` must stay declared before `log`: members are built in that order, and the log
    // takes its echo from the member because `o` has been moved from by then.
    explicit Impl(ServerOptions o) : options(std::move(o)), log(options.logEcho) {}

    ServerOptions options;
    ServerLog log;
    FaultPlan faults;
    // The starting point; `Start` may load up to two catalog files over it.
    Catalog catalog = Catalog::BuiltIn();
    ContentArea content;
    ApiService api;
    GuardedServer server{ServerLimits()};
    std::thread thread;
    // 0 before the first `Start`, -1 after a failed bind.
    int port = 0;
    bool started = false;
    std::atomic<bool> stopping{false};  // ends the answers that hold their connection

    mutable std::mutex mutex;  // guards everything below
    UserStates states;
    // Kept in memory only. A new server on the same state file knows the users but not their
    // tokens, and answers status 4 until the client logs in again.
    std::map<std::string, std::string> tokens;  // access token to user
    std::vector<std::pair<std::string, std::string>> reports;
    std::optional<TestServer::ApiRequest> lastApiRequest;

    // Atomic because `Now` is called both with and without the mutex held.
    std::atomic<int64_t> clockOffset{0};  // seconds the control endpoint moved the clock on

    // The offset is added to whichever clock is in use: with a fixed clock of 100, "+50" on the
    // control endpoint makes this return 150.
    int64_t Now() const {
        int64_t base =
            options.clock
                ? options.clock()
                : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                      .count();
        return base + clockOffset.load();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }

    // Both callers hold the mutex, which must stay so since this reads `states`. A failed save is
    // logged and the request is still answered.
    void SaveState() {
        if (options.stateFile.empty()) return;
        std::string error;
        if (!states.Save(options.stateFile, &error)) log.Error("state", error);
    }

    // Faults that answer in place of the request; true when the answer is made.
    bool ApplyBefore(const Fault& fault, httplib::Response& res, bool api) {
        // Returning false lets the request run on as usual. That is also the way for the kinds
        // that `ApplyAfter` handles later.
        switch (fault.kind) {
            case FaultKind::HttpStatus:
                res.status = std::stoi(fault.value);
                res.set_content("injected fault", "text/plain");
                return true;
            case FaultKind::XStatus:
            case FaultKind::ForceUpdate:
            case FaultKind::Maintenance: {
                // These kinds speak through the X-Status header of the API. On a token or content
                // request they change nothing, though the fault has been taken from the plan and
                // logged by then.
                if (!api) return false;
                res.status = 200;
                if (fault.kind == FaultKind::XStatus) {
                    res.set_header("X-Status", fault.value);
                } else if (fault.kind == FaultKind::ForceUpdate) {
                    res.set_header("X-Status", "3");
                } else {
                    res.set_header("X-Status", "100");
                    // Without a value the maintenance ends an hour after `Now()`, so it follows a
                    // clock that was moved.
                    res.set_header("X-MaintenanceTill",
                                   fault.value.empty() ? std::to_string(Now() + 3600) : fault.value);
                    res.set_header("X-MaintenanceFb", "https://status.invalid/maintenance");
                    res.set_header("X-MaintenanceVk", "https://status.invalid/maintenance-ru");
                }
                res.set_content(kEmptyMap, kMsgPack);
                return true;
            }
            case FaultKind::Delay:
                // Blocks just this request: the handlers call this before they take the mutex.
                // Afterwards the request is handled normally.
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(fault.value)));
                return false;
            case FaultKind::DropBefore: Drop(res); return true;
            case FaultKind::HangUp: GuardedServer::HangUp(); return true;
            default: return false;
        }
    }

    // Faults that spoil an answer made already.
    void ApplyAfter(const Fault& fault, httplib::Response& res) {
        switch (fault.kind) {
            // Unlike a drop before the request, the work is done and saved by now; the client just
            // never learns of it.
            case FaultKind::DropAfter: Drop(res); break;
            // The body is cut before httplib works out its length, so the client gets a complete
            // HTTP answer with half the content: 5 bytes become 2, and the one-byte empty map
            // becomes nothing.
            case FaultKind::Truncate: res.body.resize(res.body.size() / 2); break;
            case FaultKind::Stall: {
                // The provider runs after this function has returned, so it must own the bytes
                // itself; the shared pointer keeps them alive for as long as httplib holds the
                // provider.
                auto body = std::make_shared<std::string>(std::move(res.body));
                const std::string type = res.get_header_value("Content-Type");
                res.body.clear();
                res.set_content_provider(
                    body->size(), type, [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                        // The headers promise the full size, but only the first half is written.
                        // Of 5 bytes, 0 and 1 go out; the next call comes with offset 2 and waits
                        // below. A one-byte body has a half of 0 and waits at once.
                        const size_t half = body->size() / 2;
                        if (offset < half) return sink.write(body->data() + offset, half - offset);
                        // Held until the client gives up, the answer's write deadline passes or the
                        // server stops; then the connection closes.
                        const auto until = std::chrono::steady_clock::now() + ServerLimits().writeDeadline;
                        while (!stopping && sink.is_writable() && std::chrono::steady_clock::now() < until) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        }
                        return false;
                    });
                break;
            }
            // The length stays as it was, so it does not give the damage away; an empty body grows
            // to one byte.
            case FaultKind::Garbage:
                // 0xc1 is never used in MessagePack, is no JSON and no file of ours.
                res.body.assign(std::max<size_t>(res.body.size(), 1), '\xc1');
                break;
            case FaultKind::WrongHash:
                // Answers without this header, such as those of the API, are left alone. The old
                // value is erased first because httplib's `set_header` adds a second one instead
                // of replacing it. The new value is a well-formed MD5 that does not fit the body.
                if (res.has_header("x-amz-meta-customhash")) {
                    res.headers.erase("x-amz-meta-customhash");
                    res.set_header("x-amz-meta-customhash", Common::Md5Hex(res.body + "wrong"));
                }
                break;
            default: break;
        }
    }

    // A malformed form gets HTTP 400. A wrong secret or password gets HTTP 200 with an `error`
    // member in the JSON.
    void HandleToken(const httplib::Request& req, httplib::Response& res) {
        std::string where = "POST " + req.path;
        auto fault = faults.Take(req.path, "", {});
        if (fault) {
            log.Fault(where, fault->written);
            if (ApplyBefore(*fault, res, false)) return;
        }
        std::vector<std::string> breaches;
        std::string contentType = req.get_header_value("Content-Type");
        // Tests for a prefix, so a charset after the type is accepted.
        if (contentType.rfind("application/x-www-form-urlencoded", 0) != 0) breaches.push_back("not a form POST");
        // The order counts. The names are joined and compared as one text, so a missing, extra,
        // doubled or swapped field all end in the same kind of breach, which shows both lists.
        static const char* const kFields[] = {"grant_type", "client_id",    "client_secret", "username",
                                              "password",   "package_name", "app_type_id",   "scope"};
        auto form = ParseForm(req.body);
        std::map<std::string, std::string> values;
        if (!form) {
            breaches.push_back("the form has a broken escape");
        } else {
            std::string names;
            for (const auto& [name, value] : *form) {
                names += (names.empty() ? "" : ", ") + name;
                values.emplace(name, value);
            }
            std::string expected;
            for (const char* f : kFields) expected += (expected.empty() ? "" : ", ") + std::string(f);
            if (names != expected) breaches.push_back("fields (" + names + ") where (" + expected + ") belong");
        }
        // The values are looked at only when the list of fields was right. A missing field is
        // therefore reported once, and each lookup below finds its entry.
        if (breaches.empty()) {
            if (values["grant_type"] != "password") breaches.push_back("grant_type is not password");
            if (values["client_id"] != Records::kOAuthClientId) breaches.push_back("unknown client_id");
            if (values["username"].empty() || values["password"].empty())
                breaches.push_back("empty username or password");
            const std::string& app = values["app_type_id"];
            if (app != "1" && app != "2" && app != "3") breaches.push_back("app_type_id is no app type");
            if (values["scope"] != "*") breaches.push_back("scope is not *");
        }
        if (!breaches.empty()) {
            std::string line;
            for (const auto& b : breaches) line += (line.empty() ? "" : "; ") + b;
            log.Protocol(where, line);
            res.status = 400;
            res.set_content(R"({"error":"invalid_request"})", "application/json");
            if (fault) ApplyAfter(*fault, res);
            return;
        }
        nlohmann::ordered_json answer;
        {
            // Held from the lookup to the storing of the token, so that two first logins of one
            // user cannot both create the account.
            std::lock_guard lock(mutex);
            const std::string& user = values["username"];
            std::string secretHash = Common::Sha256Hex(values["password"]);
            Account* account = states.Find(user);
            // With no secret configured, any non-empty one passes; otherwise it must be equal.
            bool secretOk = options.clientSecret.empty() ? !values["client_secret"].empty()
                                                         : values["client_secret"] == options.clientSecret;
            // Checked before the account, so a wrong secret neither creates a user nor tells
            // whether one exists.
            if (!secretOk) {
                log.Info(where, "refused: wrong client secret");
                answer = {{"error", "invalid_client"}};
            } else if (account && account->password_sha256 != secretHash) {
                log.Info(where, "refused: wrong password for an existing user");
                answer = {{"error", "invalid_grant"}};
            } else {
                // A name not seen before is registered with the password it came with; later
                // logins must bring the same one.
                bool created = !account;
                if (created) {
                    // Counted before `Create` adds the new account: the first user gets 100001,
                    // and with two already there the next gets 100003.
                    const size_t existing = states.Users().size();
                    account = &states.Create(user);
                    account->user_id = std::to_string(100001 + existing);
                    const Economy& e = catalog.economy;
                    account->password_sha256 = secretHash;
                    account->ticket = e.start_ticket;
                    account->ruby = e.start_ruby;
                    account->point = e.start_point;
                    // The refill time is set only when there is room for a refill. At time 1000
                    // with 600 refill seconds it becomes 1600.
                    if (e.start_ticket < e.max_ticket)
                        account->free_ticket_time_stamp = static_cast<int32_t>(Now() + e.refill_seconds);
                    SaveState();
                    log.Info(where, "new user");
                }
                std::string token = RandomHex(16);
                // Every login adds a token, and earlier ones of the same user go on working. The
                // refresh token in the answer is not stored.
                tokens[token] = user;
                answer = {{"token_type", "Bearer"},
                          {"expires_in", 3600},
                          {"access_token", token},
                          {"refresh_token", RandomHex(16)},
                          {"is_init", created ? 1 : 0}};
            }
        }
        res.status = 200;
        res.set_content(answer.dump(), "application/json");
        if (fault) ApplyAfter(*fault, res);
    }

    // Identifies the request before it takes a fault, because a fault may be aimed at an
    // endpoint's name or a sub-request code as well as at the path. A request that cannot be
    // identified still goes through the faults and gets an answer.
    void HandleApi(const httplib::Request& req, httplib::Response& res) {
        std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(req.body.data()), req.body.size());
        std::vector<SubRequestSlot> slots;
        Common::Result<const ApiService::Entry*> identified = api.Identify(body, slots);
        const ApiService::Entry* entry = identified ? *identified : nullptr;
        std::vector<std::string> codes;
        for (const auto& slot : slots) {
            if (!slot.code.empty()) codes.push_back(slot.code);
        }
        std::string where = "POST " + req.path + " " + (entry ? entry->name : std::string("(unknown)"));
        {
            TestServer::ApiRequest arrived{entry ? entry->name : "", {body.begin(), body.end()}, {}};
            for (const auto& [name, value] : req.headers) {
                // The bearer token is kept out of the recorded request. Recording comes before the
                // fault, so a request that is then dropped can still be looked at.
                if (!EqualsIgnoringCase(name, "Authorization")) arrived.headers.emplace_back(name, value);
            }
            std::lock_guard lock(mutex);
            lastApiRequest = std::move(arrived);
        }
        auto fault = faults.Take(req.path, entry ? entry->name : "", codes);
        if (fault) {
            log.Fault(where, fault->written);
            if (ApplyBefore(*fault, res, true)) return;
        }
        // Works out the real answer even when a fault is waiting, since `ApplyAfter` needs
        // something to spoil.
        Answer(req, res, body, entry, slots, identified.error(), where);
        if (fault) ApplyAfter(*fault, res);
    }

    // The HTTP status is 200 even for a refusal; the outcome is in X-Status. `Answer` uses 4 for a
    // missing or unknown token and 2 for a breach or a refused request.
    void StatusAnswer(httplib::Response& res, int status) {
        res.status = 200;
        res.set_header("X-Status", std::to_string(status));
        res.set_content(kEmptyMap, kMsgPack);
    }

    void Answer(const httplib::Request& req, httplib::Response& res, std::span<const uint8_t> body,
                const ApiService::Entry* entry, const std::vector<SubRequestSlot>& slots,
                const std::string& identifyError, const std::string& where) {
        std::vector<std::string> breaches;
        // An exact comparison, unlike the one for the token form: a parameter after the type is a
        // breach here.
        if (req.get_header_value("Content-Type") != kMsgPack)
            breaches.push_back("Content-Type is not application/x-msgpack");
        if (req.get_header_value("Accept") != "application/json") breaches.push_back("Accept is not application/json");
        std::string authorization = req.get_header_value("Authorization");
        // "Bearer " has 7 characters, so a header of just that size carries no token.
        if (authorization.rfind("Bearer ", 0) != 0 || authorization.size() == 7) {
            breaches.push_back("no bearer token");
            ReportBreaches(where, breaches);
            StatusAnswer(res, 4);
            return;
        }
        std::string token = authorization.substr(7);
        // Only noted for now: an unknown token is decided first and gives status 4, where a breach
        // gives 2.
        if (!entry) breaches.push_back(identifyError);
        bool analytics = false;
        if (entry) {
            // Slot i belongs to code i. A place without a code may be nil, and when it is filled
            // the request carries analytics, which the header check needs to know. A place with a
            // code must not be nil.
            for (size_t i = 0; i < slots.size() && i < entry->codes.size(); ++i) {
                if (!entry->codes[i] && !slots[i].nil) analytics = true;
                if (entry->codes[i] && slots[i].nil) breaches.push_back("sub-request " + *entry->codes[i] + " is nil");
            }
            HeaderList headers(req.headers.begin(), req.headers.end());
            for (auto& b : api.CheckHeaders(*entry, headers, analytics)) breaches.push_back(std::move(b));
        }
        // Held to the end, so API requests run one after another from here on and no other request
        // can change the account between reading it and writing it back.
        std::lock_guard lock(mutex);
        auto known = tokens.find(token);
        if (known == tokens.end() || !states.Find(known->second)) {
            if (!breaches.empty()) ReportBreaches(where, breaches);
            log.Info(where, "unknown access token");
            StatusAnswer(res, 4);
            return;
        }
        // Nothing below may run with a null `entry`. That holds because a request that was not
        // identified left its breach above and returns here.
        if (!breaches.empty()) {
            ReportBreaches(where, breaches);
            StatusAnswer(res, 2);
            return;
        }
        const std::string& user = known->second;
        // The time is read once and handed over as a value. The empty lists at the end are filled
        // by `run` and dealt with below.
        ApiSession session{user, *states.Find(user), states, catalog, content, BaseUrl(), Now(), {}, {}, {}, {}, {}};
        auto answer = entry->run(body, session);
        for (const auto& note : session.notes) log.Info(where, note);
        // This return and the next come before the account is written back, so what `run` changed
        // in `session.account` is dropped.
        if (!session.breaches.empty()) {
            ReportBreaches(where, session.breaches);
            StatusAnswer(res, 2);
            return;
        }
        if (!session.refusal.empty() || !answer) {
            log.Info(where, "refused: " + (session.refusal.empty() ? std::string("no answer") : session.refusal));
            StatusAnswer(res, 2);
            return;
        }
        *states.Find(user) = std::move(session.account);
        // Entered before `SaveState`, so the credit on the account and the owner of its
        // transaction reach the state file in the same save.
        for (const auto& id : session.creditedTransactions) states.RecordTransaction(id, user);
        for (auto& report : session.errorReports) {
            log.Info(where, "error report: " + report.second);
            reports.push_back(std::move(report));
        }
        // Saved before the answer is sent. Each request that succeeds writes the file, whether or
        // not it changed something.
        SaveState();
        res.status = 200;
        res.set_header("X-Status", "1");
        if (options.analyticsOff) res.set_header("X-analytics", "0");
        res.set_content(std::string(answer->begin(), answer->end()), kMsgPack);
    }

    // Joins the breaches with "; " so that one request makes one protocol line, however much is
    // wrong with it.
    void ReportBreaches(const std::string& where, const std::vector<std::string>& breaches) {
        std::string line;
        for (const auto& b : breaches) line += (line.empty() ? "" : "; ") + b;
        log.Protocol(where, line);
    }

    void HandleContent(const httplib::Request& req, httplib::Response& res) {
        // The part after the content path. Faults are matched against the full `req.path` instead,
        // so their targets must include the prefix.
        std::string path = req.matches[1];
        std::string where = "GET " + req.path;
        auto fault = faults.Take(req.path, "", {});
        if (fault) {
            log.Fault(where, fault->written);
            if (ApplyBefore(*fault, res, false)) return;
        }
        // A path that fails the check never reaches `Find` and is answered like a missing file.
        const ContentFile* file = Common::IsSafeRelativePath(path) ? content.Find(path) : nullptr;
        if (!file) {
            log.Info(where, "no such file");
            res.status = 404;
            res.set_content("NoSuchKey", "text/plain");
            return;
        }
        // Checked before the file is read. A request that breaks the key rules gets 400 and no
        // bytes.
        if (std::string breach = CustomerKeyBreach(req, *file); !breach.empty()) {
            log.Protocol(where, breach);
            res.status = 400;
            res.set_content("InvalidRequest", "text/plain");
            return;
        }
        auto bytes = content.Read(*file);
        if (!bytes) {
            log.Error(where, "cannot read the file");
            res.status = 500;
            res.set_content("InternalError", "text/plain");
            return;
        }
        res.status = 200;
        res.set_header("x-amz-meta-customhash", file->md5);
        // More than 4 characters are needed, so a file named just ".xml" does not count as XML.
        bool xml = path.size() > 4 && path.compare(path.size() - 4, 4, ".xml") == 0;
        res.set_content(std::move(*bytes), xml ? "application/xml" : "application/octet-stream");
        if (fault) ApplyAfter(*fault, res);
    }

    // What is wrong with the customer-key headers of a request for `file`; "" when nothing.
    static std::string CustomerKeyBreach(const httplib::Request& req, const ContentFile& file) {
        static const char* const kNames[] = {"x-amz-server-side-encryption-customer-algorithm",
                                             "x-amz-server-side-encryption-customer-key",
                                             "x-amz-server-side-encryption-customer-key-MD5"};
        // The headers must be absent for a file without a key, and all three present and right for
        // a file with one. The first mismatch is returned.
        if (file.key.empty()) {
            for (const char* name : kNames) {
                if (req.has_header(name)) return std::string("header ") + name + " for a file stored without a key";
            }
            return "";
        }
        // The MD5 is taken over the raw key bytes, not over their Base64 text, and then encoded
        // itself. A 32-byte key gives 44 characters and its 16-byte digest 24. The order must
        // match `kNames`.
        const std::string expected[] = {"AES256", Common::Base64(file.key),
                                        Common::Base64(std::span<const std::uint8_t>(Common::Md5(file.key)))};
        for (size_t i = 0; i < 3; ++i) {
            if (!req.has_header(kNames[i]))
                return std::string("header ") + kNames[i] + " missing for a file kept under a key";
            if (req.get_header_value(kNames[i]) != expected[i])
                return std::string("header ") + kNames[i] + " does not fit the file's key";
        }
        return "";
    }

    void Routes() {
        const std::string control(kControlPath);
        server.Post(std::string(Records::kTokenPath),
                    [this](const httplib::Request& q, httplib::Response& r) { HandleToken(q, r); });
        server.Post(std::string(Records::kApiPath),
                    [this](const httplib::Request& q, httplib::Response& r) { HandleApi(q, r); });
        server.Get(std::string(Records::kContentPath) + "(.+)",
                   [this](const httplib::Request& q, httplib::Response& r) { HandleContent(q, r); });
        server.Get(std::string(kBannerPath) + "(.+)", [this](const httplib::Request& q, httplib::Response& r) {
            if (auto picture = BannerPicture(q.matches[1].str())) {
                r.set_content(std::string(picture->begin(), picture->end()), "image/png");
                return;
            }
            log.Info(q.path, "no such banner picture");
            r.status = 404;
            r.set_content("no such banner picture", "text/plain");
        });
        server.Get(control + "faults", [this](const httplib::Request&, httplib::Response& r) {
            std::string text;
            for (const auto& f : faults.List()) text += f.written + "\n";
            r.set_content(text, "text/plain");
        });
        server.Post(control + "faults", [this](const httplib::Request& q, httplib::Response& r) {
            // All lines are parsed before one fault is added, so a bad line refuses the whole list
            // and leaves the plan as it was.
            std::vector<Fault> added;
            size_t start = 0;
            while (start < q.body.size()) {
                size_t end = q.body.find('\n', start);
                if (end == std::string::npos) end = q.body.size();
                std::string line = q.body.substr(start, end - start);
                start = end + 1;
                while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
                if (line.empty()) continue;
                auto fault = ParseFault(line);
                if (!fault) {
                    r.status = 400;
                    r.set_content(fault.error() + "\n", "text/plain");
                    return;
                }
                added.push_back(std::move(*fault));
            }
            for (auto& f : added) faults.Add(std::move(f));
            r.set_content("ok\n", "text/plain");
        });
        server.Delete(control + "faults", [this](const httplib::Request&, httplib::Response& r) {
            faults.Clear();
            r.set_content("ok\n", "text/plain");
        });
        server.Get(control + "clock", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::to_string(Now()) + "\n", "text/plain");
        });
        server.Post(control + "clock", [this](const httplib::Request& q, httplib::Response& r) {
            // "+N" moves the clock on by N seconds; "N" sets it to N (Unix seconds).
            std::string text = q.body;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            bool relative = !text.empty() && text[0] == '+';
            std::string digits = relative ? text.substr(1) : text;
            int64_t value = 0;
            // `from_chars` stops at the first character that does not fit, so `end` must be
            // compared: "12x" is refused. It takes a minus sign but no plus, hence the test for
            // negative values, and "++5" fails. The upper bound is the largest signed 32-bit
            // value, the width that the refill time is stored in.
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < 0 ||
                value > 0x7fffffff) {
                r.status = 400;
                r.set_content("the clock takes +SECONDS or Unix SECONDS\n", "text/plain");
                return;
            }
            // Setting the clock also goes through the offset, so it runs on from there. With a
            // base of 1000 and an offset of 50, "2000" adds 2000 - 1050 = 950; the offset is then
            // 1000 and the time 2000.
            clockOffset += relative ? value : value - Now();
            r.set_content(std::to_string(Now()) + "\n", "text/plain");
        });
        server.Get(control + "log", [this](const httplib::Request&, httplib::Response& r) {
            std::string text;
            for (const auto& line : log.Lines()) text += line + "\n";
            r.set_content(text, "text/plain");
        });
        // Anything else is a request the app must never send.
        auto unknown = [this](const httplib::Request& q, httplib::Response& r) {
            log.Protocol(q.method + " " + q.path, "no such endpoint");
            r.status = 404;
            r.set_content("no such endpoint", "text/plain");
        };
        // These must stay last: httplib takes the first registered pattern that matches, and ".*"
        // would hide each route added after it.
        server.Get(".*", unknown);
        server.Post(".*", unknown);
        server.Put(".*", unknown);
        server.Delete(".*", unknown);
        server.Patch(".*", unknown);
        // An exception from a handler becomes an error line and a 500. The client gets a fixed
        // text; the reason is in the log alone.
        server.set_exception_handler([this](const httplib::Request& q, httplib::Response& r, std::exception_ptr e) {
            std::string what = "unknown exception";
            try {
                if (e) std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                what = ex.what();
            } catch (...) {
                what = "an exception of unknown type";
            }
            log.Error(q.method + " " + q.path, what);
            r.status = 500;
            r.set_content("internal error", "text/plain");
        });
    }
};

// Just stores the options. Folders and files are first touched by `Start`, which can report what
// is wrong with them.
TestServer::TestServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// The listening thread must be joined before `impl_` goes, since destroying a joinable
// `std::thread` ends the program.
TestServer::~TestServer() { Stop(); }

bool TestServer::Start(std::string* error) {
    static std::once_flag registered;
    // The registration serves the whole process, while a test may create several servers, perhaps
    // on several threads.
    std::call_once(registered, [] { Records::RegisterRecordTypes(); });
    Impl& m = *impl_;
    // Starting a running server changes nothing and counts as success.
    if (m.started) return true;
    m.stopping = false;
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    const auto& o = m.options;
    std::error_code ec;
    if (!o.contentDir.empty()) {
        if (!std::filesystem::is_directory(o.contentDir, ec)) return fail("no content folder " + o.contentDir.string());
        // The folder's catalog is optional. It is loaded before `catalogFile`, and the package
        // name is set after both, so the options have the last word.
        auto catalogFile = o.contentDir / ContentArea::kCatalogName;
        if (std::filesystem::exists(catalogFile, ec)) {
            if (Common::Result<void> read = m.catalog.LoadJson(catalogFile); !read) return fail(read.error());
        }
    }
    if (!o.catalogFile.empty()) {
        if (Common::Result<void> read = m.catalog.LoadJson(o.catalogFile); !read) return fail(read.error());
    }
    if (o.protocolTexts) m.catalog.KeepProtocolTexts();
    if (!o.packageName.empty()) m.catalog.drama.package_name = o.packageName;
    if (Common::Result<void> read = m.content.Load(o.contentDir, m.log); !read) return fail(read.error());
    // The keys come from the catalog and belong to content files, so both must be loaded by now.
    if (Common::Result<void> keys = m.content.SetKeys(m.catalog.content_keys); !keys) return fail(keys.error());
    if (!o.stateFile.empty()) {
        if (Common::Result<void> read = m.states.Load(o.stateFile); !read) return fail(read.error());
    }
    for (const auto& f : o.faults) m.faults.Add(f);
    m.Routes();
    // Headers and body go out in separate writes; without this each answer waits for the
    // client's delayed acknowledgement.
    m.server.set_tcp_nodelay(true);
    // No request of the app comes near this; a larger one is refused before it is read.
    m.server.set_payload_max_length(64u * 1024u * 1024u);
    // Port 0 lets the system choose a free port, and httplib returns its number or -1. Binding
    // happens on the caller's thread, so the port is known, or the failure reported, before
    // `Start` returns.
    if (o.port == 0) {
        m.port = m.server.bind_to_any_port("127.0.0.1");
    } else {
        m.port = m.server.bind_to_port("127.0.0.1", o.port) ? o.port : -1;
    }
    if (m.port <= 0) return fail("cannot listen on 127.0.0.1:" + std::to_string(o.port));
    m.server.StartGate();
    // `listen_after_bind` blocks until the server is stopped, so it needs its own thread.
    m.thread = std::thread([&m] { m.server.listen_after_bind(); });
    // Stop must find the server running, or it could not end the listening thread.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m.server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Set before the check below, because `Stop` returns at once when it is false and the thread
    // would then stay unjoined.
    m.started = true;
    if (!m.server.is_running()) {
        Stop();
        return fail("the server did not start listening");
    }
    return true;
}

void TestServer::Stop() {
    Impl& m = *impl_;
    if (!m.started) return;
    // The flag comes first: a stalled answer looks at it every 20 milliseconds and would otherwise
    // hold its connection until the write deadline. Then the listening ends, its thread is joined,
    // and the gate is closed last.
    m.stopping = true;
    m.server.stop();
    if (m.thread.joinable()) m.thread.join();
    m.server.StopGate();
    m.started = false;
}

int TestServer::Port() const { return impl_->port; }
std::string TestServer::BaseUrl() const { return impl_->BaseUrl(); }
ServerLog& TestServer::Log() { return impl_->log; }
FaultPlan& TestServer::Faults() { return impl_->faults; }

// Returns a copy made under the mutex, since handlers may append to the list meanwhile.
std::vector<std::pair<std::string, std::string>> TestServer::ErrorReports() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->reports;
}

std::optional<TestServer::ApiRequest> TestServer::LastApiRequest() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lastApiRequest;
}

// A copy of the account as it is now, or none for an unknown user; later requests do not show in
// it.
std::optional<Account> TestServer::AccountOf(const std::string& user) const {
    std::lock_guard lock(impl_->mutex);
    auto& users = impl_->states.Users();
    auto it = users.find(user);
    if (it == users.end()) return std::nullopt;
    return it->second;
}

}  // namespace Taleweave::Tools
