/*
 * Records fatal signals in a crash file and, on a later run, reads that file and names its
 * functions. Install prepares one process-wide HandlerState before it sets the signal handlers;
 * Publish keeps the notes in it current. When a signal comes, OnFatalSignal writes signal, notes,
 * stack and module build ids with plain write calls, then lets the default action end the process.
 * TakeLastCrash hands the report over once, and NamedStack matches its frame offsets against ELF
 * symbol tables. What the handler calls has to do without heap memory and locks, while the reading
 * side may use both.
 */
#include "platform/services/crash_reporter.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/core/file_io.h"

namespace Taleweave::Platform {

namespace {

// The position in this list is also the index into HandlerState::previous, so installing and
// restoring have to walk it the same way.
constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// 1 << 20 is 1048576 bytes; TakeLastCrash cuts a longer report there.
constexpr std::uintmax_t kMaxReportBytes = 1 << 20;
constexpr int kMaxFrames = 64;
// Build ids are 20 bytes (SHA-1) as the linkers make them; longer ones are not written.
constexpr std::size_t kMaxBuildIdBytes = 64;

// Everything the handler reads, made before any signal can come. The notes are written into
// the buffer the handler is not reading, then made the current one.
struct HandlerState {
    // Fixed arrays, because the handler can't build a path: that would need the heap, which may be
    // the very thing that broke.
    char path[4096] = {};
    // The executable's file (the loader knows it by no name).
    char executable[4096] = {};
    char notes[2][DesktopCrashReporter::kMaxNotesBytes] = {};
    std::size_t notesLength[2] = {0, 0};
    // Index (0 or 1) of the notes buffer the handler may read. It is switched only after the other
    // buffer and its length are complete.
    std::atomic<int> current{0};
    // Set by the first fatal signal; a further one, from another thread or from the handler
    // itself, then skips the report instead of truncating it.
    std::atomic<bool> handling{false};
    struct sigaction previous[kSignals.size()] = {};
    stack_t previousStack = {};
    // The handler runs on a stack of its own, so that a stack overflow is reported too.
    alignas(16) char altStack[64 * 1024] = {};
    bool installed = false;
};

// One per process: the signal handlers it holds are the operating system's, which has one set.
HandlerState& State() {
    // Install makes the first call, so the static is already set up when a handler asks for it.
    static HandlerState state;
    return state;
}

void WriteAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        // write may take only part of the data, so the loop goes on with the rest. On an error or
        // zero the remainder is dropped, since a handler has nobody to tell.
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
    // Digits are filled in from the end: 11 puts '1' at index 15, then '1' at 14, and two bytes
    // are written. The loop body runs once even for zero, which gives "0"; negative values are
    // written as 0 too.
    do {
        digits[--at] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 && at > 0);
    WriteAll(fd, digits + at, sizeof digits - at);
}

// "0x" and the hexadecimal digits of `value`, at the end of `digits`.
struct HexText {
    // 2 + 2 * 8 = 18 characters, exactly "0x" and the 16 digits of the largest value.
    char digits[2 + 2 * sizeof(std::uint64_t)];
    std::size_t at = sizeof digits;
    explicit HexText(std::uint64_t value) {
        do {
            digits[--at] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value > 0);
        digits[--at] = 'x';
        digits[--at] = '0';
    }
    // Points into this object, so the text is usable only while the HexText lives.
    std::string_view Text() const { return {digits + at, sizeof digits - at}; }
};

void WriteHex(int fd, std::uintptr_t value) {
    const HexText hex(value);
    WriteAll(fd, hex.Text().data(), hex.Text().size());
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

// The GNU build id of a loaded module, read from its program headers in memory; 0 bytes when
// it has none. `start` is where the module's first segment (its ELF header) is mapped.
std::size_t LoadedBuildId(const link_map& module, const void* start, const void* end, unsigned char* out) {
    const auto* base = static_cast<const unsigned char*>(start);
    const auto size = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - base);
    // The size is tested first, so that a mapping smaller than the header is never read.
    if (size < sizeof(ElfW(Ehdr)) || std::memcmp(base, ELFMAG, SELFMAG) != 0) return 0;
    ElfW(Ehdr) header;
    std::memcpy(&header, base, sizeof header);
    // Dividing the room left avoids multiplying a count taken from memory. With 4096 bytes mapped,
    // headers starting at 64 and 56 bytes each, 4032 / 56 allows 72 of them.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phoff > size ||
        header.e_phnum > (size - header.e_phoff) / sizeof(ElfW(Phdr)))
        return 0;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, base + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_NOTE) continue;
        // The segment's address is relative to where the module was loaded, so the load offset is
        // added.
        const auto* note = reinterpret_cast<const unsigned char*>(module.l_addr + segment.p_vaddr);
        // The whole note segment must lie in the mapped range. p_filesz > size is tested before
        // the subtraction, which would otherwise wrap around.
        if (note < base || segment.p_filesz > size ||
            note - base > static_cast<std::ptrdiff_t>(size - segment.p_filesz))
            continue;
        for (std::size_t at = 0; at + sizeof(ElfW(Nhdr)) <= segment.p_filesz;) {
            ElfW(Nhdr) head;
            std::memcpy(&head, note + at, sizeof head);
            const std::size_t name = at + sizeof head;
            // Name and description are each padded to a multiple of 4: a length of 4 stays 4, a
            // length of 5 takes 8.
            const std::size_t desc = name + ((head.n_namesz + 3u) & ~3u);
            if (desc + head.n_descsz > segment.p_filesz) break;
            // The name's length of 4 counts the zero after "GNU", and the comparison includes it.
            if (head.n_type == NT_GNU_BUILD_ID && head.n_namesz == 4 && std::memcmp(note + name, "GNU", 4) == 0 &&
                head.n_descsz <= kMaxBuildIdBytes) {
                std::memcpy(out, note + desc, head.n_descsz);
                return head.n_descsz;
            }
            // Moves on by at least the note's header, so the walk ends even when both lengths are
            // zero.
            at = desc + ((head.n_descsz + 3u) & ~3u);
        }
    }
    return 0;
}

// The frames, one a line: the module's file and the return address's offset in it (what
// addr2line takes), then the address; then each module with its build id, so that the next
// start (or a developer, from a kept debug file) can name the functions.
void WriteStack(int fd, const HandlerState& s) {
    void* frames[kMaxFrames];
    // backtrace starts at its caller, so the first frames of a report belong to the handler and
    // the crashed code comes below them.
    const int count = ::backtrace(frames, kMaxFrames);
    struct Module {
        const link_map* map;
        const char* file;
        const void* start;
        const void* end;
    };
    Module modules[kMaxFrames];
    int moduleCount = 0;
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        WriteText(fd, "#");
        WriteNumber(fd, i);
        WriteText(fd, " ");
        // _dl_find_object finds the module of an address without taking the loader's locks, which
        // the crashed thread might be holding.
        dl_find_object found{};
        if (::_dl_find_object(frames[i], &found) == 0 && found.dlfo_link_map != nullptr) {
            const link_map* map = found.dlfo_link_map;
            const char* file = map->l_name != nullptr && map->l_name[0] != '\0' ? map->l_name : s.executable;
            WriteText(fd, file);
            WriteText(fd, "(+");
            // Subtracting the load offset gives an address in the file's own numbering, the one
            // symbol tables use: 0x7f0000001234 in a module loaded at 0x7f0000000000 gives 0x1234.
            WriteHex(fd, address - map->l_addr);
            WriteText(fd, ")");
            bool known = false;
            // A frame adds at most one module, so kMaxFrames entries are enough for the array.
            for (int m = 0; m < moduleCount; ++m) known = known || modules[m].map == map;
            if (!known) modules[moduleCount++] = {map, file, found.dlfo_map_start, found.dlfo_map_end};
        } else {
            // Such a line has no "(+0x" part, so ParseFrame refuses it and NamedStack passes it on
            // unchanged.
            WriteText(fd, "??");
        }
        WriteText(fd, " [");
        WriteHex(fd, address);
        WriteText(fd, "]\n");
    }
    // NamedStack looks for this exact line as the end of the frames.
    WriteText(fd, "modules:\n");
    for (int m = 0; m < moduleCount; ++m) {
        WriteText(fd, modules[m].file);
        unsigned char id[kMaxBuildIdBytes];
        const std::size_t length = LoadedBuildId(*modules[m].map, modules[m].start, modules[m].end, id);
        if (length > 0) {
            char hex[2 * kMaxBuildIdBytes];
            // Two lowercase digits a byte, so 20 bytes give 40. ElfReader::BuildId spells ids the
            // same way, which matters because the two are compared as text.
            for (std::size_t i = 0; i < length; ++i) {
                hex[2 * i] = "0123456789abcdef"[id[i] >> 4];
                hex[2 * i + 1] = "0123456789abcdef"[id[i] & 0xF];
            }
            WriteText(fd, " build-id ");
            WriteAll(fd, hex, 2 * length);
        }
        WriteText(fd, "\n");
    }
}

// Async-signal-safe from here to the end (_dl_find_object is made to be called here).
void OnFatalSignal(int signal) {
    HandlerState& s = State();
    if (!s.handling.exchange(true)) {
        // An earlier report still lying there is overwritten. A symbolic link at this path is not
        // followed, and a new file is readable by its owner only.
        const int fd = ::open(s.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            WriteText(fd, "signal ");
            WriteNumber(fd, signal);
            WriteText(fd, " (");
            WriteText(fd, SignalName(signal));
            WriteText(fd, ")\nnotes:\n");
            // Loaded once, so that the text and its length come from the same buffer.
            const int i = s.current.load();
            WriteAll(fd, s.notes[i], s.notesLength[i]);
            WriteText(fd, "stack:\n");
            WriteStack(fd, s);
            ::close(fd);
        }
    }
    // The default action ends the process once this handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Turns control characters into spaces. Notes are stored one a line, so a line break inside a key
// or value would look like another note.
std::string Clean(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Compared as unsigned, because bytes from 0x80 up may be negative as char and UTF-8 text
        // would then be blanked.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return out;
}

// The functions of one ELF file, from its symbol table (.symtab, else the dynamic one), with
// the file's build id. Nothing when the file is not a readable 64-bit ELF file.
struct FunctionSymbol {
    std::uint64_t start = 0;
    std::uint64_t size = 0;
    std::string name;
};

struct SymbolFile {
    // Lowercase hexadecimal; empty when the file has no build id note.
    std::string buildId;
    bool fullTable = false;                 // .symtab (every function), not only the exported ones
    std::vector<FunctionSymbol> functions;  // by start
};

// Each read goes through ReadAt, which checks offset and length against the file's size, so a
// damaged or cut file gives no result or fewer symbols.
class ElfReader {
public:
    explicit ElfReader(const std::filesystem::path& file) : in_(file, std::ios::binary) {
        std::error_code ec;
        size_ = std::filesystem::file_size(file, ec);
        // With size 0 the read of the header fails, and Read returns nothing.
        if (ec) size_ = 0;
    }

    std::optional<SymbolFile> Read() {
        Elf64_Ehdr header;
        if (!ReadAt(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
            header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
            return std::nullopt;
        std::vector<Elf64_Shdr> sections(header.e_shnum);
        if (sections.empty() || !ReadAt(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
            return std::nullopt;
        SymbolFile out;
        const Elf64_Shdr* table = nullptr;
        for (const Elf64_Shdr& section : sections) {
            if (section.sh_type == SHT_NOTE && out.buildId.empty()) out.buildId = BuildId(section);
            // The full table wins wherever it stands: it replaces a dynamic one found earlier, and
            // a dynamic one found later is passed over because table is already set.
            if (section.sh_type == SHT_SYMTAB) table = &section;
            if (section.sh_type == SHT_DYNSYM && table == nullptr) table = &section;
        }
        // Without a usable table the build id is still returned, with no functions. sh_link is the
        // index of the section holding the table's names, so it has to be in range.
        if (table == nullptr || table->sh_entsize != sizeof(Elf64_Sym) || table->sh_link >= sections.size()) return out;
        out.fullTable = table->sh_type == SHT_SYMTAB;
        const std::string names = Bytes(sections[table->sh_link]);
        const std::string symbols = Bytes(*table);
        for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= symbols.size(); at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, symbols.data() + at, sizeof symbol);
            const unsigned type = ELF64_ST_TYPE(symbol.st_info);
            // Skips what can't name a frame: data symbols, functions imported from other modules,
            // and those of size zero, which contain no address.
            if ((type != STT_FUNC && type != STT_GNU_IFUNC) || symbol.st_shndx == SHN_UNDEF || symbol.st_size == 0 ||
                symbol.st_name >= names.size())
                continue;
            // The name runs to its terminating zero. The string's own final zero stops it even
            // when the section ends without one.
            out.functions.push_back({symbol.st_value, symbol.st_size, std::string(names.c_str() + symbol.st_name)});
        }
        // NamedStack searches this list by halves, so it must be ordered by start.
        std::sort(out.functions.begin(), out.functions.end(),
                  [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.start < b.start; });
        return out;
    }

private:
    bool ReadAt(std::uint64_t offset, void* out, std::size_t length) {
        // offset is tested first so that the subtraction can't wrap: with 100 bytes in the file,
        // offset 90 and length 20 are refused because only 10 remain.
        if (offset > size_ || length > size_ - offset) return false;
        // An earlier short read leaves the stream in a failed state, in which it would not read
        // again.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(length));
        return static_cast<std::size_t>(in_.gcount()) == length;
    }

    std::string Bytes(const Elf64_Shdr& section) {
        std::string bytes;
        // A NOBITS section takes no space in the file. The size is tested before resize, so a
        // damaged header can't ask for more memory than the file is long.
        if (section.sh_type == SHT_NOBITS || section.sh_size > size_) return bytes;
        bytes.resize(section.sh_size);
        if (!ReadAt(section.sh_offset, bytes.data(), bytes.size())) bytes.clear();
        return bytes;
    }

    std::string BuildId(const Elf64_Shdr& section) {
        const std::string notes = Bytes(section);
        for (std::size_t at = 0; at + sizeof(Elf64_Nhdr) <= notes.size();) {
            Elf64_Nhdr head;
            std::memcpy(&head, notes.data() + at, sizeof head);
            const std::size_t name = at + sizeof head;
            const std::size_t desc = name + ((head.n_namesz + 3u) & ~3u);
            if (desc > notes.size() || head.n_descsz > notes.size() - desc) break;
            // The explicit length of 4 makes the comparison include the zero after "GNU".
            if (head.n_type == NT_GNU_BUILD_ID && head.n_namesz == 4 && notes.compare(name, 4, "GNU\0", 4) == 0) {
                std::string hex;
                for (std::size_t i = 0; i < head.n_descsz; ++i) {
                    const auto byte = static_cast<unsigned char>(notes[desc + i]);
                    hex += "0123456789abcdef"[byte >> 4];
                    hex += "0123456789abcdef"[byte & 0xF];
                }
                return hex;
            }
            at = desc + ((head.n_descsz + 3u) & ~3u);
        }
        return {};
    }

    std::ifstream in_;
    std::uintmax_t size_ = 0;
};

// The symbols of the module the crashed run knew as `file` with `buildId` (empty: unknown):
// the file's own full table, else that of the debug file kept beside it ("FILE.debug"), else
// the file's exported functions. A file of another build is not used.
std::vector<FunctionSymbol> ModuleSymbols(const std::string& file, const std::string& buildId) {
    std::optional<SymbolFile> exported;
    for (const std::string& candidate : {file, file + ".debug"}) {
        std::optional<SymbolFile> read = ElfReader(candidate).Read();
        // When the crashed run's id is known, a file without an id is passed over just like one
        // with a different id.
        if (!read || (!buildId.empty() && read->buildId != buildId)) continue;
        if (read->fullTable) return std::move(read->functions);
        // Kept as second choice while the debug file is tried; the first match stays.
        if (!exported) exported = std::move(read);
    }
    return exported ? std::move(exported->functions) : std::vector<FunctionSymbol>{};
}

std::string Demangled(const std::string& name) {
    int status = 0;
    // The demangler returns memory from malloc, hence std::free as the deleter. For a name that
    // isn't a mangled C++ one the status is not 0 and the name is returned as it is.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && plain ? std::string(plain.get()) : name;
}

// A frame line's module file and offset: "#N FILE(+0xOFFSET) [0xADDRESS]".
bool ParseFrame(std::string_view line, std::string* file, std::uint64_t* offset) {
    // The last "(+0x" and the first space are used, so a path may contain either. "#2
    // /lib/a.so(+0x1f) [0x7f1f]" gives the file "/lib/a.so" and the offset 31.
    const std::size_t open = line.rfind("(+0x");
    const std::size_t space = line.find(' ');
    if (line.empty() || line[0] != '#' || open == std::string_view::npos || space == std::string_view::npos ||
        space >= open)
        return false;
    const std::size_t close = line.find(')', open);
    if (close == std::string_view::npos) return false;
    const std::string digits(line.substr(open + 4, close - open - 4));
    char* end = nullptr;
    *offset = std::strtoull(digits.c_str(), &end, 16);
    // All digits must have been consumed. On false the offset may already have been written, so
    // callers use the outputs only after true.
    if (digits.empty() || end != digits.c_str() + digits.size()) return false;
    *file = std::string(line.substr(space + 1, open - space - 1));
    return true;
}

// The views point into text, which must outlive them. A final line break adds no empty line:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

DesktopCrashReporter::DesktopCrashReporter(std::filesystem::path folder) : folder_(std::move(folder)) {}

// Returns null on failure, with the reason in error when that is given; no handler has been set by
// then. All that the handler reads is filled in before the first sigaction call, since a signal
// may come right after it.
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
    // At most 4095 characters fit, because the terminating zero needs the last place.
    if (path.size() >= sizeof s.path) return fail("the crash folder's path is too long");
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    const ssize_t length = ::readlink("/proc/self/exe", s.executable, sizeof s.executable - 1);
    // readlink adds no terminating zero. If it fails, the name is left empty.
    s.executable[length > 0 ? length : 0] = '\0';
    // backtrace loads its unwinder on first use, which a signal handler must not do.
    void* warm[1];
    ::backtrace(warm, 1);

    std::unique_ptr<DesktopCrashReporter> reporter(new DesktopCrashReporter(std::move(folder)));
    // The notes are still empty, so this also clears what an earlier reporter in the same process
    // left in the handler's buffers.
    reporter->Publish();
    stack_t stack{};
    stack.ss_sp = s.altStack;
    stack.ss_size = sizeof s.altStack;
    ::sigaltstack(&stack, &s.previousStack);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    // Without this flag the handler would run on the thread's normal stack, which has no room left
    // after an overflow.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Keeps each earlier action, so that the destructor can put it back.
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &s.previous[i]);
    s.handling = false;
    s.installed = true;
    return reporter;
}

DesktopCrashReporter::~DesktopCrashReporter() {
    HandlerState& s = State();
    // The handlers go back first and the alternate stack after them, so this handler is no longer
    // set when its stack is taken away. Afterwards Install can be called again.
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &s.previous[i], nullptr);
    ::sigaltstack(&s.previousStack, nullptr);
    s.installed = false;
}

void DesktopCrashReporter::SetNote(std::string_view key, std::string_view value) {
    // A key noted before gets the new value. An empty value keeps its line, such as "ad=".
    notes_[Clean(key)] = Clean(value);
    Publish();
}

void DesktopCrashReporter::Publish() {
    std::string text;
    for (const auto& [key, value] : notes_) text += key + "=" + value + "\n";
    // Cut to the size of the handler's buffers, so the copy below always fits; what is lost is the
    // end of the text.
    if (text.size() > kMaxNotesBytes) text.resize(kMaxNotesBytes);
    HandlerState& s = State();
    // Picks the buffer the handler isn't reading: 0 gives 1, and 1 gives 0. Nothing here takes a
    // lock, so calls have to come one at a time.
    const int next = 1 - s.current.load();
    std::memcpy(s.notes[next], text.data(), text.size());
    s.notesLength[next] = text.size();
    // Comes last: a signal during the copy still finds the previous notes whole.
    s.current.store(next);

    // The notes as a file too, for a look at what the running app last noted.
    ReplaceFileAtomically(folder_ / kNotesFile,
                          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), ".tmp",
                          Durability::Deferred);
}

std::optional<std::string> DesktopCrashReporter::TakeLastCrash(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kCrashFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string text;
    text.resize(kMaxReportBytes);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Shrinks the buffer from the largest allowed size to what was really read.
    text.resize(static_cast<std::size_t>(in.gcount()));
    in.close();
    // Moving the file keeps the report at hand, but the next start no longer finds it under the
    // crash file's name.
    std::filesystem::rename(file, folder / kReportedFile, ec);
    if (ec) std::filesystem::remove(file, ec);  // told once, whatever happens
    return text;
}

// Returns the lines between "stack:" and "modules:", each with the function's name added where one
// is found. A report without "stack:" gives an empty text, because both searches then end at the
// last line.
std::string DesktopCrashReporter::NamedStack(std::string_view report) {
    const std::vector<std::string_view> lines = Lines(report);
    const auto stack = std::find(lines.begin(), lines.end(), "stack:");
    const auto modules = std::find(stack, lines.end(), "modules:");
    std::map<std::string, std::string> buildIds;
    for (auto line = modules; line != lines.end(); ++line) {
        const std::size_t at = line->rfind(" build-id ");
        // 10 is the length of " build-id ". Searching from the right keeps a path that contains
        // the same words whole.
        if (at != std::string_view::npos) buildIds.emplace(line->substr(0, at), line->substr(at + 10));
    }
    // Symbols are read once for each module, however many frames lie in it; an empty result is
    // remembered too.
    std::map<std::string, std::vector<FunctionSymbol>> symbols;
    std::string out;
    for (auto line = stack == lines.end() ? stack : stack + 1; line != modules; ++line) {
        out += *line;
        std::string file;
        std::uint64_t offset = 0;
        // Offset 0 is left out, as subtracting 1 from it would wrap around.
        if (ParseFrame(*line, &file, &offset) && offset > 0) {
            auto known = symbols.find(file);
            // A module without a recorded id gets an empty one here, which ModuleSymbols takes as
            // unknown.
            if (known == symbols.end()) known = symbols.emplace(file, ModuleSymbols(file, buildIds[file])).first;
            const std::vector<FunctionSymbol>& functions = known->second;
            // A return address follows its call: the byte before it lies in the calling function.
            const std::uint64_t call = offset - 1;
            // Finds the first function starting after the call, so the one before it is the only
            // candidate. With a function at 0x100 of size 0x40 and a return address of 0x140, call
            // is 0x13f and 0x3f < 0x40 matches; 0x140 itself would already lie outside.
            auto next = std::upper_bound(functions.begin(), functions.end(), call,
                                         [](std::uint64_t at, const FunctionSymbol& f) { return at < f.start; });
            // An address in a gap between functions, or before the first one, stays without a
            // name.
            if (next != functions.begin() && call - std::prev(next)->start < std::prev(next)->size) {
                const FunctionSymbol& function = *std::prev(next);
                out += ' ' + Demangled(function.name) + "+";
                // Counted from the return address, not from call, so the example above ends in
                // "+0x40".
                out += HexText(offset - function.start).Text();
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace Taleweave::Platform
