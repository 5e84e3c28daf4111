#include "platform/text/font_library.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Taleweave::Platform {

namespace {

// The default font's file names unless the app sets others.
std::vector<std::string> StockDefaultNames() { return {"DejaVuSans.ttf"}; }

// The library's settings and the fonts read through it, behind one lock.
struct LibraryState {
    // New search folders, or new default names: the default font is found anew.
    void ForgetDefault() {
        defaultLooked = false;
        defaultFont.reset();
    }

    std::mutex mutex;
    // The search folders (none: TW_FONT_PATH, then the system's font folders).
    std::optional<std::vector<std::filesystem::path>> searchPath;
    // File names tried in order for the default font.
    std::vector<std::string> defaultNames = StockDefaultNames();
    std::map<std::string, std::shared_ptr<Font>, std::less<>> loaded;  // by file name
    bool defaultLooked = false;
    std::shared_ptr<Font> defaultFont;
};

// The process's library.
LibraryState& Library() {
    static LibraryState library;
    return library;
}

std::vector<std::filesystem::path> DefaultSearchPath() {
    std::vector<std::filesystem::path> folders;
    if (const char* env = std::getenv("TW_FONT_PATH"); env != nullptr) {
        std::string_view rest(env);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view part = rest.substr(0, colon);
            if (!part.empty()) folders.emplace_back(std::string(part));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    folders.emplace_back("/usr/share/fonts");
    folders.emplace_back("/usr/local/share/fonts");
    return folders;
}

const std::vector<std::filesystem::path>& SearchPathLocked(LibraryState& s) {
    if (!s.searchPath) s.searchPath = DefaultSearchPath();
    return *s.searchPath;
}

bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool IsFontFile(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".ttf" || ext == ".otf";
}

// Walks `folder` breadth first (sorted names, so the result does not depend on the file
// system's order) and returns the first file that `match` accepts.
template <class Match>
std::optional<std::filesystem::path> FindIn(const std::filesystem::path& folder, Match match) {
    std::vector<std::filesystem::path> level{folder};
    for (int depth = 0; depth <= FontLibrary::kMaxSearchDepth && !level.empty(); ++depth) {
        std::vector<std::filesystem::path> next;
        for (const auto& dir : level) {
            std::error_code ec;
            std::vector<std::filesystem::path> files;
            std::vector<std::filesystem::path> dirs;
            for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                std::error_code typeError;
                if (it->is_directory(typeError)) {
                    dirs.push_back(it->path());
                } else if (it->is_regular_file(typeError)) {
                    files.push_back(it->path());
                }
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                if (match(file)) return file;
            }
            std::sort(dirs.begin(), dirs.end());
            next.insert(next.end(), dirs.begin(), dirs.end());
        }
        level = std::move(next);
    }
    return std::nullopt;
}

std::shared_ptr<Font> LoadLocked(LibraryState& s, const std::filesystem::path& path, Logger* log) {
    const std::string key = path.filename().string();
    if (auto found = s.loaded.find(key); found != s.loaded.end()) return found->second;
    Font::Created created = Font::FromFile(path);
    if (!created.font) {
        (log != nullptr ? *log : ProcessLog()).Warning(created.error);
        return nullptr;
    }
    s.loaded.emplace(key, created.font);
    return created.font;
}

}  // namespace

std::vector<std::filesystem::path> FontLibrary::SearchPath() {
    LibraryState& s = Library();
    std::lock_guard lock(s.mutex);
    return SearchPathLocked(s);
}

std::optional<std::filesystem::path> FontLibrary::Locate(std::string_view fileName) {
    if (!IsPlainFileName(fileName)) return std::nullopt;
    LibraryState& s = Library();
    std::lock_guard lock(s.mutex);
    for (const auto& folder : SearchPathLocked(s)) {
        auto found = FindIn(folder, [&](const std::filesystem::path& p) { return p.filename() == fileName; });
        if (found) return found;
    }
    return std::nullopt;
}

std::shared_ptr<Font> FontLibrary::Load(std::string_view fileName, Logger* log) {
    const std::optional<std::filesystem::path> path = Locate(fileName);
    if (!path) return nullptr;
    LibraryState& s = Library();
    std::lock_guard lock(s.mutex);
    return LoadLocked(s, *path, log);
}

std::shared_ptr<Font> FontLibrary::Default(Logger* log) {
    LibraryState& s = Library();
    {
        std::lock_guard lock(s.mutex);
        if (s.defaultLooked) return s.defaultFont;
    }
    std::shared_ptr<Font> font;
    std::vector<std::string> names;
    {
        std::lock_guard lock(s.mutex);
        names = s.defaultNames;
    }
    for (const std::string& name : names) {
        font = Load(name, log);
        if (font) break;
    }
    if (!font) {
        // Any font at all rather than no text.
        std::vector<std::filesystem::path> folders = SearchPath();
        for (const auto& folder : folders) {
            auto found = FindIn(folder, [](const std::filesystem::path& p) { return IsFontFile(p); });
            if (!found) continue;
            std::lock_guard lock(s.mutex);
            font = LoadLocked(s, *found, log);
            if (font) break;
        }
    }
    std::lock_guard lock(s.mutex);
    if (!font && !s.defaultLooked && log != nullptr)
        log->Warning("no font found in the font search path: text is not drawn");
    s.defaultLooked = true;
    s.defaultFont = font;
    return font;
}

void FontLibrary::SetSearchPath(std::vector<std::filesystem::path> folders) {
    LibraryState& s = Library();
    std::lock_guard lock(s.mutex);
    s.searchPath = std::move(folders);
    s.ForgetDefault();
}

void FontLibrary::SetDefaultNames(std::vector<std::string> fileNames) {
    LibraryState& s = Library();
    std::lock_guard lock(s.mutex);
    s.defaultNames = std::move(fileNames);
    s.ForgetDefault();
}

void FontLibrary::Reset() {
    LibraryState& s = Library();
    std::lock_guard lock(s.mutex);
    s.searchPath.reset();
    s.defaultNames = StockDefaultNames();
    s.loaded.clear();
    s.ForgetDefault();
}

}  // namespace Taleweave::Platform
