#pragma once
// FontLibrary: where the fonts of this machine are found, each file read once for the process,
// and which one text uses when nothing chooses. Font files are looked up by file name in the
// folders of the search path, in order (each folder with its subfolders). The search path is
// set by the app's configuration; until it is set it is the folders of the environment
// variable TW_FONT_PATH (separated by ':') followed by the system's font folders. The default
// font is the first of the default font names (by default "DejaVuSans.ttf") that is found,
// else the first font file of the search path; without any, Default() is none and text draws
// nothing (said once in the log). Safe to use from any thread.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/text/font.h"

namespace Taleweave::Platform {

class FontLibrary {
public:
    // Subfolders deeper than this below a search folder are not looked into.
    static constexpr int kMaxSearchDepth = 4;

    // The search path, and new search folders.
    static std::vector<std::filesystem::path> SearchPath();
    static void SetSearchPath(std::vector<std::filesystem::path> folders);
    // File names tried in order for the default font.
    static void SetDefaultNames(std::vector<std::string> fileNames);

    // The first file of that name (a plain file name: no folders) in the search path.
    static std::optional<std::filesystem::path> Locate(std::string_view fileName);
    // The font of that file name, read once and then shared; none when it is not found or
    // cannot be read (said in `log`, or the process log when none is given).
    static std::shared_ptr<Font> Load(std::string_view fileName, Logger* log = nullptr);
    // The default font (see above), found once and then shared.
    static std::shared_ptr<Font> Default(Logger* log = nullptr);

    // Forgets the fonts read and the search settings (tests).
    static void Reset();
};

}  // namespace Taleweave::Platform
