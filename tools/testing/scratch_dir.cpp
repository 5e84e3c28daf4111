/*
 * Gives tests a scratch folder of their own and handles whole files as unchanged bytes.
 */
#include "tools/testing/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace Taleweave::Tools::Testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& stem)
    : path_(fs::temp_directory_path() / (stem + "-" + std::to_string(::getpid()))) {
    // An earlier process with the same id may have left a folder here. Failing to remove it is
    // passed over, while failing to create the folder throws.
    std::error_code error;
    fs::remove_all(path_, error);
    fs::create_directories(path_);
}

ScratchDir ScratchDir::ForThisTest(const std::string& prefix) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return ScratchDir(prefix + (test != nullptr ? test->name() : "outside-a-test"));
}

ScratchDir::~ScratchDir() {
    if (keep_) return;
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(path_, error);
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::size_t CountOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    // Moving on by one character counts overlaps: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace Taleweave::Tools::Testing
