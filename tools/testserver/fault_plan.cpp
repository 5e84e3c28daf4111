#include "tools/testserver/fault_plan.h"

#include <charconv>

namespace Taleweave::Tools {
namespace {

struct KindName {
    std::string_view name;
    FaultKind kind;
    bool needsValue;
};

constexpr KindName kKinds[] = {
    {"status", FaultKind::HttpStatus, true},
    {"xstatus", FaultKind::XStatus, true},
    {"delay", FaultKind::Delay, true},
    {"drop-before", FaultKind::DropBefore, false},
    {"drop-after", FaultKind::DropAfter, false},
    {"hang-up", FaultKind::HangUp, false},
    {"truncate", FaultKind::Truncate, false},
    {"stall", FaultKind::Stall, false},
    {"garbage", FaultKind::Garbage, false},
    {"wrong-hash", FaultKind::WrongHash, false},
    {"maintenance", FaultKind::Maintenance, false},
    {"force-update", FaultKind::ForceUpdate, false},
};

bool ParseNonNegative(std::string_view text, int64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

}  // namespace

Common::Result<Fault> ParseFault(std::string_view written) {
    auto fail = [&](std::string message) -> Common::Result<Fault> {
        return Common::Fail("fault \"" + std::string(written) + "\": " + message);
    };
    size_t at = written.find('@');
    if (at == std::string_view::npos) return fail("no @TARGET");
    std::string_view head = written.substr(0, at);
    std::string_view tail = written.substr(at + 1);
    Fault fault;
    fault.written = std::string(written);
    size_t star = tail.rfind('*');
    if (star != std::string_view::npos && star > 0) {
        int64_t count = 0;
        if (!ParseNonNegative(tail.substr(star + 1), count) || count < 1 || count > 1000000) {
            return fail("the count after * must be a whole number from 1");
        }
        fault.remaining = static_cast<int>(count);
        tail = tail.substr(0, star);
    }
    if (tail.empty()) return fail("empty target");
    fault.target = std::string(tail);
    std::string_view name = head;
    size_t eq = head.find('=');
    if (eq != std::string_view::npos) {
        name = head.substr(0, eq);
        fault.value = std::string(head.substr(eq + 1));
    }
    const KindName* kind = nullptr;
    for (const auto& k : kKinds) {
        if (k.name == name) kind = &k;
    }
    if (!kind) return fail("unknown kind \"" + std::string(name) + "\"");
    fault.kind = kind->kind;
    if (kind->needsValue && fault.value.empty()) return fail("needs =VALUE");
    int64_t number = 0;
    if (fault.kind == FaultKind::HttpStatus &&
        (!ParseNonNegative(fault.value, number) || number < 200 || number > 599)) {
        return fail("the HTTP status must be from 200 to 599");
    }
    if (fault.kind == FaultKind::Delay && (!ParseNonNegative(fault.value, number) || number > 600000)) {
        return fail("the delay must be from 0 to 600000 ms");
    }
    if (fault.kind == FaultKind::Maintenance && !fault.value.empty() && !ParseNonNegative(fault.value, number)) {
        return fail("the maintenance end must be Unix seconds");
    }
    return fault;
}

std::string FaultSyntaxHelp() {
    return "A fault is KIND[=VALUE]@TARGET[*COUNT]:\n"
           "  status=N        answer with HTTP status N (200-599) and no body\n"
           "  xstatus=TEXT    answer HTTP 200 with \"X-Status: TEXT\" and an empty map\n"
           "  delay=MS        wait MS milliseconds, then answer as usual\n"
           "  drop-before     close the connection without an answer; the request is not handled\n"
           "  drop-after      handle the request (its changes are kept), then close without an answer\n"
           "  hang-up         close the connection before a byte of the answer; the request is not handled\n"
           "  truncate        answer with the first half of the body\n"
           "  stall           send the first half of the body, then nothing more (the connection\n"
           "                  stays open until the client gives up or the server's write deadline)\n"
           "  garbage         answer with bytes that are no MessagePack, JSON or file\n"
           "  wrong-hash      serve a content file with a wrong \"x-amz-meta-customhash\"\n"
           "  maintenance[=T] \"X-Status: 100\" with X-MaintenanceTill T (default: an hour from now),\n"
           "                  X-MaintenanceFb and X-MaintenanceVk\n"
           "  force-update    \"X-Status: 3\"\n"
           "TARGET is * (every API request), an API name (as in the log, e.g. login), an operation\n"
           "code (e.g. 050004: any API request holding it), or a path prefix starting with / (the\n"
           "token path, the API path, content files). *COUNT limits the fault to COUNT requests.\n";
}

void FaultPlan::Add(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FaultPlan::Clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::vector<Fault> FaultPlan::List() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

std::optional<Fault> FaultPlan::Take(std::string_view path, std::string_view apiName,
                                     const std::vector<std::string>& codes) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        const std::string& t = it->target;
        bool hit = false;
        if (!t.empty() && t[0] == '/') {
            hit = path.substr(0, t.size()) == t;
        } else if (!apiName.empty()) {
            hit = t == "*" || t == apiName;
            for (const auto& code : codes) hit = hit || t == code;
        }
        if (!hit) continue;
        Fault taken = *it;
        if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
        return taken;
    }
    return std::nullopt;
}

}  // namespace Taleweave::Tools
