#pragma once
// Files of the tests and benchmarks that run programs: a scratch folder under the temporary
// folder, and whole text files read and written.

#include <filesystem>
#include <string>
#include <string_view>

namespace Taleweave::Tools::Testing {

// "<temp>/<stem>-<pid>", made empty at the start and removed with the object unless kept.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& stem);
    // "<temp>/<prefix><the running test's name>-<pid>".
    static ScratchDir ForThisTest(const std::string& prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Leaves the folder in place (a failed test's files, to look at).
    void Keep() { keep_ = true; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};

// The whole file as text; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);
// Replaces the file's content.
void WriteText(const std::filesystem::path& path, const std::string& text);
// How often `part` occurs in `text` (a program's log), overlapping occurrences included.
std::size_t CountOf(std::string_view text, std::string_view part);

}  // namespace Taleweave::Tools::Testing
