#include "platform/services/crash_reporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <system_error>

namespace Taleweave::Platform {

namespace {

constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::uintmax_t kMaxReportBytes = 1 << 20;

// Everything the handler reads, made before any signal can come. The notes are written into
// the buffer the handler is not reading, then made the current one.
struct HandlerState {
    char path[4096] = {};
    char notes[2][DesktopCrashReporter::kMaxNotesBytes] = {};
    std::size_t notesLength[2] = {0, 0};
    std::atomic<int> current{0};
    std::atomic<bool> handling{false};
    struct sigaction previous[kSignals.size()] = {};
    stack_t previousStack = {};
    // The handler runs on a stack of its own, so that a stack overflow is reported too.
    alignas(16) char altStack[64 * 1024] = {};
    bool installed = false;
};

// One per process: the signal handlers it holds are the operating system's, which has one set.
HandlerState& State() {
    static HandlerState state;
    return state;
}

void WriteAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n <= 0) return;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

void WriteNumber(int fd, int value) {
    char digits[16];
    std::size_t at = sizeof digits;
    unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        digits[--at] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && at > 0);
    WriteAll(fd, digits + at, sizeof digits - at);
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

// Async-signal-safe from here to the end.
void OnFatalSignal(int signal) {
    HandlerState& s = State();
    if (!s.handling.exchange(true)) {
        const int fd = ::open(s.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            WriteText(fd, "signal ");
            WriteNumber(fd, signal);
            WriteText(fd, " (");
            WriteText(fd, SignalName(signal));
            WriteText(fd, ")\nnotes:\n");
            const int i = s.current.load();
            WriteAll(fd, s.notes[i], s.notesLength[i]);
            WriteText(fd, "stack:\n");
            void* frames[64];
            const int count = ::backtrace(frames, 64);
            ::backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    // The default action ends the process once this handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

std::string Clean(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return out;
}

}  // namespace

DesktopCrashReporter::DesktopCrashReporter(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::unique_ptr<DesktopCrashReporter> DesktopCrashReporter::Install(std::filesystem::path folder, std::string* error) {
    auto fail = [error](std::string message) -> std::unique_ptr<DesktopCrashReporter> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    HandlerState& s = State();
    if (s.installed) return fail("a crash reporter is installed already");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        return fail("cannot make the crash folder " + folder.string());
    ::chmod(folder.c_str(), 0700);
    const std::string path = (folder / kCrashFile).string();
    if (path.size() >= sizeof s.path) return fail("the crash folder's path is too long");
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    // backtrace loads its unwinder on first use, which a signal handler must not do.
    void* warm[1];
    ::backtrace(warm, 1);

    std::unique_ptr<DesktopCrashReporter> reporter(new DesktopCrashReporter(std::move(folder)));
    reporter->Publish();
    stack_t stack{};
    stack.ss_sp = s.altStack;
    stack.ss_size = sizeof s.altStack;
    ::sigaltstack(&stack, &s.previousStack);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &s.previous[i]);
    s.handling = false;
    s.installed = true;
    return reporter;
}

DesktopCrashReporter::~DesktopCrashReporter() {
    HandlerState& s = State();
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &s.previous[i], nullptr);
    ::sigaltstack(&s.previousStack, nullptr);
    s.installed = false;
}

void DesktopCrashReporter::SetNote(std::string_view key, std::string_view value) {
    notes_[Clean(key)] = Clean(value);
    Publish();
}

void DesktopCrashReporter::Publish() {
    std::string text;
    for (const auto& [key, value] : notes_) text += key + "=" + value + "\n";
    if (text.size() > kMaxNotesBytes) text.resize(kMaxNotesBytes);
    HandlerState& s = State();
    const int next = 1 - s.current.load();
    std::memcpy(s.notes[next], text.data(), text.size());
    s.notesLength[next] = text.size();
    s.current.store(next);

    // The notes as a file too, for a look at what the running app last noted.
    const std::filesystem::path file = folder_ / kNotesFile;
    const std::filesystem::path temp = folder_ / (std::string(kNotesFile) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    WriteAll(fd, text.data(), text.size());
    ::close(fd);
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
}

std::optional<std::string> DesktopCrashReporter::TakeLastCrash(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kCrashFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string text;
    text.resize(kMaxReportBytes);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    in.close();
    std::filesystem::rename(file, folder / kReportedFile, ec);
    if (ec) std::filesystem::remove(file, ec);  // told once, whatever happens
    return text;
}

}  // namespace Taleweave::Platform
