#pragma once
// ServerLog: the test server's log. One line per event, each starting with its kind
// ("PROTOCOL" for a request that breaks the protocol, "ERROR" for a fault of the server itself,
// "INFO", "FAULT" for an injected fault), kept in memory for tests and copied to a stream.
// Lines never hold request bodies, tokens, passwords or receipts, nor raw control characters:
// what a client sent is written with those escaped (\xNN, \u00NN for C1), so that it cannot
// work on the terminal the log is copied to.

#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Tools {

class ServerLog {
public:
    // `echo` (may be null) receives every line as it is written.
    explicit ServerLog(std::ostream* echo = nullptr) : echo_(echo) {}

    void Protocol(std::string_view where, std::string_view what) { Write("PROTOCOL", where, what); }
    void Error(std::string_view where, std::string_view what) { Write("ERROR", where, what); }
    void Info(std::string_view where, std::string_view what) { Write("INFO", where, what); }
    void Fault(std::string_view where, std::string_view what) { Write("FAULT", where, what); }

    // From now on copies lines to `echo`; the lines so far are copied first.
    void SetEcho(std::ostream* echo);

    std::vector<std::string> Lines() const;
    // The lines that start with `kind` followed by a blank.
    std::vector<std::string> LinesOf(std::string_view kind) const;
    std::size_t CountOf(std::string_view kind) const { return LinesOf(kind).size(); }
    void Clear();

private:
    void Write(std::string_view kind, std::string_view where, std::string_view what);

    mutable std::mutex mutex_;
    std::ostream* echo_;
    std::vector<std::string> lines_;
};

}  // namespace Taleweave::Tools
