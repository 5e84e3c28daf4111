#pragma once
// The API endpoint's protocol: which API a request body is (by the operation codes of its
// sub-requests), the strict checks of its headers and body against the records library, and
// the handlers that answer each API from the catalogue, the content area and the user state.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/testserver/catalog.h"
#include "tools/testserver/content_area.h"
#include "tools/testserver/request_shape.h"
#include "tools/testserver/user_state.h"

namespace Taleweave::Tools {

// A request header as it arrived.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// What a handler works with. The account is a working copy: the server keeps it (and the
// transactions) only when the request succeeds.
struct ApiSession {
    std::string user;
    Account account;
    const UserStates& states;
    const Catalog& catalog;
    const ContentArea& content;
    std::string baseUrl;                // "http://127.0.0.1:PORT"
    int64_t now = 0;                    // Unix seconds
    std::vector<std::string> breaches;  // what breaks the protocol
    std::string refusal;                // why the request is refused though well formed
    std::vector<std::string> creditedTransactions;
    std::vector<std::pair<std::string, std::string>> errorReports;  // request JSON, failure text
    std::vector<std::string> notes;                                 // INFO lines for the log (never secrets)

    void Breach(std::string what) { breaches.push_back(std::move(what)); }
    void Refuse(std::string why) {
        if (refusal.empty()) refusal = std::move(why);
    }
    // The number of a decimal text field (optional "-", digits, no leading zeros); 0 and a
    // breach naming `field` otherwise.
    int32_t Int(const std::optional<std::string>& text, std::string_view field);
    Records::UserStatus Status() const;
};

class ApiService {
public:
    struct Entry {
        std::string name;                               // as in the log and fault targets
        std::string_view id;                            // the API's id: that of its first element
        std::vector<std::optional<std::string>> codes;  // per element; none for a nil slot
        std::span<const std::string_view> headers;      // the API's header list
        std::function<std::optional<std::vector<uint8_t>>(std::span<const uint8_t>, ApiSession&)> run;
    };

    ApiService();

    // The API of a request body, never null; fails with the reason when the body is no request
    // array or no API fits. `slots` gets the elements whenever the body is an array, so that a
    // request of no known API can still be matched by its operation codes.
    Common::Result<const Entry*> Identify(std::span<const uint8_t> body, std::vector<SubRequestSlot>& slots) const;

    // The breaches in the headers of a request to `entry`; `analytics` tells whether the body
    // carries the analytics upload.
    std::vector<std::string> CheckHeaders(const Entry& entry, const HeaderList& headers, bool analytics) const;

private:
    // The answer of an API to a request well formed on the wire.
    template <class Api>
    using Answer = typename Api::Response (*)(const typename Api::Request&, ApiSession&);

    template <class Api>
    void Route(std::string name, Answer<Api> answer);

    std::vector<Entry> entries_;
};

}  // namespace Taleweave::Tools
