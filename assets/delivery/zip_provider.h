#pragma once
// ZipResProvider: resources out of one zip archive (libzip), looked up by lower-cased name.
// Loads and listings complete within the call. An entry is extracted only when its recorded
// sizes fit the archive, and an entry that fails to extract (damaged data, a bad checksum,
// more data than recorded) answers no data.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/delivery/resource_provider.h"

namespace Taleweave::Platform {
class Logger;
}

namespace Taleweave::App {

class ZipResProvider final : public ResourceProvider {
public:
    // Largest entry extracted, whatever the archive says.
    static constexpr std::uint64_t kMaxEntryBytes = std::uint64_t{1} << 30;

    // Opens the archive at `path`; a failure is logged as "Unable to read zip file <path>
    // error: <message>" and leaves a provider that answers nothing.
    explicit ZipResProvider(const std::filesystem::path& path, Platform::Logger* log = nullptr);
    // The archive held in `bytes`; a failure is logged as "Unable to read zip, error: <message>".
    explicit ZipResProvider(std::vector<std::uint8_t> bytes, Platform::Logger* log = nullptr);
    ~ZipResProvider() override;

    bool IsOpen() const { return archive_ != nullptr; }

    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) override;
    bool ListImplementation(std::string_view subPath, ListCallback onReady) override;

private:
    struct Entry {
        std::uint64_t index;
        std::uint64_t size;
        std::uint64_t compressedSize;
        std::uint16_t method;
    };
    void BuildIndex();
    void Close();

    void* archive_ = nullptr;  // zip_t
    std::shared_ptr<std::vector<std::uint8_t>> bytes_;
    std::uint64_t archiveBytes_ = 0;
    std::vector<std::string> keys_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace Taleweave::App
