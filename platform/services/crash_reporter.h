#pragma once
// DesktopCrashReporter: the desktop's crash reporter, in a folder of its own (the data
// folder's "crash"). It keeps the notes the app writes for the next report (short texts by
// key) in "notes.txt", rewritten on every change, and on a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) writes "crash.txt": the signal, the notes of that moment and the
// stack, a frame a line as "#N FILE(+0xOFFSET) [0xADDRESS]" (the module's file and the return
// address's offset in it, as addr2line takes it), then under "modules:" each module's file
// and its build id ("FILE build-id HEX"). The handler makes only async-signal-safe calls: its
// path and the notes' text are made ahead, the unwinder is loaded at install, and the
// functions are named only later. The signal then takes its default course. The next start
// reads the report once through TakeLastCrash, and NamedStack names its frames from the
// modules' symbol tables. One reporter is installed at a time; main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Taleweave::Platform {

class DesktopCrashReporter {
public:
    static constexpr const char* kNotesFile = "notes.txt";
    static constexpr const char* kCrashFile = "crash.txt";
    static constexpr const char* kReportedFile = "crash.reported.txt";
    // The longest notes text a report carries; longer notes are cut.
    static constexpr std::size_t kMaxNotesBytes = 8192;

    // Creates the folder (owner only) and installs the signal handlers; none, with `error`,
    // when the folder cannot be made or another reporter is installed.
    static std::unique_ptr<DesktopCrashReporter> Install(std::filesystem::path folder, std::string* error);
    // Puts the earlier handlers back.
    ~DesktopCrashReporter();
    DesktopCrashReporter(const DesktopCrashReporter&) = delete;
    DesktopCrashReporter& operator=(const DesktopCrashReporter&) = delete;

    // Sets one note (an empty value stays, as empty); notes.txt follows.
    void SetNote(std::string_view key, std::string_view value);
    const std::map<std::string, std::string>& Notes() const { return notes_; }

    // The report a fatal signal left in `folder`, once: it is then kept as kReportedFile
    // (replacing an older one). None when the last run left none.
    static std::optional<std::string> TakeLastCrash(const std::filesystem::path& folder);
    // The stack of a report, a frame a line, each followed by its function ("NAME+0xDELTA")
    // where a symbol table of the same build names it: the module file's own, else that of the
    // debug file kept beside it ("FILE.debug", as the release build keeps the app's), else the
    // file's exported functions. A frame without a name stays as written (the build id and
    // the offset name it to addr2line).
    static std::string NamedStack(std::string_view report);

private:
    explicit DesktopCrashReporter(std::filesystem::path folder);
    void Publish();

    std::filesystem::path folder_;
    std::map<std::string, std::string> notes_;
};

}  // namespace Taleweave::Platform
