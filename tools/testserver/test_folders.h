#pragma once
// A fresh temporary folder per call, for the test server's tests.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace Taleweave::Tools::Testing {

inline std::filesystem::path FreshDir(const std::string& name) {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("tw_testserver_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace Taleweave::Tools::Testing
