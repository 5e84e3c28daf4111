#pragma once
// Injected faults: what the server does instead of (or besides) answering a request, for the
// requests a fault targets. Set by "--fault" options or the control endpoint; each fault is
// written KIND[=VALUE]@TARGET[*COUNT] (see FaultSyntaxHelp).

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace Taleweave::Tools {

enum class FaultKind {
    HttpStatus,   // answer with this HTTP status and no body
    XStatus,      // answer HTTP 200 with this "X-Status" text and an empty map
    Delay,        // wait this many milliseconds, then answer as usual
    DropBefore,   // close the connection without an answer; the request is not handled
    DropAfter,    // handle the request (its changes are kept), then close without an answer
    HangUp,       // close the connection before a byte of the answer; the request is not handled
    Truncate,     // answer with the first half of the body
    Stall,        // send the first half of the body, then nothing more while the connection lasts
    Garbage,      // answer with bytes that are neither MessagePack, JSON nor the file
    WrongHash,    // a content file with an "x-amz-meta-customhash" that does not match it
    Maintenance,  // "X-Status" 100 with the maintenance headers; VALUE is the end time
    ForceUpdate,  // "X-Status" 3
};

struct Fault {
    FaultKind kind = FaultKind::HttpStatus;
    std::string value;    // the number or text after "=", "" when none
    std::string target;   // "*", an API name, an operation code, or a path prefix ("/...")
    int remaining = -1;   // how many more requests it hits; −1 for every one
    std::string written;  // as it was given
};

// The fault of `written`; fails with the reason, which quotes `written`.
Common::Result<Fault> ParseFault(std::string_view written);

// Help text for the fault syntax (the "--fault" option and the control endpoint).
std::string FaultSyntaxHelp();

// The faults in force, in the order they were added; thread-safe.
class FaultPlan {
public:
    void Add(Fault fault);
    void Clear();
    std::vector<Fault> List() const;

    // What a request hits: the first fault whose target matches `path`, `apiName` or one of
    // `codes`, and which has hits left (one is used up). "*" matches API requests only.
    std::optional<Fault> Take(std::string_view path, std::string_view apiName, const std::vector<std::string>& codes);

private:
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

}  // namespace Taleweave::Tools
